/* kvcodeone_testing: what the tests of the C# and Python bindings need from
 * C besides the library itself, loaded by them as a shared library of its
 * own. It is built for those tests only and never installed.
 *
 *   - the records as the C compiler lays them out from kvcodeone.h, so that
 *     a binding's translation can be compared with the header field by field;
 *   - the reader, so that a symbol a binding painted into its own memory can
 *     be read back to its message. */
#ifndef KVCODEONE_TESTING_H
#define KVCODEONE_TESTING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KVTEST_API __attribute__((visibility("default")))

#define KVTEST_OPTIONS 0 /* KvCodeOneOptions */
#define KVTEST_TARGET 1  /* KvCodeOneTarget */

/* sizeof the record, -1 for another record number. */
KVTEST_API int32_t KvTestRecordSize(int32_t record);

/* Field index (declaration order) of the record: its name, offset, size and
 * kind ('u' unsigned or 's' signed integer, 'p' pointer or handle, 'a' byte
 * array). Returns 0 past the last field. */
KVTEST_API int32_t KvTestRecordField(int32_t record, int32_t index, const char **name, int32_t *offset,
                                     int32_t *size, char *kind);

/* What KvTestReadSymbol found besides the message. */
typedef struct KvTestReadInfo {
    int32_t length;        /* message bytes (also when they did not fit into the caller's buffer) */
    int32_t version;       /* 3 (A) to 10 (H) */
    int32_t left, top;     /* the symbol's rectangle, quiet zone included, in pixels */
    int32_t moduleSize;    /* pixels per module */
    int32_t corrected;     /* codewords the error correction changed */
    int32_t append;        /* 1 when a structured-append header was read */
    int32_t appendPosition;
    int32_t appendTotal;
    int32_t program;       /* 1 when the reader-programming codeword was read */
} KvTestReadInfo;

#define KVTEST_READ_OK 0
#define KVTEST_READ_NOT_FOUND 1
#define KVTEST_READ_UNCORRECTABLE 2
#define KVTEST_READ_BAD_DATA 3
#define KVTEST_READ_SMALL_BUFFER 4 /* read, but the message is longer than capacity */
#define KVTEST_READ_BAD_ARGUMENT 5

/* Finds the one symbol in a clean image (rows `stride` bytes apart from the
 * top row at bits, `stride` negative for bottom-up memory) and reads it: the
 * message goes into message (capacity bytes), the rest into info. */
KVTEST_API int32_t KvTestReadSymbol(const uint8_t *bits, int32_t stride, int32_t width, int32_t rows,
                                    int32_t bitsPerPixel, int32_t bitOrder, uint8_t *message, int32_t capacity,
                                    KvTestReadInfo *info);

#ifdef __cplusplus
}
#endif

#endif /* KVCODEONE_TESTING_H */
