/* The public header compiled as C (C90 with pedantic errors: hosts may be old
 * C compilers). The records must lay out as in C++ and every operation must
 * be callable and addressable with its declared type. */
#include "api/header_c_test.h"

/* C90 has no static_assert: a negative array size stops the compile. */
#define KV_C_ASSERT(name, condition) typedef char name[(condition) ? 1 : -1]

/* On a target with 4-byte pointers the sixteen option fields take 4 bytes each, 64 in all.
   Elsewhere the first operand is true and the check passes whatever the size, because pointers and
   handles widen the record. */
KV_C_ASSERT(kv_c_options_32bit_size, sizeof(void *) != 4 || sizeof(KvCodeOneOptions) == 64);
KV_C_ASSERT(kv_c_target_32bit_size, sizeof(void *) != 4 || sizeof(KvCodeOneTarget) == 48);
/* foreColor is field 14 counting from 0, so 14 * 4 = 56. Padding or a field added before it would
   move it and stop the compile. */
KV_C_ASSERT(kv_c_colors_32bit_offset, sizeof(void *) != 4 || offsetof(KvCodeOneOptions, foreColor) == 56);
KV_C_ASSERT(kv_c_polarity_32bit_offset, sizeof(void *) != 4 || offsetof(KvCodeOneTarget, monoPolarity) == 45);
/* Checked at every pointer size: a LONG defined as plain long would be 8 bytes on 64-bit Unix
   systems and fail here. */
KV_C_ASSERT(kv_c_long_is_32bit, sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WORD) == 2);
/* An array size must be a constant expression, so this also fails if a flag becomes a const
   variable. Nine flags give nine set bits: two single-bit flags sharing a value would leave one
   bit out. */
KV_C_ASSERT(kv_c_flags_are_constants, (KV_APPEND | KV_PROGRAM | KV_ALIGN_RIGHT | KV_ALIGN_HCENTER | KV_ALIGN_BOTTOM |
                                       KV_ALIGN_VCENTER | KV_BYTES_ONLY | KV_COLORS | KV_TRANSPARENT) == 0x07F6u);

/* KV_API stands inside the parentheses so that it belongs to the pointer type, and an operation
   declared differently does not match. */
typedef DWORD(KV_API *KvVersionFn)(void);
typedef LONG(KV_API *KvInitFn)(KvCodeOneOptions *, DWORD);
typedef LONG(KV_API *KvWriteFn)(const KvCodeOneTarget *, const KvCodeOneOptions *);
typedef LONG(KV_API *KvWriteBitmapFn)(const KvCodeOneTarget *, const KvCodeOneOptions *, HBITMAP);
typedef LONG(KV_API *KvWriteDIBFn)(const KvCodeOneTarget *, const KvCodeOneOptions *, const void *);
typedef LONG(KV_API *KvGetSizeFn)(const KvCodeOneTarget *, KvCodeOneOptions *);

/* The slot numbers follow declaration order and fill both arrays exactly, 0 to 15 and 0 to 14. A
   new field needs its slot here and a larger KV_C_ count in the header, or the write runs past the
   array. */
void KvCGetLayout(KvCLayout *layout) {
    size_t *o = layout->optionsOffsets;
    size_t *t = layout->targetOffsets;
    layout->optionsSize = sizeof(KvCodeOneOptions);
    layout->targetSize = sizeof(KvCodeOneTarget);
    o[0] = offsetof(KvCodeOneOptions, size);
    o[1] = offsetof(KvCodeOneOptions, units);
    o[2] = offsetof(KvCodeOneOptions, left);
    o[3] = offsetof(KvCodeOneOptions, top);
    o[4] = offsetof(KvCodeOneOptions, width);
    o[5] = offsetof(KvCodeOneOptions, height);
    o[6] = offsetof(KvCodeOneOptions, flags);
    o[7] = offsetof(KvCodeOneOptions, data);
    o[8] = offsetof(KvCodeOneOptions, dataHandle);
    o[9] = offsetof(KvCodeOneOptions, moduleSize);
    o[10] = offsetof(KvCodeOneOptions, moduleHeight);
    o[11] = offsetof(KvCodeOneOptions, dataLength);
    o[12] = offsetof(KvCodeOneOptions, version);
    o[13] = offsetof(KvCodeOneOptions, append);
    o[14] = offsetof(KvCodeOneOptions, foreColor);
    o[15] = offsetof(KvCodeOneOptions, backColor);
    t[0] = offsetof(KvCodeOneTarget, bmType);
    t[1] = offsetof(KvCodeOneTarget, bmWidth);
    t[2] = offsetof(KvCodeOneTarget, bmHeight);
    t[3] = offsetof(KvCodeOneTarget, bmWidthBytes);
    t[4] = offsetof(KvCodeOneTarget, bmPlanes);
    t[5] = offsetof(KvCodeOneTarget, bmBitsPixel);
    t[6] = offsetof(KvCodeOneTarget, bmBits);
    t[7] = offsetof(KvCodeOneTarget, rowCount);
    t[8] = offsetof(KvCodeOneTarget, dpiX);
    t[9] = offsetof(KvCodeOneTarget, dpiY);
    t[10] = offsetof(KvCodeOneTarget, recordSize);
    t[11] = offsetof(KvCodeOneTarget, bitsHandle);
    t[12] = offsetof(KvCodeOneTarget, bitOrder);
    t[13] = offsetof(KvCodeOneTarget, monoPolarity);
    t[14] = offsetof(KvCodeOneTarget, reserved);
}

/* The initialisations are the real check, since a wrong signature is diagnosed at compile time.
   The sum then adds 1 for each non-null address, 6 when all are there. */
int KvCCountOperations(void) {
    KvVersionFn version = KvCodeOneWriteGetVersion;
    KvInitFn init = KvCodeOneWriteInit;
    KvWriteFn write = KvCodeOneWrite;
    KvWriteBitmapFn writeBitmap = KvCodeOneWriteBitmap;
    KvWriteDIBFn writeDib = KvCodeOneWriteDIB;
    KvGetSizeFn getSize = KvCodeOneWriteGetSize;
    return (version != 0) + (init != 0) + (write != 0) + (writeBitmap != 0) + (writeDib != 0) + (getSize != 0);
}

DWORD KvCGetVersion(void) {
    return KvCodeOneWriteGetVersion();
}

LONG KvCInit(KvCodeOneOptions *options, DWORD length) {
    return KvCodeOneWriteInit(options, length);
}

LONG KvCWriteWithoutTarget(void) {
    KvCodeOneOptions options;
    /* The local record starts with indeterminate contents, so this call must come before the
       write. */
    KvCodeOneWriteInit(&options, sizeof options);
    /* The prototype turns the plain 0 into a null target pointer. */
    return KvCodeOneWrite(0, &options);
}
