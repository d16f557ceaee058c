/*
 * kvcodeone_read.h - find and read Code One symbols (versions A to H, S, T) in
 * pixel memory. The interface of libkvcodeone_read (kvcodeone_read.dll on
 * Windows), a library of its own beside the writer's.
 *
 * Ownership and lifetime
 *   The host owns the image description and its pixels; the library only
 *   reads them, and only inside the rows the description gives. KvReadImage
 *   hands back a results handle the library allocated: everything it holds
 *   (the message bytes and ECI segments the symbol records point to) stays
 *   valid, unchanged, until the host passes the handle to KvReadFree, once.
 *   KvReadSymbolAt writes only into the host's symbol record, and there
 *   only the fields its size field wholly holds.
 *   Calls keep no state from one to the next: calls on distinct images may
 *   run on several threads at once, and a results handle may be read from
 *   several threads at once (only KvReadFree must come after the others).
 *
 * Statuses
 *   KvReadImage and KvReadSymbolAt return KV_READ_OK (0) or one of the
 *   KV_READ_ERR_ codes below. An image that shows no symbol is
 *   no failure: KvReadImage returns KV_READ_OK and a handle with a count of
 *   0. Nothing throws out of the library.
 *
 * Pixels
 *   Colours are made grey as (299 R + 587 G + 114 B + 500) / 1000. With an
 *   alpha byte the pixel is taken as it shows over white (alpha 255 opaque,
 *   0 fully clear; not premultiplied), so a symbol painted with clear light
 *   areas reads as well.
 */
#ifndef KVCODEONE_READ_H
#define KVCODEONE_READ_H

#ifdef _WIN32
#include <windows.h>
#else
#include "kvwin32.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The calling convention, as in kvcodeone.h (an identical definition). */
#ifndef KV_API
#if defined(_WIN32) && !defined(_WIN64)
#define KV_API __stdcall
#else
#define KV_API
#endif
#endif

/* KVCODEONE_READ_STATIC: the reader is linked in statically, nothing is
 * imported or exported. */
#if defined(KVCODEONE_READ_STATIC)
#define KV_READ_EXPORT
#elif defined(_WIN32)
#if defined(KVCODEONE_READ_BUILD)
#define KV_READ_EXPORT __declspec(dllexport)
#else
#define KV_READ_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KV_READ_EXPORT __attribute__((visibility("default")))
#else
#define KV_READ_EXPORT
#endif

/* Pixel formats of KvReadImageDesc.format, bytes in memory order. */
#define KV_READ_GREY8 1  /* one byte: 0 black, 255 white */
#define KV_READ_BGR24 2  /* blue, green, red (a 24-bit Windows DIB) */
#define KV_READ_RGB24 3  /* red, green, blue */
#define KV_READ_BGRA32 4 /* blue, green, red, alpha (a 32-bit Windows DIB) */
#define KV_READ_RGBA32 5 /* red, green, blue, alpha */

/* The largest image read: a side of 16384 pixels and 64 megapixels
 * (67108864) in all. */
#define KV_READ_MAX_SIDE 16384
#define KV_READ_MAX_PIXELS 67108864L

/* maxSymbols 0 reads up to this many symbols. */
#define KV_READ_DEFAULT_SYMBOLS 64

/* Flags of KvReadSymbol. The first four are the writer's flags of the same
 * name (KV_APPEND, KV_PROGRAM, KV_GS1, KV_ECI) with the same values. */
#define KV_READ_APPEND 0x0002u      /* a structured-append header: position and total in append */
#define KV_READ_PROGRAM 0x0004u     /* the reader-programming codeword */
#define KV_READ_GS1 0x0800u         /* a GS1 element string: each GS byte (0x1D) a separator */
#define KV_READ_ECI 0x1000u         /* ECI segments: eciCount of them at eciSegments */
#define KV_READ_MIRRORED 0x10000u   /* the symbol was seen mirrored */

/* Status codes. */
#define KV_READ_OK 0
#define KV_READ_ERR_NOIMAGE 10     /* no image description */
#define KV_READ_ERR_NORESULTS 11   /* no place for the results handle, or no results handle */
#define KV_READ_ERR_RECORD 12      /* the description's size below sizeof(KvReadImageDesc); no
                                    * symbol record, or its size below 8 */
#define KV_READ_ERR_WIDTH 21       /* width 0 or negative */
#define KV_READ_ERR_HEIGHT 22      /* height 0 or negative */
#define KV_READ_ERR_STRIDE 23      /* |stride| smaller than the bytes of width pixels (0 among them) */
#define KV_READ_ERR_NOPIXELS 24    /* no pixel pointer */
#define KV_READ_ERR_FORMAT 25      /* format not one of KV_READ_GREY8 .. KV_READ_RGBA32 */
#define KV_READ_ERR_MAXSYMBOLS 26  /* maxSymbols negative */
#define KV_READ_ERR_TOOLARGE 30    /* a side above KV_READ_MAX_SIDE, more pixels than
                                    * KV_READ_MAX_PIXELS, or rows spanning more bytes than
                                    * the address space holds */
