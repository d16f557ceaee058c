/*
 * kvcodeone.h - write Code One symbols (versions A to H, S and T) into pixel memory.
 *
 * Ownership and state
 *   The host owns both records, the message and the pixel memory. The library
 *   reads the records and writes only: the options record in
 *   KvCodeOneWriteInit, width and height of the options in
 *   KvCodeOneWriteGetSize (only on success), and the pixels of the surface in
 *   the drawing calls (only when they return KV_OK). Memory given by handle
 *   is locked for the call and unlocked before it returns, on every path.
 *   Calls keep no state from one to the next and share none: calls on
 *   distinct records and surfaces may run on several threads at once.
 *
 * Statuses
 *   Every operation but KvCodeOneWriteGetVersion returns KV_OK (0) or one of
 *   the KV_ERR_ codes below. A drawing call that fails has painted nothing.
 *
 * Records
 *   KvCodeOneOptions is 64 bytes and KvCodeOneTarget 48 bytes in their 32-bit
 *   layout; with 8-byte pointers the fields from data and from bmBits on move.
 *   Fill options with KvCodeOneWriteInit(&options, sizeof options) first.
 *   The library reads no byte of the options beyond the size the host puts
 *   in its size field: a field that size does not wholly hold counts as its
 *   default, the value KvCodeOneWriteInit writes (so a record too short for
 *   data and dataHandle has no message, KV_ERR_NODATA).
 */
#ifndef KVCODEONE_H
#define KVCODEONE_H

#ifdef _WIN32
#include <windows.h>
#else
#include "kvwin32.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define KV_API __stdcall
#else
#define KV_API
#endif

/* KVCODEONE_STATIC: the library is linked in statically (the unit tests do
 * so), nothing is imported or exported. */
#if defined(KVCODEONE_STATIC)
#define KV_EXPORT
#elif defined(_WIN32)
#if defined(KVCODEONE_BUILD)
#define KV_EXPORT __declspec(dllexport)
#else
#define KV_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KV_EXPORT __attribute__((visibility("default")))
#else
#define KV_EXPORT
#endif

/* Units of left, top, width and height in KvCodeOneOptions. Any other value
 * counts as pixels. */
#define KV_UNITS_PIXELS 0
#define KV_UNITS_INCH100 1
#define KV_UNITS_MM 2

/* Option flags. Bits not listed are ignored. */
#define KV_APPEND 0x0002u        /* structured append: position and total in append */
#define KV_PROGRAM 0x0004u       /* reader-programming codeword after the header */
#define KV_ALIGN_RIGHT 0x0010u   /* symbol at the right edge of the box */
#define KV_ALIGN_HCENTER 0x0020u /* centred across the box (unless KV_ALIGN_RIGHT) */
#define KV_ALIGN_BOTTOM 0x0040u  /* symbol at the bottom edge of the box */
#define KV_ALIGN_VCENTER 0x0080u /* centred down the box (unless KV_ALIGN_BOTTOM) */
#define KV_BYTES_ONLY 0x0100u    /* the whole message in Byte mode */
#define KV_COLORS 0x0200u        /* foreColor and backColor hold the colours (size > 56) */
#define KV_TRANSPARENT 0x0400u   /* light areas left unpainted (size > 56, more than 1 bpp) */
#define KV_GS1 0x0800u           /* a GS1 element string: FNC1 first, each GS byte (0x1D) a separator */
#define KV_ECI 0x1000u           /* ECI protocol form: \dddddd designates an ECI, \\ is one backslash */
#define KV_SMALLEST 0x2000u      /* the fewest data codewords of any choice of modes (always so for
                                    KV_GS1 and KV_ECI); without it a plain message keeps its encoding */

/* version: 0 lets the library choose among A to H; 3 to 10 are the versions
 * A to H; 11 to 16 the small versions S and T, taken only when named.
 * S (8 rows) holds digits only: the message is one decimal number of at
 * most 6, 12 or 18 digits (S-10, S-20, S-30), stored as the number plus
 * one, so a leading zero cannot be kept and is refused (the digit 0 alone
 * is the number 0); S takes no structured append, reader programming, GS1,
 * ECI or KV_BYTES_ONLY. T (16 rows) takes any message that fits 10, 24 or 38
 * data codewords, with every flag as A to H. */
#define KV_VERSION_AUTO 0
#define KV_VERSION_S10 11
#define KV_VERSION_S20 12
#define KV_VERSION_S30 13
#define KV_VERSION_T16 14
#define KV_VERSION_T32 15
#define KV_VERSION_T48 16

