"""Symbols painted by kvcodeone.write read back to their exact messages."""

import random

import pytest

import kvcodeone

FORMATS = [1, 4, 8, 16, 24, 32]

_rng = random.Random(1234)
MESSAGES = {
    "every byte": bytes(range(256)),
    "zero bytes": b"\0\0\0A\0",
    "empty": b"",
    "random binary": bytes(_rng.randrange(256) for _ in range(300)),
    "high bytes": bytes(range(128, 256)) * 2,
    "digits": b"1234567890" * 12,
    "c40": b"CODE ONE IN C40 MODE 2024",
    "text": b"code one in text mode",
    "edi": b"EDI*DATA>1234\r" * 3,
    "mixed": b"Invoice 2024-0042: 17 x A4 <paper>, \xe9t\xe9\n",
}


def expect_round_trip(helper, message, **settings):
    pixels = kvcodeone.write(message, **settings)
    status, read, info = helper.read_pixels(pixels)
    assert status == 0, "reader status %d for %r" % (status, pixels)
    assert read == message
    return pixels, info


@pytest.mark.parametrize("name", sorted(MESSAGES))
def test_binary_messages(helper, name):
    expect_round_trip(helper, MESSAGES[name], bpp=8)


@pytest.mark.parametrize("bpp", FORMATS)
@pytest.mark.parametrize("bit_order, mono_polarity", [(0, 0), (1, 1)])
def test_every_format(helper, bpp, bit_order, mono_polarity):
    message = MESSAGES["mixed"]
    pixels, info = expect_round_trip(helper, message, bpp=bpp, module=20, dpi=300,
                                     bit_order=bit_order, mono_polarity=mono_polarity)
    assert pixels.bpp == bpp
    assert pixels.stride == (pixels.width * bpp + 31) // 32 * 4
    assert len(pixels.data) == pixels.stride * pixels.height
    assert info.moduleSize == 6
    assert (pixels.width, pixels.height) == kvcodeone.size(message, module=20, dpi=300)


@pytest.mark.parametrize("bpp, colors", [
    (1, {0, 1}), (4, {0, 15}), (8, {0, 255}), (16, {0x0000, 0xFFFF}),
    (24, {0x000000, 0xFFFFFF}), (32, {0xFF000000, 0xFFFFFFFF}),
])
def test_default_pixel_values(bpp, colors):
    pixels = kvcodeone.write(b"HELLO", bpp=bpp)
    seen = {pixels.pixel(x, y) for y in range(pixels.height) for x in range(0, pixels.width, 3)}
    assert seen == colors
    light = pixels.pixel(0, 0)
    assert pixels.palette()[light] == (255, 255, 255) if bpp <= 8 else True


@pytest.mark.parametrize("version", list("ABCDEFGH"))
def test_every_version(helper, version):
    pixels, info = expect_round_trip(helper, b"Version " + version.encode(), version=version)
    assert info.version == 3 + "ABCDEFGH".index(version)
    assert kvcodeone.size(b"x", version=version) == (pixels.width, pixels.height)


@pytest.mark.parametrize("version, message", [
    ("S-10", b"999999"), ("S-20", b"123456789012"), ("S-30", b"0"),
    ("T-16", b"ABCDEFGHIJKLM"), ("T-32", b"Version T-32"), ("T-48", bytes(range(200, 236))),
])
def test_small_versions(version, message):
    pixels = kvcodeone.write(message, version=version)
    symbols = kvcodeone.read(pixels)
    assert [s.message for s in symbols] == [message]
    assert symbols[0].version_name == version
    assert symbols[0].version == kvcodeone.KV_VERSION_S10 + ("S-10", "S-20", "S-30", "T-16", "T-32",
                                                             "T-48").index(version)
    assert kvcodeone.size(message, version=version) == (pixels.width, pixels.height)


def test_text_and_header_options(helper):
    pixels = kvcodeone.write("Grüße", append=(2, 3), program=True, bytes_only=True)
    status, read, info = helper.read_pixels(pixels)
    assert status == 0 and read == "Grüße".encode("utf-8")
    assert (info.append, info.appendPosition, info.appendTotal, info.program) == (1, 2, 3, 1)


