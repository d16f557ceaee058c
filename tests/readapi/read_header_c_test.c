/* The reader's header compiled as C (C90 with pedantic errors), after the
 * writer's and before it: both define the calling convention alike. */
#include "readapi/read_header_c_test.h"
#include "kvcodeone.h"

#include <stdlib.h>
#include <string.h>

/* Gives the C compiler's view of the reader's header, in two ways. Sizes, offsets and flag values
   that must hold are checked while compiling: a false condition makes an array type of size -1,
   which the compiler refuses. The rest is handed to the C++ tests at run time: the record layout,
   the count of operations that can be called, and one complete read made from C. */
#define KV_C_ASSERT(name, condition) typedef char name[(condition) ? 1 : -1]

/* Tested where pointers have 4 bytes and true elsewhere. Six 4-byte fields and the pointer make
   28. */
KV_C_ASSERT(kv_c_desc_32bit_size, sizeof(void *) != 4 || sizeof(KvReadImageDesc) == 28);
/* Eight 4-byte fields, nine doubles and two 4-byte pointers: 32 + 72 + 8 = 112. */
KV_C_ASSERT(kv_c_symbol_32bit_size, sizeof(void *) != 4 || sizeof(KvReadSymbol) == 112);
/* The eight fields before angle fill 32 bytes, a multiple of 8, so the doubles need no padding in
   front of them. */
KV_C_ASSERT(kv_c_symbol_doubles, offsetof(KvReadSymbol, angle) == 32 && offsetof(KvReadSymbol, corners) == 40);
KV_C_ASSERT(kv_c_flags_as_the_writers, KV_READ_APPEND == KV_APPEND && KV_READ_PROGRAM == KV_PROGRAM &&
                                           KV_READ_GS1 == KV_GS1 && KV_READ_ECI == KV_ECI);

/* These types repeat the signatures and the calling convention by hand, so that assigning the
   functions to them below makes the compiler compare the two. */
typedef DWORD(KV_API *KvReadVersionFn)(void);
typedef LONG(KV_API *KvReadImageFn)(const KvReadImageDesc *, KvReadResults **);
typedef LONG(KV_API *KvReadCountFn)(const KvReadResults *);
typedef LONG(KV_API *KvReadSymbolAtFn)(const KvReadResults *, LONG, KvReadSymbol *);
typedef void(KV_API *KvReadFreeFn)(KvReadResults *);

/* The index of each offset is the field's place in the record. The C++ test lists its own offsets
   in the same order, so both lists must change together. */
void KvReadCGetLayout(KvReadCLayout *layout) {
    size_t *d = layout->descOffsets;
    size_t *s = layout->symbolOffsets;
    layout->descSize = sizeof(KvReadImageDesc);
    layout->symbolSize = sizeof(KvReadSymbol);
    layout->segmentSize = sizeof(KvReadEciSegment);
    d[0] = offsetof(KvReadImageDesc, size);
    d[1] = offsetof(KvReadImageDesc, format);
    d[2] = offsetof(KvReadImageDesc, width);
    d[3] = offsetof(KvReadImageDesc, height);
    d[4] = offsetof(KvReadImageDesc, stride);
    d[5] = offsetof(KvReadImageDesc, maxSymbols);
    d[6] = offsetof(KvReadImageDesc, pixels);
    s[0] = offsetof(KvReadSymbol, size);
    s[1] = offsetof(KvReadSymbol, version);
    s[2] = offsetof(KvReadSymbol, flags);
    s[3] = offsetof(KvReadSymbol, append);
    s[4] = offsetof(KvReadSymbol, dataLength);
    s[5] = offsetof(KvReadSymbol, corrected);
    s[6] = offsetof(KvReadSymbol, erasures);
    s[7] = offsetof(KvReadSymbol, eciCount);
    s[8] = offsetof(KvReadSymbol, angle);
    s[9] = offsetof(KvReadSymbol, corners);
    s[10] = offsetof(KvReadSymbol, data);
    s[11] = offsetof(KvReadSymbol, eciSegments);
}

int KvReadCCountOperations(void) {
    KvReadVersionFn version = KvReadGetVersion;
    KvReadImageFn image = KvReadImage;
    KvReadCountFn count = KvReadCount;
    KvReadSymbolAtFn symbolAt = KvReadSymbolAt;
    KvReadFreeFn release = KvReadFree;
    return (version != 0) + (image != 0) + (count != 0) + (symbolAt != 0) + (release != 0);
}

/* Returns -1 with *count untouched if memory runs out. Otherwise the pixels stay allocated until
   the read is over and its results are freed. */
LONG KvReadCBlank(LONG width, LONG height, LONG *count) {
    KvReadImageDesc desc;
    KvReadResults *results = 0;
    LONG status;
    BYTE *pixels = (BYTE *)malloc((size_t)width * (size_t)height);
    if (pixels == 0) return -1;
    memset(pixels, 0xFF, (size_t)width * (size_t)height);
    /* The record starts uninitialised, so each of its seven fields has to be set before the call. */
    desc.size = sizeof desc;
    desc.format = KV_READ_GREY8;
    desc.width = width;
    desc.height = height;
    desc.stride = width;
    desc.maxSymbols = 0;
    desc.pixels = pixels;
    status = KvReadImage(&desc, &results);
    *count = KvReadCount(results);
    KvReadFree(results);
    free(pixels);
    return status;
}