/* Status codes. */
#define KV_OK 0
#define KV_ERR_NOOPTIONS 10  /* no options record */
#define KV_ERR_NOTARGET 20   /* no target record (tested first) */
#define KV_ERR_WIDTH 21      /* bmWidth is 0 or negative */
#define KV_ERR_HEIGHT 22     /* the rows (bmHeight, or rowCount when it is 0) are 0 or negative */
#define KV_ERR_STRIDE 23     /* bmWidthBytes is 0, or too narrow for bmWidth pixels */
#define KV_ERR_NODATA 24     /* no message, its handle cannot be locked, or a bad dataLength */
#define KV_ERR_FORMAT 25     /* bits per pixel not 1, 4, 8, 16, 24 or 32 (DIB: not allowed for its header) */
#define KV_ERR_PLANES 26     /* bmPlanes is not 1 */
#define KV_ERR_RESOLUTION 27 /* units 1 or 2 with dpiX 0 or negative, or dpiY negative */
#define KV_ERR_BITMAP 32     /* bitmap handle or DIB header missing, unreadable or too large */
#define KV_ERR_VERSION 41    /* version neither 0 nor 3 to 16 */
#define KV_ERR_FITX 44       /* box starts right of the surface, or symbol wider than the box
                              * (as any module too large to compute in 32 bits is) */
#define KV_ERR_FITY 45       /* box starts below the surface, or symbol taller than the box */
#define KV_ERR_TOOLONG 47    /* message needs more data codewords than the version holds */
#define KV_ERR_APPEND 53     /* structured-append position or total out of range */
#define KV_ERR_GS1 56        /* KV_GS1: empty, GS first, last or doubled, or with KV_BYTES_ONLY or KV_ECI */
#define KV_ERR_ECI 57        /* KV_ECI: a backslash followed by neither a backslash nor six digits */
#define KV_ERR_S_DATA 58     /* version S: empty, not digits, too many, a leading zero, or
                              * a flag S cannot carry (append, program, GS1, ECI, bytes only) */
#define KV_ERR_MEMORY 92     /* no pixel memory, it cannot be locked or allocated, or the
                              * bitsHandle block is smaller than the rows it must hold */

/* What to write and where: 64 bytes in the 32-bit layout. */
typedef struct KvCodeOneOptions {
    DWORD size;          /*  0: bytes of the record the host provides */
    LONG units;          /*  4: KV_UNITS_ of left, top, width, height */
    LONG left;           /*  8: placement box */
    LONG top;            /* 12 */
    LONG width;          /* 16: 0 = to the right edge; size query returns the width here */
    LONG height;         /* 20: 0 = to the bottom edge; size query returns the height here */
    DWORD flags;         /* 24: KV_ flags */
    const BYTE *data;    /* 28: the message */
    HGLOBAL dataHandle;  /* 32: the message when data is NULL */
    LONG moduleSize;     /* 36: module width in thousandths of an inch */
    LONG moduleHeight;   /* 40: read and not used: modules are square */
    LONG dataLength;     /* 44: message length; 0 = up to the first zero byte */
    LONG version;        /* 48: KV_VERSION_AUTO, 3 to 10 for A to H, 11 to 16 for S and T */
    DWORD append;        /* 52: bits 0-7 position, bits 8-15 total */
    DWORD foreColor;     /* 56: dark colour, 0x00BBGGRR */
    DWORD backColor;     /* 60: light colour, 0x00BBGGRR */
} KvCodeOneOptions;

/* The surface: a BITMAP followed by what the library needs besides. 48 bytes
 * in the 32-bit layout. The library never writes into the host's copy. */
typedef struct KvCodeOneTarget {
    LONG bmType;         /*  0: not examined */
    LONG bmWidth;        /*  4: width in pixels */
    LONG bmHeight;       /*  8: rows; 0 = take rowCount */
    LONG bmWidthBytes;   /* 12: stride in bytes; at least the bytes of bmWidth pixels. With the
                          *     pixels in bitsHandle, a negative stride stores the rows
                          *     bottom-up in the block: the top row is the last one in it */
    WORD bmPlanes;       /* 16: must be 1 */
    WORD bmBitsPixel;    /* 18: 1, 4, 8, 16, 24 or 32 */
    LPVOID bmBits;       /* 20: first byte of the top row */
    LONG rowCount;       /* 24: rows when bmHeight is 0 */
    LONG dpiX;           /* 28: horizontal resolution, dots per inch */
    LONG dpiY;           /* 32: vertical resolution; 0 = dpiX */
    DWORD recordSize;    /* 36: 48; not examined */
    HGLOBAL bitsHandle;  /* 40: the pixels when bmBits is NULL; the block holds every row:
                          *     (rows - 1) * |stride| bytes and the bytes of one row */
    BYTE bitOrder;       /* 44: 1 and 4 bpp: 0 leftmost pixel in the high bits, 1 in the low */
    BYTE monoPolarity;   /* 45: KvCodeOneWrite at 1 bpp: 0 dark = 1 bits, else dark = 0 bits */
    BYTE reserved[2];    /* 46: not examined */
} KvCodeOneTarget;

