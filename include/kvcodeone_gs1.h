/*
 * kvcodeone_gs1.h - GS1 element strings from their human form and back.
 * The interface of libkvcodeone_gs1 (kvcodeone_gs1.dll on Windows), a small
 * library of its own beside the writer's and the reader's: the checks the
 * command's --gs1 makes, for hosts in other languages.
 *
 * The human form is "[01]09501101530003[10]AB-123" or
 * "(01)09501101530003(10)AB-123" (one kind of bracket for the whole text).
 * The element string is what a GS1 symbol carries and what the writer takes
 * with KV_GS1: the AIs and their data concatenated, with a GS byte (0x1D)
 * after each element of variable length that another element follows.
 *
 * Checked without the GS1 dictionary: AIs of 2 to 4 digits, of the length
 * their first two digits call for; data of 1 to 90 printable ASCII
 * characters (0x21-0x7E) without brackets; the digits and length of the
 * predefined-length AIs (00-04, 11-20, 31-36, 41); the check digit of 00,
 * 01 and 02; at most KV_GS1_MAX_ELEMENT_STRING bytes in all.
 *
 * Ownership: the host owns every buffer; the library reads the text it is
 * given and writes only inside the capacities it is given. Calls keep no
 * state and may run on several threads at once. Nothing throws out of them.
 */
#ifndef KVCODEONE_GS1_H
#define KVCODEONE_GS1_H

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

#if defined(_WIN32)
#if defined(KVCODEONE_GS1_BUILD)
#define KV_GS1_EXPORT __declspec(dllexport)
#else
#define KV_GS1_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KV_GS1_EXPORT __attribute__((visibility("default")))
#else
#define KV_GS1_EXPORT
#endif

/* The longest element string KvGs1Parse writes, and room for any error text. */
#define KV_GS1_MAX_ELEMENT_STRING 3000
#define KV_GS1_ERROR_CAPACITY 256

/* Status codes. */
#define KV_GS1_OK 0
#define KV_GS1_ERR_ARGUMENT 10  /* no text, or no place for a result (a null pointer with a
                                 * capacity above 0), or a negative length or capacity */
#define KV_GS1_ERR_SPACE 20     /* the result does not fit the capacity: *length is set to
                                 * the bytes it needs, and nothing else is written */
#define KV_GS1_ERR_INVALID 56   /* not GS1 data (the writer's KV_ERR_GS1): KvGs1Parse says why
                                 * in error */
#define KV_GS1_ERR_MEMORY 92    /* the library's working memory could not be allocated */

/* The library's version: 0x00020018 (2.24), the writer's. */
KV_GS1_EXPORT DWORD KV_API KvGs1GetVersion(void);

/* The element string of the human form text (textLength bytes; no NUL
 * needed). On KV_GS1_OK the element string's *length bytes are in
 * elementString (no NUL added); KV_GS1_MAX_ELEMENT_STRING bytes of capacity
 * always suffice. On KV_GS1_ERR_INVALID, error (when errorCapacity is above
 * 0) holds one line, NUL-terminated and cut to errorCapacity - 1 bytes, that
 * names the element by its AI as given, or by its place, and the problem;
 * otherwise error is set to "" when there is room. */
KV_GS1_EXPORT LONG KV_API KvGs1Parse(const char *text, LONG textLength, char *elementString, LONG capacity,
                                     LONG *length, char *error, LONG errorCapacity);

/* The human form, in parentheses, of an element string as a reader gives
 * it: "(01)09501101530003(10)AB-123". The AI's length and any predefined
 * data length come from its first two digits; other data runs to the next
 * GS or the end; a GS after predefined-length data is skipped. On KV_GS1_OK
 * the text's *textLength bytes are in text (no NUL added); twice the element
 * string's length always suffices. KV_GS1_ERR_INVALID when the string
 * cannot be split so. */
KV_GS1_EXPORT LONG KV_API KvGs1HumanForm(const char *elementString, LONG length, char *text, LONG capacity,
                                         LONG *textLength);

#ifdef __cplusplus
}
#endif

#endif /* KVCODEONE_GS1_H */