#define KV_READ_ERR_INDEX 40       /* symbol index negative or not below the count */
#define KV_READ_ERR_MEMORY 92      /* the library's memory could not be allocated */

/* The image to read: 28 bytes in the 32-bit layout, 32 with 8-byte pointers. */
typedef struct KvReadImageDesc {
    DWORD size;          /*  0: sizeof(KvReadImageDesc); bytes beyond the record are not read */
    LONG format;         /*  4: KV_READ_GREY8 .. KV_READ_RGBA32 */
    LONG width;          /*  8: pixels across */
    LONG height;         /* 12: rows */
    LONG stride;         /* 16: bytes from the start of one row to the next; negative when the
                          *     rows lie bottom-up in memory (a bottom-up DIB). |stride| is at
                          *     least the bytes of width pixels */
    LONG maxSymbols;     /* 20: at most this many symbols are read; 0 = KV_READ_DEFAULT_SYMBOLS */
    const void *pixels;  /* 24: first byte of the top row; row y starts at pixels + y * stride */
} KvReadImageDesc;

/* One ECI segment of a message: the bytes from begin up to the next
 * segment's begin (or the message's end) are in ECI eci. */
typedef struct KvReadEciSegment {
    LONG eci;    /* 0 to 999999; -1 for bytes before the first designation */
    LONG begin;  /* offset into the message bytes */
} KvReadEciSegment;

/* A symbol found: 112 bytes in the 32-bit layout, 120 with 8-byte pointers.
 * Set size before KvReadSymbolAt; it fills the fields size wholly holds. */
typedef struct KvReadSymbol {
    DWORD size;            /*   0: bytes of the record the host provides */
    LONG version;          /*   4: 3 to 10 for A to H, 11 to 16 for S-10 to T-48, as KvCodeOneOptions.version */
    DWORD flags;           /*   8: KV_READ_ flags */
    DWORD append;          /*  12: bits 0-7 position, bits 8-15 total (KV_READ_APPEND; both 0
                            *      for a structured-append marker without them) */
    LONG dataLength;       /*  16: message bytes */
    LONG corrected;        /*  20: codewords the error correction changed */
    LONG erasures;         /*  24: of them, codewords read as unsure and mended as erasures */
    LONG eciCount;         /*  28: ECI segments (0 without KV_READ_ECI) */
    double angle;          /*  32: of the symbol's top edge, left to right, in degrees clockwise
                            *      from the image's x axis (0 up to 360) */
    double corners[8];     /*  40: corners of the symbol proper (quiet zone excluded) in pixels,
                            *      x then y: top left, top right, bottom right, bottom left as
                            *      the symbol stands upright (counter-clockwise on the image
                            *      when mirrored) */
    const BYTE *data;      /* 104: the message (GS1: GS at each separator, no leading FNC1;
                            *      ECI: every segment's bytes); valid until KvReadFree */
    const KvReadEciSegment *eciSegments; /* 108: eciCount segments, NULL when none; valid until
                                          *      KvReadFree */
} KvReadSymbol;

/* The symbols one call found; opaque. */
typedef struct KvReadResults KvReadResults;

/* Library version: major in bits 16-31, minor in bits 0-15, as
 * KvCodeOneWriteGetVersion (0x00020018). */
KV_READ_EXPORT DWORD KV_API KvReadGetVersion(void);

/* Finds and reads every symbol of the image, at most maxSymbols of them. On
 * KV_READ_OK *results is a handle for KvReadCount and KvReadSymbolAt, to be
 * given to KvReadFree; on any other status it is NULL (when results is not
 * NULL) and nothing needs freeing. Before any pixel is read the call checks,
 * in this order: results (KV_READ_ERR_NORESULTS), image (NOIMAGE), its size
 * (RECORD), format, width, height, the limits (TOOLARGE), stride, pixels,
 * maxSymbols, and last the bytes the rows span (TOOLARGE). */
KV_READ_EXPORT LONG KV_API KvReadImage(const KvReadImageDesc *image, KvReadResults **results);

/* The symbols found; 0 for a NULL handle. */
KV_READ_EXPORT LONG KV_API KvReadCount(const KvReadResults *results);

/* Fills symbol with the index-th symbol found (0 up to the count): the
 * fields its size wholly holds, up to sizeof(KvReadSymbol); the rest of the
 * host's record is left as it was, size included. Checks results
 * (KV_READ_ERR_NORESULTS), then symbol and its size (RECORD), then index
 * (INDEX); on a status other than KV_READ_OK nothing is written. */
KV_READ_EXPORT LONG KV_API KvReadSymbolAt(const KvReadResults *results, LONG index, KvReadSymbol *symbol);

/* Releases a handle and everything its symbols point to. NULL is allowed. */
KV_READ_EXPORT void KV_API KvReadFree(KvReadResults *results);

#ifdef __cplusplus
}
#endif

#endif /* KVCODEONE_READ_H */
