"""The ctypes records and constants are those of kvcodeone.h, as the C compiler lays them out."""

import ctypes

import pytest

import kvcodeone
from conftest import Helper, header_constants, header_fields

NARROW = ctypes.sizeof(ctypes.c_void_p) == 4


@pytest.mark.parametrize("record, cls, narrow, wide", [
    (Helper.OPTIONS, kvcodeone.Options, 64, 80),
    (Helper.TARGET, kvcodeone.Target, 48, 64),
])
def test_record_size_follows_pointer_width(helper, record, cls, narrow, wide):
    assert ctypes.sizeof(cls) == (narrow if NARROW else wide)
    assert ctypes.sizeof(cls) == helper.record_size(record)


@pytest.mark.parametrize("record, cls, name", [
    (Helper.OPTIONS, kvcodeone.Options, "KvCodeOneOptions"),
    (Helper.TARGET, kvcodeone.Target, "KvCodeOneTarget"),
])
def test_fields_match_the_header(helper, header_text, record, cls, name):
    c_fields = helper.fields(record)
    # The helper's table must list the header's fields, so that it cannot fall behind.
    assert [f[0] for f in c_fields] == header_fields(header_text, name)
    assert [f[0] for f in cls._fields_] == [f[0] for f in c_fields]
    for (field, offset, size, kind), (_, ctype) in zip(c_fields, cls._fields_):
        assert getattr(cls, field).offset == offset, field
        assert getattr(cls, field).size == size, field
        if kind == "p":
            assert ctype is ctypes.c_void_p, field
        elif kind in "us":
            assert issubclass(ctype, ctypes._SimpleCData), field
            assert (ctype(-1).value < 0) == (kind == "s"), field + " signedness"


def test_every_constant_of_the_header(header_text):
    header = header_constants(header_text)
    assert len(header) >= 30
    # The reader's KV_READ_ constants follow kvcodeone_read.h (test_read.py).
    mine = {name: value for name, value in vars(kvcodeone).items()
            if name.startswith("KV_") and not name.startswith("KV_READ_")}
    assert mine == header
    statuses = {v: k for k, v in header.items() if k == "KV_OK" or k.startswith("KV_ERR_")}
    assert kvcodeone.STATUS_NAMES == statuses


def test_version_and_init():
    assert kvcodeone.library_version() == (2, 24)
    assert kvcodeone.KvCodeOneWriteGetVersion() == 0x00020018
    options = kvcodeone.Options(units=7, left=7, top=7, width=7, version=9)
    assert kvcodeone.KvCodeOneWriteInit(ctypes.byref(options), 16) == kvcodeone.KV_OK
    assert (options.size, options.units, options.left, options.top, options.width) == (16, 0, 0, 0, 7)
    assert kvcodeone.KvCodeOneWriteInit(ctypes.byref(options), 1000) == kvcodeone.KV_OK
    assert options.size == ctypes.sizeof(kvcodeone.Options)
    assert (options.version, options.foreColor, options.backColor) == (0, 0, 0xFFFFFFFF)
    assert kvcodeone.KvCodeOneWriteInit(None, 64) == kvcodeone.KV_ERR_NOOPTIONS
