/* The two records as a C compiler lays them out from the public header, so
 * that the bindings' own declarations can be compared with them field by
 * field. */
#include <stddef.h>
#include <stdint.h>

#include "kvcodeone.h"
#include "bindings/testing/kvcodeone_testing.h"

/* One row of a layout table. The name is a string literal with static lifetime, so the pointer
   handed to a caller stays valid and must not be freed. */
typedef struct Field {
    const char *name;
    int32_t offset;
    int32_t size;
    char kind;
} Field;

/* 'u' unsigned and 's' signed integers, 'p' pointers and handles, 'a' byte arrays. */
#define KIND(expr) \
    _Generic((expr), uint8_t: 'u', uint16_t: 'u', uint32_t: 'u', int32_t: 's', BYTE *: 'a', default: 'p')
/* The null record pointer is never followed, because sizeof and _Generic do not evaluate their
   operand here. In KIND an array of BYTE decays to BYTE * and yields 'a', while a const BYTE * or
   void * field falls through to 'p', as does any type without an entry of its own. */
#define FIELD(record, field)                                                                  \
    {#field, (int32_t)offsetof(record, field), (int32_t)sizeof(((record *)0)->field), \
     KIND(((record *)0)->field)}

/* The position of a row is the index callers pass, so a field added to the record needs its row at
   the same place here. */
static const Field optionsFields[] = {
    FIELD(KvCodeOneOptions, size),       FIELD(KvCodeOneOptions, units),
    FIELD(KvCodeOneOptions, left),       FIELD(KvCodeOneOptions, top),
    FIELD(KvCodeOneOptions, width),      FIELD(KvCodeOneOptions, height),
    FIELD(KvCodeOneOptions, flags),      FIELD(KvCodeOneOptions, data),
    FIELD(KvCodeOneOptions, dataHandle), FIELD(KvCodeOneOptions, moduleSize),
    FIELD(KvCodeOneOptions, moduleHeight), FIELD(KvCodeOneOptions, dataLength),
    FIELD(KvCodeOneOptions, version),    FIELD(KvCodeOneOptions, append),
    FIELD(KvCodeOneOptions, foreColor),  FIELD(KvCodeOneOptions, backColor),
};

static const Field targetFields[] = {
    FIELD(KvCodeOneTarget, bmType),       FIELD(KvCodeOneTarget, bmWidth),
    FIELD(KvCodeOneTarget, bmHeight),     FIELD(KvCodeOneTarget, bmWidthBytes),
    FIELD(KvCodeOneTarget, bmPlanes),     FIELD(KvCodeOneTarget, bmBitsPixel),
    FIELD(KvCodeOneTarget, bmBits),       FIELD(KvCodeOneTarget, rowCount),
    FIELD(KvCodeOneTarget, dpiX),         FIELD(KvCodeOneTarget, dpiY),
    FIELD(KvCodeOneTarget, recordSize),   FIELD(KvCodeOneTarget, bitsHandle),
    FIELD(KvCodeOneTarget, bitOrder),     FIELD(KvCodeOneTarget, monoPolarity),
    FIELD(KvCodeOneTarget, reserved),
};

/* The size includes padding after the last field, which the field offsets and sizes alone would
   not reveal. */
int32_t KvTestRecordSize(int32_t record) {
    switch (record) {
    case KVTEST_OPTIONS: return (int32_t)sizeof(KvCodeOneOptions);
    case KVTEST_TARGET: return (int32_t)sizeof(KvCodeOneTarget);
    default: return -1;
    }
}

/* A caller counts index up from 0 until the result is 0. The output pointers are written only when
   the result is 1, and an unknown record gives 0 at once. */
int32_t KvTestRecordField(int32_t record, int32_t index, const char **name, int32_t *offset, int32_t *size,
                          char *kind) {
    const Field *fields;
    int32_t count;
    switch (record) {
    case KVTEST_OPTIONS:
        fields = optionsFields;
        /* The count follows from the table itself, so adding a row needs no change here. */
        count = (int32_t)(sizeof optionsFields / sizeof optionsFields[0]);
        break;
    case KVTEST_TARGET:
        fields = targetFields;
        count = (int32_t)(sizeof targetFields / sizeof targetFields[0]);
        break;
    default: return 0;
    }
    if (index < 0 || index >= count) return 0;
    *name = fields[index].name;
    *offset = fields[index].offset;
    *size = fields[index].size;
    *kind = fields[index].kind;
    return 1;
}
