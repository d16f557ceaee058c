/*
 * write_dib - paint a Code One symbol into a packed DIB and save it as a
 * .bmp file.
 *
 *   write_dib [message [file.bmp]]
 *
 * A packed DIB is a BITMAPINFOHEADER, its colour table and the pixel rows,
 * in one block; a .bmp file is the same block behind a 14-byte file header.
 * The program builds a 1-bit DIB (black and white), lets the library paint
 * into its rows with KvCodeOneWriteDIB and writes the file. The headers are
 * written byte by byte in little-endian order, as .bmp files hold them, so
 * that the file is the same on every host; the library takes a header laid
 * out so on any host, as well as one filled in through the struct. It
 * builds unchanged on Windows and elsewhere.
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

/* -h and --help print the usage, as any command does, instead of writing a
 * symbol of the word "--help". */
static int AskedForHelp(int argc, char **argv) {
    if (argc < 2 || (strcmp(argv[1], "-h") != 0 && strcmp(argv[1], "--help") != 0)) return 0;
    printf("Usage: %s [MESSAGE [FILE.bmp]]\n"
           "Write MESSAGE (default \"Hello, Code One!\") as a Code One symbol into FILE.bmp\n"
           "(default %s).\n", "write_dib", "kvcodeone-dib.bmp");
    return 1;
}

int main(int argc, char **argv) {
    const char *message = argc > 1 ? argv[1] : "Hello, Code One!";
    const char *path = argc > 2 ? argv[2] : "kvcodeone-dib.bmp";
    KvCodeOneOptions options;
    KvCodeOneTarget target;
    unsigned char *dib, *colors, *pixels, fileHeader[14];
    unsigned long rowBytes, imageBytes, dibBytes, pelsPerMeter;
    FILE *file;
    LONG status, width, height;
    int written;

    if (AskedForHelp(argc, argv)) return 0;

    KvCodeOneWriteInit(&options, sizeof options);
    options.data = (const BYTE *)message;
    options.dataLength = (LONG)strlen(message);
    options.moduleSize = MODULE_MILS;

    memset(&target, 0, sizeof target);
    target.dpiX = DPI;
    status = KvCodeOneWriteGetSize(&target, &options);
    if (status != KV_OK) {
        fprintf(stderr, "write_dib: size query failed with status %ld\n", (long)status);
        return 1;
    }

    /* The 40-byte header, two colours (4 bytes each: blue, green, red, 0),
     * then rows of 1-bit pixels padded to 4 bytes. */
    width = options.width;
    height = options.height;
    rowBytes = ((unsigned long)width + 31) / 32 * 4;
    imageBytes = rowBytes * (unsigned long)height;
    dibBytes = 40 + 2 * 4 + imageBytes;
    dib = (unsigned char *)calloc(1, dibBytes); /* fields not set below are 0 */
    if (!dib) {
        fprintf(stderr, "write_dib: out of memory\n");
        return 1;
    }
    colors = dib + 40;
    pixels = colors + 2 * 4;
    pelsPerMeter = (DPI * 10000UL + 127) / 254;
    Put32(dib + 0, 40);                     /* biSize */
    Put32(dib + 4, (unsigned long)width);   /* biWidth */
    Put32(dib + 8, (unsigned long)height);  /* biHeight, positive: rows stored bottom-up */
    Put16(dib + 12, 1);                     /* biPlanes */
    Put16(dib + 14, 1);                     /* biBitCount; biCompression 0 is BI_RGB */
    Put32(dib + 20, imageBytes);            /* biSizeImage */
    Put32(dib + 24, pelsPerMeter);          /* biXPelsPerMeter */
    Put32(dib + 28, pelsPerMeter);          /* biYPelsPerMeter */
    Put32(dib + 32, 2);                     /* biClrUsed */
    /* Entry 0 black, entry 1 white: the library paints dark modules as 0 bits. */
    colors[4] = colors[5] = colors[6] = 0xFF;

    /* The target gives the pixel memory and the resolution; the header the rest. */
    target.bmBits = pixels;
    target.recordSize = sizeof target;
    options.width = 0; /* the box is the whole picture again */
    options.height = 0;
    status = KvCodeOneWriteDIB(&target, &options, dib);
    if (status != KV_OK) {
        fprintf(stderr, "write_dib: painting failed with status %ld\n", (long)status);
        free(dib);
        return 1;
    }

    memset(fileHeader, 0, sizeof fileHeader);
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    Put32(fileHeader + 2, sizeof fileHeader + dibBytes);
    Put32(fileHeader + 10, sizeof fileHeader + (unsigned long)(pixels - dib));
    file = fopen(path, "wb");
    written = file && fwrite(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader &&
              fwrite(dib, 1, dibBytes, file) == dibBytes;
    if (file && fclose(file) != 0) written = 0;
    free(dib);
    if (!written) {
        fprintf(stderr, "write_dib: cannot write %s\n", path);
        return 1;
    }
    printf("wrote %s: %ld x %ld pixels, 1 bit per pixel\n", path, (long)width, (long)height);
    return 0;
}
