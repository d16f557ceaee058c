"""The DIB and bitmap-handle operations through the module's raw declarations."""

import ctypes
import struct

import pytest

import kvcodeone as kv

MESSAGE = b"DIB from Python"


def options_for(message):
    options = kv.Options()
    kv.KvCodeOneWriteInit(ctypes.byref(options), ctypes.sizeof(options))
    buffer = ctypes.create_string_buffer(message)
    options.data = ctypes.cast(buffer, ctypes.c_void_p)
    options.dataLength = len(message)
    return options, buffer


@pytest.mark.parametrize("bpp", [1, 4, 8, 16, 24, 32])
@pytest.mark.parametrize("top_down", [False, True])
def test_dib_round_trip(helper, bpp, top_down):
    width, height = 190, 170
    entries = 1 << bpp if bpp <= 8 else 0
    # A grey ramp: black first, white last.
    table = b"".join(bytes([i * 255 // (entries - 1)] * 3) + b"\0" for i in range(entries))
    header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bpp, 0, 0, 0, 0,
                         entries, 0) + table
    row = (width * bpp + 31) // 32 * 4
    pixels = (ctypes.c_uint8 * (row * height))()
    target = kv.Target(bmBits=ctypes.cast(pixels, ctypes.c_void_p), dpiX=300,
                       recordSize=ctypes.sizeof(kv.Target))
    options, keep = options_for(MESSAGE)
    options.top = 4
    status = kv.KvCodeOneWriteDIB(ctypes.byref(target), ctypes.byref(options), header)
    assert status == kv.KV_OK
    data = bytes(pixels)
    if not top_down:  # rows bottom-up: turn them round for the reader
        data = b"".join(data[y * row:(y + 1) * row] for y in reversed(range(height)))
    status, read, info = helper.read(data, width, height, row, bpp)
    assert status == 0 and read == MESSAGE
    assert info.top == 4


def test_dib_refusals():
    target = kv.Target(dpiX=300, recordSize=ctypes.sizeof(kv.Target))
    options, keep = options_for(MESSAGE)
    v5 = struct.pack("<I", 124) + bytes(120)
    assert kv.KvCodeOneWriteDIB(ctypes.byref(target), ctypes.byref(options), v5) == kv.KV_ERR_BITMAP
    core32 = struct.pack("<IHHHH", 12, 100, 100, 1, 32)
    assert kv.KvCodeOneWriteDIB(ctypes.byref(target), ctypes.byref(options), core32) == kv.KV_ERR_FORMAT
    info24 = struct.pack("<IiiHHIIiiII", 40, 100, 100, 1, 24, 0, 0, 0, 0, 0, 0)
    assert kv.KvCodeOneWriteDIB(ctypes.byref(target), ctypes.byref(options), info24) == kv.KV_ERR_MEMORY


@pytest.mark.parametrize("bpp", [1, 8, 24, 32])
def test_bitmap_handle(helper, bpp):
    gdi = kv.load_library()  # the library's own stand-ins for the GDI calls off Windows
    gdi.CreateBitmap.restype = ctypes.c_void_p
    gdi.CreateBitmap.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_void_p]
    gdi.GetBitmapBits.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_void_p]
    gdi.DeleteObject.argtypes = [ctypes.c_void_p]
    width, height = 170, 150
    bitmap = gdi.CreateBitmap(width, height, 1, bpp, None)
    assert bitmap
    try:
        target = kv.Target(dpiX=300, recordSize=ctypes.sizeof(kv.Target))
        options, keep = options_for(MESSAGE)
        assert kv.KvCodeOneWriteBitmap(ctypes.byref(target), ctypes.byref(options), bitmap) == kv.KV_OK
        stride = (width * bpp + 15) // 16 * 2  # GDI rows: an even number of bytes
        bits = ctypes.create_string_buffer(stride * height)
        assert gdi.GetBitmapBits(bitmap, len(bits), bits) == len(bits)
        status, read, _ = helper.read(bits.raw, width, height, stride, bpp)
        assert status == 0 and read == MESSAGE
    finally:
        gdi.DeleteObject(bitmap)
