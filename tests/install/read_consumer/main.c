/* A host program built against the installed libraries: paints HELLO with
 * the writer at 24 bits per pixel and reads it back with the reader. */
#include <stdio.h>
#include <string.h>

#include "kvcodeone.h"
#include "kvcodeone_read.h"

int main(void) {
    /* A row is 110 pixels of 3 bytes, 330 bytes. That is already even, so the rows need no padding
       and the buffer is exactly 100 rows of 330. */
    static BYTE pixels[100 * 110 * 3];
    KvCodeOneOptions options;
    KvCodeOneTarget target;
    KvReadImageDesc image;
    KvReadResults *results = NULL;
    KvReadSymbol symbol;
    int ok;

    /* Writer and reader must report one version. Each check in main has its own exit code, which
       tells the step that failed. */
    if (KvReadGetVersion() != KvCodeOneWriteGetVersion()) return 1;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = (const BYTE *)"HELLO";
    options.dataLength = 5;
    memset(&target, 0, sizeof target);
    target.bmWidth = 110;
    target.bmHeight = 100;
    target.bmWidthBytes = 110 * 3;
    target.bmPlanes = 1;
    target.bmBitsPixel = 24;
    target.bmBits = pixels;
    target.dpiX = 300;
    target.recordSize = sizeof target;
    if (KvCodeOneWrite(&target, &options) != KV_OK) return 2;

    memset(&image, 0, sizeof image);
    image.size = sizeof image;
    image.format = KV_READ_BGR24;
    image.width = 110;
    image.height = 100;
    image.stride = 110 * 3;
    image.pixels = pixels;
    if (KvReadImage(&image, &results) != KV_READ_OK) return 3;
    if (KvReadCount(results) != 1) return 4;
    symbol.size = sizeof symbol;
    if (KvReadSymbolAt(results, 0, &symbol) != KV_READ_OK) return 5;
    /* The bytes are compared before KvReadFree, so the check does not depend on symbol.data
       outliving the results. The length is tested first, which keeps memcmp from reading past a
       shorter message. */
    ok = symbol.dataLength == 5 && memcmp(symbol.data, "HELLO", 5) == 0 && symbol.version == 3;
    KvReadFree(results);
    if (!ok) return 6;
    printf("read consumer: painted and read back HELLO, version A\n");
    return 0;
}