def test_placement_on_a_larger_surface(helper):
    w, h = kvcodeone.size(b"HELLO")
    pixels = kvcodeone.write(b"HELLO", width=400, height=300, left=20, top=10, box_width=300,
                             box_height=250, align="center")
    status, read, info = helper.read_pixels(pixels)
    assert status == 0 and read == b"HELLO"
    assert (info.left, info.top) == (20 + (300 - w) // 2, 10 + (250 - h) // 2)
    pixels = kvcodeone.write(b"HELLO", width=400, height=300, align="right bottom")
    assert helper.read_pixels(pixels)[2].left == 400 - w
    assert helper.read_pixels(pixels)[2].top == 300 - h


def test_colours_and_transparency(helper):
    pixels = kvcodeone.write(b"HELLO", bpp=24, fore=(0x11, 0x22, 0x33), back=(0xAA, 0xBB, 0xCC))
    assert bytes(pixels.data[:3]) == b"\xcc\xbb\xaa"  # blue, green, red
    assert {pixels.pixel(x, 60) for x in range(pixels.width)} == {0x112233, 0xAABBCC}
    assert helper.read_pixels(pixels)[1] == b"HELLO"
    # The library's own colour values pass as they stand.
    assert kvcodeone.write(b"HELLO", bpp=24, back=0x00CCBBAA).pixel(0, 0) == 0xAABBCC
    # Transparent: light areas keep the surface's zero bytes.
    pixels = kvcodeone.write(b"HELLO", bpp=32, transparent=True)
    assert {pixels.pixel(x, 60) for x in range(pixels.width)} == {0, 0xFF000000}


def test_size_units():
    assert kvcodeone.size(b"A") == (110, 100)
    assert kvcodeone.size(b"A", units="inch100") == (37, 33)
    assert kvcodeone.size(b"A", units="mm") == (9, 8)
    assert kvcodeone.size(b"A", version="C", module=20) == (216, 192)
    # A fixed version is measured without encoding the message.
    assert kvcodeone.size(b"x" * 100, version="A") == (110, 100)


@pytest.mark.parametrize("message, settings, read", [
    (b"0109501101530003" b"10ABC123\x1d21XYZ", {"gs1_raw": True}, b"0109501101530003" b"10ABC123\x1d21XYZ"),
    (b"\\000026caf\xc3\xa9 \\\\", {"eci_escapes": True}, "café \\".encode("utf-8")),
    (b"\\000003ABC", {"eci_escapes": True, "bytes_only": True}, b"ABC"),
])
def test_gs1_and_eci(helper, message, settings, read):
    pixels = kvcodeone.write(message, **settings)
    status, got, _ = helper.read_pixels(pixels)
    assert status == 0
    assert got == read
    assert kvcodeone.size(message, **settings) == (pixels.width, pixels.height)
    # The library's own refusal of the two together; write() refuses them before it.
    with pytest.raises(kvcodeone.KvCodeOneError) as caught:
        kvcodeone.write(message, flags=kvcodeone.KV_GS1 | kvcodeone.KV_ECI)
    assert caught.value.status == kvcodeone.KV_ERR_GS1
    with pytest.raises(ValueError, match="gs1_raw and eci_escapes cannot go together"):
        kvcodeone.write(message, gs1_raw=True, eci_escapes=True)


def test_smallest_takes_the_fewest_codewords(helper):
    # The look-ahead keeps this message in ASCII and C40 for version B; the
    # shortest encoding fits it in A. Both read back as the message.
    message = b"Kg Kg QTY 12"
    assert kvcodeone.size(message) == (130, 130)
    assert kvcodeone.size(message, smallest=True) == (110, 100)
    assert kvcodeone.size(message, flags=kvcodeone.KV_SMALLEST) == (110, 100)
    for smallest, version in ((False, 4), (True, 3)):
        status, read, info = helper.read_pixels(kvcodeone.write(message, smallest=smallest))
        assert status == 0 and read == message and info.version == version