/* Library version: major in bits 16-31, minor in bits 0-15 (0x00020018). */
KV_EXPORT DWORD KV_API KvCodeOneWriteGetVersion(void);

/* Fills the first min(length, whole record) bytes of options with the
 * defaults and stores that count in size (when length is 4 or more). */
KV_EXPORT LONG KV_API KvCodeOneWriteInit(KvCodeOneOptions *options, DWORD length);

/* Encodes the message and paints the symbol into the memory the target describes. */
KV_EXPORT LONG KV_API KvCodeOneWrite(const KvCodeOneTarget *target, const KvCodeOneOptions *options);

/* Paints into a GDI bitmap; the target gives only dpiX and dpiY.
 * The bitmap's pixels are copied out (GetBitmapBits, rows as it hands them
 * out), painted and written back (SetBitmapBits) once validation has passed;
 * a failing call leaves the bitmap as it was. The copy is the library's only
 * allocation and is freed before the call returns.
 * Pixel values: at 1 bpp dark modules are 0 bits and light ones 1 bits (GDI's
 * black and white), whatever the colours or monoPolarity; at 4 and 8 bpp the
 * nearest entries of the library's default 16- and 256-colour palettes (black
 * 0, white 15 or 255), not the bitmap's own colours; at 16, 24 and 32 bpp the
 * colours as for KvCodeOneWrite.
 * Returns KV_ERR_BITMAP for a null or unreadable bitmap, KV_ERR_MEMORY when
 * the copy cannot be allocated or locked, else as KvCodeOneWrite. */
KV_EXPORT LONG KV_API KvCodeOneWriteBitmap(const KvCodeOneTarget *target, const KvCodeOneOptions *options,
                                           HBITMAP bitmap);

/* Paints into DIB pixels: the header (with its colour table) gives the format
 * and size, the target the pixel memory (bmBits or bitsHandle), resolution
 * and bit order. header is a BITMAPINFOHEADER (40 bytes; 1, 4, 8, 16, 24 or
 * 32 bpp) or a BITMAPCOREHEADER (12 bytes; 1, 4, 8 or 24 bpp), followed by
 * its colour table at 1, 4 and 8 bpp: 2, 16 or 256 RGBQUAD (or RGBTRIPLE)
 * entries, or the biClrUsed entries a 40-byte header declares when that is
 * fewer. Nothing past the header and that table is read. Rows are |biWidth|
 * pixels rounded up to 4 bytes, stored bottom-up unless biHeight is negative
 * (a 12-byte header is always bottom-up).
 * Byte order: the header's fields are read in the host's order, as a host
 * that fills in the struct writes them; a header whose size field gives 40
 * or 12 only when read little-endian (on a big-endian host, one laid out as
 * a .bmp file holds it) is read little-endian throughout. On a little-endian
 * host the two are one. The colour table and the pixels are the DIB's own
 * little-endian layout on every host: 16-bit pixel values low byte first.
 * Pixel values: at 1 bpp dark modules are 1 bits when colour-table entry 0 is
 * white or entry 1 is black, else 0 bits (an entry the table does not hold
 * is not black); at 4 and 8 bpp the nearest entries of the DIB's own colour
 * table (the lowest index among equals); at 16, 24 and 32 bpp the colours as
 * for KvCodeOneWrite.
 * Returns KV_ERR_BITMAP for a null header, a header size other than 40 or 12,
 * or a width, height or row size beyond 32 bits; KV_ERR_FORMAT for a bit
 * count the header kind does not allow; these come before the options are
 * looked at. Else as KvCodeOneWrite. */
KV_EXPORT LONG KV_API KvCodeOneWriteDIB(const KvCodeOneTarget *target, const KvCodeOneOptions *options,
                                        const void *header);

/* Writes the symbol's size, quiet zone included, into width and height of
 * the options, in their units. Paints nothing; the target gives dpiX, dpiY.
 * Writes only where the options' size reaches: a record too short to hold
 * width and height holds no message either, so the query returns
 * KV_ERR_NODATA for it and writes nothing. */
KV_EXPORT LONG KV_API KvCodeOneWriteGetSize(const KvCodeOneTarget *target, KvCodeOneOptions *options);

#ifdef __cplusplus
}
#endif

#endif /* KVCODEONE_H */
