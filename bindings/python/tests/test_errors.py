"""Statuses as KvCodeOneError carrying the status, and the wrapper's own argument checks."""

import ctypes

import pytest

import kvcodeone as kv

LONG_FOR_A = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ"


@pytest.mark.parametrize("call, status", [
    (lambda: kv.write(b"HELLO", version=2), kv.KV_ERR_VERSION),
    (lambda: kv.write(b"HELLO", version=17), kv.KV_ERR_VERSION),
    (lambda: kv.write(b"HELLO", version="S-10"), kv.KV_ERR_S_DATA),
    (lambda: kv.write(b"0123", version="S-10"), kv.KV_ERR_S_DATA),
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
        "KvCodeOneWrite returned KV_ERR_VERSION (41): version neither automatic nor 3 to 10 (A to H) nor 11 to 16 (S-10 to T-48)"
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
    (lambda: kv.write(b"HELLO", align="sideways"), ValueError),
    # Resolutions below 1 are refused before the library, in pixels too.
    (lambda: kv.size(b"HELLO", units="mm", dpi=0), ValueError),
    (lambda: kv.write(b"HELLO", units="inch100", dpi=0), ValueError),
    (lambda: kv.size(b"HELLO", colour=1), TypeError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("call, error, named", [
    # Numbers the records cannot hold are refused, not wrapped or dropped.
    (lambda: kv.write(b"HELLO", module=2**32 + 20), OverflowError, "module"),
    (lambda: kv.write(b"HELLO", module=2**40), OverflowError, "module"),
    (lambda: kv.size(b"HELLO", module=-2**31 - 1), OverflowError, "module"),
    (lambda: kv.write(b"HELLO", dpi=2**31), OverflowError, "dpi"),
    (lambda: kv.size(b"HELLO", dpi_y=2**33), OverflowError, "dpi_y"),
    (lambda: kv.write(b"HELLO", width=300, height=300, left=2**31), OverflowError, "left"),
    (lambda: kv.write(b"HELLO", width=300, height=300, box_height=-2**32), OverflowError, "box_height"),
    (lambda: kv.write(b"HELLO", version=2**32 + 3), OverflowError, "version"),
    (lambda: kv.write(b"HELLO", flags=-1), OverflowError, "flags"),
    (lambda: kv.write(b"HELLO", flags=2**32), OverflowError, "flags"),
    (lambda: kv.write(b"HELLO", width=2**31, height=1), OverflowError, "width"),
    (lambda: kv.write(b"HELLO", width=2**29, height=1, bpp=32), OverflowError, "width"),
    (lambda: kv.write(b"HELLO", bit_order=256), OverflowError, "bit_order"),
    (lambda: kv.write(b"HELLO", fore=2**32), OverflowError, "fore"),
    (lambda: kv.write(b"HELLO", back=-1), OverflowError, "back"),
    # Numbers of the wrong kind.
    (lambda: kv.write(b"HELLO", module=20.5), TypeError, "module"),
    (lambda: kv.write(b"HELLO", dpi="300"), TypeError, "dpi"),
    (lambda: kv.write(b"HELLO", version=3.0), TypeError, "version"),
    (lambda: kv.write(b"HELLO", append=(1.5, 2)), TypeError, "append"),
    # Colours are "#rrggbb", (r, g, b) or 0xBBGGRR, and nothing else.
    (lambda: kv.write(b"HELLO", fore="red"), ValueError, "fore"),
    (lambda: kv.write(b"HELLO", back="#12345"), ValueError, "back"),
    (lambda: kv.write(b"HELLO", back="#1234567"), ValueError, "back"),
    (lambda: kv.write(b"HELLO", fore=(0, 0, 256)), ValueError, "fore"),
    (lambda: kv.write(b"HELLO", fore=(0, 0)), ValueError, "fore"),
    (lambda: kv.write(b"HELLO", fore=1.0), TypeError, "fore"),
    (lambda: kv.write(b"HELLO", back=None, fore=object()), TypeError, "fore"),
])
def test_arguments_the_records_cannot_take(call, error, named):
    with pytest.raises(error) as caught:
        call()
    assert named in str(caught.value)


def test_colour_forms_agree():
    # The same colour given three ways paints the same pixels, at every depth
    # where colours are stored as they are.
    for bpp in (16, 24, 32):
        forms = [kv.write(b"HELLO", bpp=bpp, fore=fore, back=(250, 240, 230)).data
                 for fore in ("#102030", "#102030".upper(), (0x10, 0x20, 0x30))]
        assert forms[0] == forms[1] == forms[2]
    as_integer = kv.write(b"HELLO", fore=0x302010, back=0xE6F0FA).data
    assert as_integer == kv.write(b"HELLO", fore="#102030", back="#faf0e6").data


def test_values_the_library_accepts_keep_its_meaning():
    # A negative module size is the 5-pixel minimum, as 0 is.
    assert kv.size(b"HELLO", module=-20) == kv.size(b"HELLO", module=0)
    # A resolution the library refuses in inches, through the records (write() refuses
    # any resolution below 1 itself).
    assert raw_call(lambda t, o: _set(o, units=kv.KV_UNITS_MM) or _set(t, dpiY=-1)) == kv.KV_ERR_RESOLUTION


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
    (kv.KV_ERR_GS1, lambda t, o: _set(o, flags=kv.KV_GS1 | kv.KV_ECI)),
    (kv.KV_ERR_ECI, lambda t, o: _set(o, flags=kv.KV_ECI, dataLength=2, data=ctypes.cast(
        ctypes.c_char_p(b"A\\"), ctypes.c_void_p))),
    (kv.KV_ERR_S_DATA, lambda t, o: _set(o, version=kv.KV_VERSION_S30)),
    (kv.KV_ERR_MEMORY, lambda t, o: _set(t, bmBits=None)),
]


@pytest.mark.parametrize("status, change", RAW_CASES)
def test_every_status_through_the_raw_operations(status, change):
    assert raw_call(change) == status


def test_every_status_is_covered():
    names = set(kv.STATUS_NAMES)
    assert {status for status, _ in RAW_CASES} == names
