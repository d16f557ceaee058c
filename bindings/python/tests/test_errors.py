"""Statuses as KvCodeOneError carrying the status, and the wrapper's own argument checks."""

import ctypes

import pytest

import kvcodeone as kv

LONG_FOR_A = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ"


@pytest.mark.parametrize("call, status", [
    (lambda: kv.write(b"HELLO", version=2), kv.KV_ERR_VERSION),
    (lambda: kv.write(b"HELLO", version=11), kv.KV_ERR_VERSION),
    (lambda: kv.write(LONG_FOR_A, version="A"), kv.KV_ERR_TOOLONG),
    (lambda: kv.write(bytes(5000)), kv.KV_ERR_TOOLONG),
    (lambda: kv.size(bytes(5000)), kv.KV_ERR_TOOLONG),
    (lambda: kv.write(b"HELLO", append=(1, 0)), kv.KV_ERR_APPEND),
    (lambda: kv.write(b"HELLO", append=(1, 129)), kv.KV_ERR_APPEND),
    (lambda: kv.write(b"HELLO", width=100), kv.KV_ERR_FITX),
    (lambda: kv.write(b"HELLO", height=99), kv.KV_ERR_FITY),
    (lambda: kv.write(b"HELLO", width=300, height=300, left=301), kv.KV_ERR_FITX),
    (lambda: kv.write(b"HELLO", width=300, height=300, box_height=50), kv.KV_ERR_FITY),
    (lambda: kv.write(b"HELLO", width=0), kv.KV_ERR_WIDTH),
    (lambda: kv.write(b"HELLO", height=0), kv.KV_ERR_HEIGHT),
    (lambda: kv.size(b"HELLO", units="mm", dpi=0), kv.KV_ERR_RESOLUTION),
    (lambda: kv.write(b"HELLO", units="inch100", dpi=0), kv.KV_ERR_RESOLUTION),
])
def test_statuses_raise(call, status):
    with pytest.raises(kv.KvCodeOneError) as caught:
        call()
    assert caught.value.status == status
    assert caught.value.name == kv.STATUS_NAMES[status]
    assert caught.value.name in str(caught.value)


def test_error_message():
    with pytest.raises(kv.KvCodeOneError) as caught:
        kv.write(b"HELLO", version=2, width=300, height=300)
    assert str(caught.value) == \
        "KvCodeOneWrite returned KV_ERR_VERSION (41): version neither automatic nor 3 to 10 (A to H)"
    assert caught.value.operation == "KvCodeOneWrite"
    with pytest.raises(kv.KvCodeOneError) as caught:
        kv.write(b"HELLO", version=2)  # measured first
    assert caught.value.operation == "KvCodeOneWriteGetSize"


@pytest.mark.parametrize("call, error", [
    (lambda: kv.write(b"HELLO", bpp=2), ValueError),
    (lambda: kv.write(b"HELLO", version="J"), ValueError),
    (lambda: kv.write(12345), TypeError),
    (lambda: kv.write(b"HELLO", append=(1, 300)), ValueError),
    (lambda: kv.write(b"HELLO", width=-5, height=10), ValueError),
    (lambda: kv.write(b"HELLO", align="sideways"), KeyError),
    (lambda: kv.size(b"HELLO", colour=1), TypeError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


def raw_call(change):
    """Applies change(target, options) to a valid 8-bit call and returns its status."""
    pixels = (ctypes.c_uint8 * (200 * 200))()
    message = ctypes.create_string_buffer(b"HELLO")
    target = kv.Target(bmWidth=200, bmHeight=200, bmWidthBytes=200, bmPlanes=1, bmBitsPixel=8,
                       bmBits=ctypes.cast(pixels, ctypes.c_void_p), dpiX=300,
                       recordSize=ctypes.sizeof(kv.Target))
    options = kv.Options()
    kv.KvCodeOneWriteInit(ctypes.byref(options), ctypes.sizeof(options))
    options.data = ctypes.cast(message, ctypes.c_void_p)
    options.dataLength = 5
    call = change(target, options)
    return call() if call else kv.KvCodeOneWrite(ctypes.byref(target), ctypes.byref(options))


def _set(record, **fields):
    for name, value in fields.items():
        setattr(record, name, value)


RAW_CASES = [
    (kv.KV_OK, lambda t, o: None),
    (kv.KV_ERR_NOOPTIONS, lambda t, o: lambda: kv.KvCodeOneWrite(ctypes.byref(t), None)),
    (kv.KV_ERR_NOTARGET, lambda t, o: lambda: kv.KvCodeOneWrite(None, None)),
    (kv.KV_ERR_NOTARGET, lambda t, o: lambda: kv.KvCodeOneWriteGetSize(None, ctypes.byref(o))),
    (kv.KV_ERR_WIDTH, lambda t, o: _set(t, bmWidth=0)),
    (kv.KV_ERR_HEIGHT, lambda t, o: _set(t, bmHeight=0)),
    (kv.KV_ERR_STRIDE, lambda t, o: _set(t, bmWidthBytes=0)),
    (kv.KV_ERR_NODATA, lambda t, o: _set(o, data=None)),
    (kv.KV_ERR_FORMAT, lambda t, o: _set(t, bmBitsPixel=2)),
    (kv.KV_ERR_PLANES, lambda t, o: _set(t, bmPlanes=3)),
    (kv.KV_ERR_RESOLUTION, lambda t, o: _set(o, units=kv.KV_UNITS_MM) or _set(t, dpiX=0)),
    (kv.KV_ERR_BITMAP, lambda t, o: lambda: kv.KvCodeOneWriteBitmap(ctypes.byref(t), ctypes.byref(o), None)),
    (kv.KV_ERR_BITMAP, lambda t, o: lambda: kv.KvCodeOneWriteDIB(ctypes.byref(t), ctypes.byref(o), None)),
    (kv.KV_ERR_VERSION, lambda t, o: _set(o, version=1)),
    (kv.KV_ERR_FITX, lambda t, o: _set(o, left=150)),
    (kv.KV_ERR_FITY, lambda t, o: _set(o, top=150)),
    (kv.KV_ERR_TOOLONG, lambda t, o: _set(o, version=3, dataLength=0, data=ctypes.cast(
        ctypes.c_char_p(LONG_FOR_A), ctypes.c_void_p))),
    (kv.KV_ERR_APPEND, lambda t, o: _set(o, flags=kv.KV_APPEND, append=0x1100)),
    (kv.KV_ERR_MEMORY, lambda t, o: _set(t, bmBits=None)),
]


@pytest.mark.parametrize("status, change", RAW_CASES)
def test_every_status_through_the_raw_operations(status, change):
    assert raw_call(change) == status


def test_every_status_is_covered():
    names = set(kv.STATUS_NAMES)
    assert {status for status, _ in RAW_CASES} == names
