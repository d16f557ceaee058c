/* What the C translation unit read_header_c_test.c saw of the reader's
 * header, for the C++ tests to compare with their own view. */
#ifndef KVCODEONE_TESTS_READ_HEADER_C_TEST_H
#define KVCODEONE_TESTS_READ_HEADER_C_TEST_H

#include <stddef.h>

#include "kvcodeone_read.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KV_C_DESC_FIELDS 7
#define KV_C_SYMBOL_FIELDS 12

typedef struct KvReadCLayout {
    size_t descSize;
    size_t symbolSize;
    size_t segmentSize;
    size_t descOffsets[KV_C_DESC_FIELDS];     /* size .. pixels, in declaration order */
    size_t symbolOffsets[KV_C_SYMBOL_FIELDS]; /* size .. eciSegments, in declaration order */
} KvReadCLayout;

void KvReadCGetLayout(KvReadCLayout *layout);

/* The five operations as C sees them: non-null pointers of the declared types. */
int KvReadCCountOperations(void);

/* From C: reads a blank grey image of width x height; the status, and the
 * count found in *count. */
LONG KvReadCBlank(LONG width, LONG height, LONG *count);

#ifdef __cplusplus
}
#endif

#endif /* KVCODEONE_TESTS_READ_HEADER_C_TEST_H */
