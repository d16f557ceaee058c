/*
 * write_bmp - write a Code One symbol into a .bmp file.
 *
 *   write_bmp [message [file.bmp]]
 *
 * A host program that uses only kvcodeone.h: it asks the library how large
 * the symbol for the message is, allocates a 24-bit surface of exactly that
 * size, lets the library paint the symbol into it and stores the pixels as
 * a Windows bitmap file. It builds unchanged on Windows and elsewhere.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kvcodeone.h"

#define DPI 300
#define MODULE_MILS 20 /* module width in thousandths of an inch: 6 pixels at 300 dpi */

static const char *StatusText(LONG status) {
    switch (status) {
    case KV_OK: return "done";
    case KV_ERR_NOOPTIONS: return "no options record";
    case KV_ERR_NOTARGET: return "no target record";
    case KV_ERR_WIDTH: return "surface width is 0";
    case KV_ERR_HEIGHT: return "surface height is 0";
    case KV_ERR_STRIDE: return "row stride is 0";
    case KV_ERR_NODATA: return "no message";
    case KV_ERR_FORMAT: return "unsupported bits per pixel";
    case KV_ERR_PLANES: return "planes is not 1";
    case KV_ERR_RESOLUTION: return "no resolution";
    case KV_ERR_BITMAP: return "bad bitmap";
    case KV_ERR_VERSION: return "bad version";
    case KV_ERR_FITX: return "symbol too wide for its box";
    case KV_ERR_FITY: return "symbol too tall for its box";
    case KV_ERR_TOOLONG: return "message too long for a Code One symbol";
    case KV_ERR_APPEND: return "bad structured-append value";
    case KV_ERR_MEMORY: return "no pixel memory";
    default: return "unknown status";
    }
}

static void Put16(unsigned char *p, unsigned long v) {
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}

static void Put32(unsigned char *p, unsigned long v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, (v >> 16) & 0xFFFF);
}

/* A bottom-up 24-bit BMP: file header, 40-byte info header, rows last to first. */
static int WriteBmp(const char *path, const unsigned char *pixels, long width, long height, long stride) {
    unsigned char header[54];
    unsigned long imageBytes = (unsigned long)stride * (unsigned long)height;
    unsigned long pelsPerMeter = (DPI * 10000UL + 127) / 254;
    FILE *file;
    long y;

    memset(header, 0, sizeof header);
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, sizeof header + imageBytes); /* file size */
    Put32(header + 10, sizeof header);              /* offset of the pixels */
    Put32(header + 14, 40);                         /* biSize */
    Put32(header + 18, (unsigned long)width);
    Put32(header + 22, (unsigned long)height); /* positive: bottom row first */
    Put16(header + 26, 1);                     /* biPlanes */
    Put16(header + 28, 24);                    /* biBitCount */
    Put32(header + 34, imageBytes);
    Put32(header + 38, pelsPerMeter);
    Put32(header + 42, pelsPerMeter);

    file = fopen(path, "wb");
    if (!file) return 0;
    if (fwrite(header, 1, sizeof header, file) != sizeof header) {
        fclose(file);
        return 0;
    }
    for (y = height - 1; y >= 0; --y) {
        if (fwrite(pixels + y * stride, 1, (size_t)stride, file) != (size_t)stride) {
            fclose(file);
            return 0;
        }
    }
    return fclose(file) == 0;
}

/* -h and --help print the usage, as any command does, instead of writing a
 * symbol of the word "--help". */
static int AskedForHelp(int argc, char **argv) {
    if (argc < 2 || (strcmp(argv[1], "-h") != 0 && strcmp(argv[1], "--help") != 0)) return 0;
    printf("Usage: %s [MESSAGE [FILE.bmp]]\n"
           "Write MESSAGE (default \"Hello, Code One!\") as a Code One symbol into FILE.bmp\n"
           "(default %s).\n", "write_bmp", "kvcodeone.bmp");
    return 1;
}

int main(int argc, char **argv) {
    const char *message = argc > 1 ? argv[1] : "Hello, Code One!";
    const char *path = argc > 2 ? argv[2] : "kvcodeone.bmp";
    DWORD version = KvCodeOneWriteGetVersion();
    KvCodeOneOptions options;
    KvCodeOneTarget target;
    unsigned char *pixels;
    long width, height, stride;
    LONG status;

    if (AskedForHelp(argc, argv)) return 0;

    printf("kvcodeone %lu.%lu\n", (unsigned long)(version >> 16), (unsigned long)(version & 0xFFFF));

    KvCodeOneWriteInit(&options, sizeof options);
    options.data = (const BYTE *)message;
    options.dataLength = (LONG)strlen(message);
    options.moduleSize = MODULE_MILS;

    /* The size query needs only the resolution. */
    memset(&target, 0, sizeof target);
    target.dpiX = DPI;
    status = KvCodeOneWriteGetSize(&target, &options);
    if (status != KV_OK) {
        fprintf(stderr, "write_bmp: size query failed: %ld (%s)\n", (long)status, StatusText(status));
        return 1;
    }
    width = options.width;
    height = options.height;
    printf("message: %lu bytes; symbol: %ld x %ld pixels at %d dpi\n", (unsigned long)strlen(message), width, height,
           DPI);

    stride = (width * 3 + 3) / 4 * 4; /* BMP rows are padded to 4 bytes */
    pixels = (unsigned char *)malloc((size_t)(stride * height));
    if (!pixels) {
        fprintf(stderr, "write_bmp: out of memory\n");
        return 1;
    }
    memset(pixels, 0x80, (size_t)(stride * height)); /* grey: shows anything left unpainted */

    target.bmWidth = width;
    target.bmHeight = height;
    target.bmWidthBytes = stride;
    target.bmPlanes = 1;
    target.bmBitsPixel = 24;
    target.bmBits = pixels;
    target.recordSize = sizeof target;

    /* The box is the whole surface again (the size query wrote into it). */
    options.width = 0;
    options.height = 0;
    status = KvCodeOneWrite(&target, &options);
    if (status != KV_OK) {
        fprintf(stderr, "write_bmp: painting failed: %ld (%s)\n", (long)status, StatusText(status));
        free(pixels);
        return 1;
    }

    if (!WriteBmp(path, pixels, width, height, stride)) {
        fprintf(stderr, "write_bmp: cannot write %s\n", path);
        free(pixels);
        return 1;
    }
    free(pixels);
    printf("wrote %s\n", path);
    return 0;
}
