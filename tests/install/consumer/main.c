/* A host program built against the installed library: measures and paints
 * HELLO into a 1-bit surface and checks a dark module where it must be. */
#include <stdio.h>
#include <string.h>

#include "kvcodeone.h"

int main(void) {
    static BYTE pixels[100 * 16];
    KvCodeOneOptions options;
    KvCodeOneTarget target;
    LONG status;

    if (KvCodeOneWriteGetVersion() != 0x00020018u) return 1;
    KvCodeOneWriteInit(&options, sizeof options);
    options.data = (const BYTE *)"HELLO";
    options.dataLength = 5;
    memset(&target, 0, sizeof target);
    target.dpiX = 300;
    status = KvCodeOneWriteGetSize(&target, &options);
    if (status != KV_OK || options.width != 110 || options.height != 100) return 2;

    target.bmWidth = 110;
    target.bmHeight = 100;
    target.bmWidthBytes = 16;
    target.bmPlanes = 1;
    target.bmBitsPixel = 1;
    target.bmBits = pixels;
    target.recordSize = sizeof target;
    options.width = options.height = 0;
    status = KvCodeOneWrite(&target, &options);
    if (status != KV_OK) return 3;
    /* Quiet zone light (0 bits), and some module dark. */
    if (pixels[0] != 0) return 4;
    {
        int dark = 0, i;
        for (i = 0; i < (int)sizeof pixels; ++i) dark |= pixels[i];
        if (!dark) return 5;
    }
    printf("consumer: painted version A, 110 x 100 pixels\n");
    return 0;
}
