"""What the binding's tests share: the test helper library (the records as
the C compiler lays them out, and the reader) and the C header's text."""

import ctypes
import os
import re

import pytest


class ReadInfo(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in (
        "length", "version", "left", "top", "moduleSize", "corrected", "append",
        "appendPosition", "appendTotal", "program")]


class Helper:
    OPTIONS, TARGET = 0, 1

    def __init__(self, path):
        self.lib = ctypes.CDLL(path)
        self.lib.KvTestRecordSize.restype = ctypes.c_int32
        self.lib.KvTestRecordSize.argtypes = [ctypes.c_int32]
        self.lib.KvTestRecordField.restype = ctypes.c_int32
        self.lib.KvTestRecordField.argtypes = [
            ctypes.c_int32, ctypes.c_int32, ctypes.POINTER(ctypes.c_char_p),
            ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32),
            ctypes.POINTER(ctypes.c_char)]
        self.lib.KvTestReadSymbol.restype = ctypes.c_int32
        self.lib.KvTestReadSymbol.argtypes = [
            ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32, ctypes.c_int32, ctypes.c_int32,
            ctypes.c_int32, ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(ReadInfo)]

    def record_size(self, record):
        return self.lib.KvTestRecordSize(record)

    def fields(self, record):
        """(name, offset, size, kind) of each field, in declaration order."""
        result = []
        name, offset, size, kind = ctypes.c_char_p(), ctypes.c_int32(), ctypes.c_int32(), ctypes.c_char()
        while self.lib.KvTestRecordField(record, len(result), ctypes.byref(name), ctypes.byref(offset),
                                         ctypes.byref(size), ctypes.byref(kind)):
            result.append((name.value.decode(), offset.value, size.value, kind.value.decode()))
        return result

    def read(self, data, width, height, stride, bpp, bit_order=0):
        """(status, message bytes, ReadInfo) of the one symbol in the pixels, top row first."""
        pixels = (ctypes.c_uint8 * len(data)).from_buffer_copy(bytes(data))
        message = ctypes.create_string_buffer(8192)
        info = ReadInfo()
        status = self.lib.KvTestReadSymbol(pixels, stride, width, height, bpp, bit_order, message,
                                           len(message), ctypes.byref(info))
        return status, message.raw[:max(info.length, 0)] if status == 0 else b"", info

    def read_pixels(self, pixels):
        return self.read(pixels.data, pixels.width, pixels.height, pixels.stride, pixels.bpp,
                         pixels.bit_order)


def _path(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail("%s is not set: run these tests through ctest" % variable)
    return path


@pytest.fixture(scope="session")
def helper():
    return Helper(_path("KVCODEONE_TESTING_LIBRARY"))


@pytest.fixture(scope="session")
def header_text():
    with open(_path("KVCODEONE_HEADER"), encoding="utf-8") as f:
        return f.read()


def header_fields(text, record):
    """The field names of a struct of the header, in declaration order."""
    match = re.search(r"typedef\s+struct\s+%s\s*\{(.*?)\}\s*%s\s*;" % (record, record), text, re.S)
    assert match, record + " is declared in the header"
    body = re.sub(r"/\*.*?\*/", "", match.group(1), flags=re.S)
    return re.findall(r"(\w+)\s*(?:\[\s*\d+\s*\])?\s*;", body)


def header_constants(text):
    """Every KV_ constant of the header with a number for its value."""
    found = {}
    for name, value in re.findall(r"^#define\s+(KV_\w+)\s+(0x[0-9A-Fa-f]+|\d+)[uUlL]*\b", text, re.M):
        found[name] = int(value, 0)
    return found
