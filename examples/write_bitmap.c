/*
 * write_bitmap - paint a Code One symbol into a GDI bitmap handle, then take
 * the pixels back out of the bitmap and save them as a .bmp file.
 *
 *   write_bitmap [message [file.bmp]]
 *
 * A host that already holds a bitmap handle (a label preview, a printer
 * page) passes the handle; the library reads its size and pixels from GDI
 * and writes them back. Here the bitmap is a fresh monochrome one, whose
 * 0 bits are black and 1 bits white. It builds unchanged on Windows and
 * elsewhere.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kvcodeone.h"

#define DPI 300
#define MODULE_MILS 20 /* 0.020 inch: 6 pixels at 300 dpi */

static void Put16(unsigned char *p, unsigned long v) {
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}

static void Put32(unsigned char *p, unsigned long v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, (v >> 16) & 0xFFFF);
}

/* A 1-bit BMP from top-down rows stride bytes apart: file header, info
 * header, colour table (black, white), then the rows bottom-up, each padded
 * to 4 bytes. */
static int WriteMonoBmp(const char *path, const unsigned char *rows, long width, long height, long stride) {
    unsigned char header[14 + 40 + 8], pad[4] = {0, 0, 0, 0};
    unsigned long rowBytes = ((unsigned long)width + 31) / 32 * 4;
    unsigned long pelsPerMeter = (DPI * 10000UL + 127) / 254;
    size_t used = ((size_t)width + 7) / 8;
    FILE *file;
    long y;
    int ok = 1;

    memset(header, 0, sizeof header);
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, sizeof header + rowBytes * (unsigned long)height);
    Put32(header + 10, sizeof header);
    Put32(header + 14, 40);
    Put32(header + 18, (unsigned long)width);
    Put32(header + 22, (unsigned long)height);
    Put16(header + 26, 1);
    Put16(header + 28, 1);
    Put32(header + 34, rowBytes * (unsigned long)height);
    Put32(header + 38, pelsPerMeter);
    Put32(header + 42, pelsPerMeter);
    Put32(header + 46, 2);
    memset(header + 58, 0xFF, 3); /* entry 1 white; entry 0 stays black */

    file = fopen(path, "wb");
    if (!file) return 0;
    ok = fwrite(header, 1, sizeof header, file) == sizeof header;
    for (y = height - 1; ok && y >= 0; --y) {
        ok = fwrite(rows + y * stride, 1, used, file) == used &&
             fwrite(pad, 1, rowBytes - used, file) == rowBytes - used;
    }
    return fclose(file) == 0 && ok;
}

/* -h and --help print the usage, as any command does, instead of writing a
 * symbol of the word "--help". */
static int AskedForHelp(int argc, char **argv) {
    if (argc < 2 || (strcmp(argv[1], "-h") != 0 && strcmp(argv[1], "--help") != 0)) return 0;
    printf("Usage: %s [MESSAGE [FILE.bmp]]\n"
           "Write MESSAGE (default \"Hello, Code One!\") as a Code One symbol into FILE.bmp\n"
           "(default %s).\n", "write_bitmap", "kvcodeone-bitmap.bmp");
    return 1;
}

int main(int argc, char **argv) {
    const char *message = argc > 1 ? argv[1] : "Hello, Code One!";
    const char *path = argc > 2 ? argv[2] : "kvcodeone-bitmap.bmp";
    KvCodeOneOptions options;
    KvCodeOneTarget target;
    HBITMAP bitmap;
    BITMAP description;
    unsigned char *rows;
    LONG status;
    long bytes;
    int ok;

    if (AskedForHelp(argc, argv)) return 0;

    KvCodeOneWriteInit(&options, sizeof options);
    options.data = (const BYTE *)message;
    options.dataLength = (LONG)strlen(message);
    options.moduleSize = MODULE_MILS;

    /* For a bitmap handle the target gives only the resolution. */
    memset(&target, 0, sizeof target);
    target.dpiX = DPI;
    target.recordSize = sizeof target;
    status = KvCodeOneWriteGetSize(&target, &options);
    if (status != KV_OK) {
        fprintf(stderr, "write_bitmap: size query failed with status %ld\n", (long)status);
        return 1;
    }

    bitmap = CreateBitmap(options.width, options.height, 1, 1, NULL);
    if (!bitmap) {
        fprintf(stderr, "write_bitmap: cannot create a %ld x %ld bitmap\n", (long)options.width,
                (long)options.height);
        return 1;
    }
    options.width = 0; /* the box is the whole bitmap again */
    options.height = 0;
    status = KvCodeOneWriteBitmap(&target, &options, bitmap);
    if (status != KV_OK) {
        fprintf(stderr, "write_bitmap: painting failed with status %ld\n", (long)status);
        DeleteObject(bitmap);
        return 1;
    }

    /* The painted pixels, top row first, bmWidthBytes apart. */
    GetObject(bitmap, sizeof description, &description);
    bytes = description.bmWidthBytes * description.bmHeight;
    rows = (unsigned char *)malloc((size_t)bytes);
    ok = rows && GetBitmapBits(bitmap, bytes, rows) == bytes &&
         WriteMonoBmp(path, rows, description.bmWidth, description.bmHeight, description.bmWidthBytes);
    free(rows);
    DeleteObject(bitmap);
    if (!ok) {
        fprintf(stderr, "write_bitmap: cannot write %s\n", path);
        return 1;
    }
    printf("wrote %s: %ld x %ld pixels, 1 bit per pixel\n", path, (long)description.bmWidth,
           (long)description.bmHeight);
    return 0;
}
