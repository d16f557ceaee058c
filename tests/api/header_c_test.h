/* What the C translation unit header_c_test.c saw of the public header, for
 * the C++ tests to compare with their own view. */
#ifndef KVCODEONE_TESTS_HEADER_C_TEST_H
#define KVCODEONE_TESTS_HEADER_C_TEST_H

#include <stddef.h>

#include "kvcodeone.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KV_C_OPTIONS_FIELDS 16
#define KV_C_TARGET_FIELDS 15

typedef struct KvCLayout {
    size_t optionsSize;
    size_t targetSize;
    size_t optionsOffsets[KV_C_OPTIONS_FIELDS]; /* size .. backColor, in declaration order */
    size_t targetOffsets[KV_C_TARGET_FIELDS];   /* bmType .. reserved, in declaration order */
} KvCLayout;

void KvCGetLayout(KvCLayout *layout);

/* The six operations as C sees them: non-null pointers of the declared types. */
int KvCCountOperations(void);

/* Calls through the header from C. */
DWORD KvCGetVersion(void);
LONG KvCInit(KvCodeOneOptions *options, DWORD length);
LONG KvCWriteWithoutTarget(void);

#ifdef __cplusplus
}
#endif

#endif
