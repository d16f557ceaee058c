"""GS1 element strings from their human form and back, by libkvcodeone_gs1: the
same parser and checks as the command's ``--gs1``.

    >>> from kvcodeone import gs1
    >>> gs1.parse("[01]09501101530003[10]AB-123[21]X")
    b'010950110153000310AB-123\\x1d21X'
    >>> gs1.human_form(b"0109501101530003" b"10AB-123\\x1d21X")
    '(01)09501101530003(10)AB-123(21)X'
"""

import ctypes
from typing import Union

from . import _native
from ._native import (KV_GS1_ERR_ARGUMENT, KV_GS1_ERR_INVALID, KV_GS1_ERR_MEMORY, KV_GS1_ERR_SPACE,
                      KV_GS1_ERROR_CAPACITY, KV_GS1_MAX_ELEMENT_STRING, KV_GS1_OK)

__all__ = ["Gs1Error", "parse", "human_form", "KV_GS1_MAX_ELEMENT_STRING", "KV_GS1_ERROR_CAPACITY",
           "KV_GS1_OK", "KV_GS1_ERR_ARGUMENT", "KV_GS1_ERR_SPACE", "KV_GS1_ERR_INVALID", "KV_GS1_ERR_MEMORY"]


class Gs1Error(ValueError):
    """Text that is not GS1 data: the message names the element and the problem."""


def _text(name: str, value: Union[str, bytes, bytearray, memoryview]) -> bytes:
    if isinstance(value, str):
        # Characters outside ASCII reach the parser as their UTF-8 bytes, which it
        # refuses by element and position.
        return value.encode("utf-8")
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    raise TypeError("%s must be str or bytes, not %s" % (name, type(value).__name__))


def parse(text: Union[str, bytes]) -> bytes:
    """The element string of GS1 data in human form, "[01]...[10]..." or "(01)...(10)...":
    the AIs and data with a GS byte (0x1D) after each variable-length element that another
    follows. Raises Gs1Error naming the element when the text is not GS1 data."""
    data = _text("text", text)
    out = ctypes.create_string_buffer(KV_GS1_MAX_ELEMENT_STRING)
    error = ctypes.create_string_buffer(KV_GS1_ERROR_CAPACITY)
    length = ctypes.c_int32()
    status = _native.library("gs1").KvGs1Parse(data, len(data), out, len(out), ctypes.byref(length),
                                                error, len(error))
    if status == KV_GS1_ERR_INVALID:
        raise Gs1Error(error.value.decode("ascii", "replace"))
    if status != KV_GS1_OK:
        raise RuntimeError("KvGs1Parse returned status %d" % status)
    return out.raw[:length.value]


def human_form(element_string: Union[bytes, str]) -> str:
    """The human form in parentheses of an element string, as ``kvcodeone read --gs1``
    prints it. Raises Gs1Error when the string cannot be split into elements."""
    data = _text("element_string", element_string)
    out = ctypes.create_string_buffer(2 * len(data) + 1)
    length = ctypes.c_int32()
    status = _native.library("gs1").KvGs1HumanForm(data, len(data), out, len(out), ctypes.byref(length))
    if status == KV_GS1_ERR_INVALID:
        raise Gs1Error("not a GS1 element string: %r cannot be split into AIs and their data" % (data,))
    if status != KV_GS1_OK:
        raise RuntimeError("KvGs1HumanForm returned status %d" % status)
    return out.raw[:length.value].decode("ascii")
