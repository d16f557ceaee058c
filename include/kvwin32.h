/*
 * kvwin32.h - the Windows types and services kvcodeone uses, for platforms
 * without the Windows API.
 *
 * On Windows, kvcodeone.h includes <windows.h> instead and this header is
 * not used. Elsewhere it declares, under the Windows names and signatures,
 * the memory-handle, MulDiv and bitmap services that the library calls and
 * that a host needs to drive it, so host code written for Windows compiles
 * unchanged. The services are implemented by libkvcodeone itself.
 *
 * Behaviour follows the documented Windows behaviour:
 *   - GlobalAlloc returns a handle to a movable block with a lock count;
 *     GHND (GMEM_MOVEABLE | GMEM_ZEROINIT) zero-fills it.
 *   - GlobalLock raises the lock count and returns the block's address, or
 *     NULL for a null, unknown or freed handle; GlobalUnlock lowers it and
 *     returns nonzero while the block stays locked.
 *   - GlobalFlags reports the lock count under GMEM_LOCKCOUNT (GMEM_INVALID_HANDLE
 *     for an unknown handle); GlobalSize gives the block's size (0 if unknown).
 *   - GlobalFree returns NULL on success and the handle itself on failure.
 *   - GMEM_FIXED blocks are addressed by their handle itself and keep no
 *     lock count; a movable block of 0 bytes is discarded and cannot be
 *     locked (GlobalFlags reports GMEM_DISCARDED).
 *   - MulDiv(a, b, c) is the 64-bit product a * b divided by c, rounded to
 *     nearest with halves away from zero; -1 when c is 0 or the result lies
 *     outside -(2^31 - 1) .. 2^31 - 1.
 *   - CreateBitmap makes a device-dependent bitmap whose rows are bmWidthBytes
 *     apart, padded to an even number of bytes (a 33-pixel 1-bit row is 6).
 * All of these may be called from several threads at once.
 */
#ifndef KVWIN32_H
#define KVWIN32_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KVWIN32_API __attribute__((visibility("default")))
#else
#define KVWIN32_API
#endif

#ifndef WINAPI
#define WINAPI
#endif

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef void *HANDLE;
typedef HANDLE HGLOBAL;
typedef struct KvWin32Bitmap *HBITMAP;
typedef HANDLE HGDIOBJ;
typedef size_t SIZE_T;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_DISCARDED 0x4000u
#define GMEM_INVALID_HANDLE 0x8000u

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagBITMAPCOREHEADER {
    DWORD bcSize;
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
} BITMAPCOREHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

#if defined(__GNUC__)
#define KVWIN32_PACKED __attribute__((packed))
#else
#define KVWIN32_PACKED
#endif

typedef struct tagRGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
} KVWIN32_PACKED RGBTRIPLE;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#ifndef BI_RGB
#define BI_RGB 0L
#endif

KVWIN32_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
KVWIN32_API LPVOID WINAPI GlobalLock(HGLOBAL hMem);
KVWIN32_API BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
KVWIN32_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
KVWIN32_API UINT WINAPI GlobalFlags(HGLOBAL hMem);
KVWIN32_API SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
KVWIN32_API int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

KVWIN32_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                                        const void *lpBits);
KVWIN32_API int WINAPI GetObject(HANDLE h, int c, LPVOID pv);
KVWIN32_API LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
KVWIN32_API LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const void *pvBits);
KVWIN32_API BOOL WINAPI DeleteObject(HGDIOBJ ho);

#ifdef __cplusplus
}
#endif

#endif /* KVWIN32_H */
