"""Pixels.to_pil: the painted pixels as a Pillow image, in every format."""

import pytest

import kvcodeone

Image = pytest.importorskip("PIL.Image")

MESSAGE = b"Pillow 0123456789"


@pytest.mark.parametrize("bpp, mode", [(1, "1"), (4, "P"), (8, "P"), (16, "RGB"), (24, "RGB"), (32, "RGBA")])
@pytest.mark.parametrize("bit_order, mono_polarity", [(0, 0), (1, 1)])
def test_to_pil_every_format(helper, bpp, mode, bit_order, mono_polarity):
    pixels = kvcodeone.write(MESSAGE, bpp=bpp, bit_order=bit_order, mono_polarity=mono_polarity)
    image = pixels.to_pil()
    assert image.mode == mode
    assert image.size == (pixels.width, pixels.height)
    rgb = image.convert("RGB")
    # Light areas white, dark ones black, pixel for pixel as painted.
    light = pixels.pixel(0, 0)
    for y in range(0, pixels.height, 3):
        for x in range(0, pixels.width, 3):
            expected = (255, 255, 255) if pixels.pixel(x, y) == light else (0, 0, 0)
            assert rgb.getpixel((x, y)) == expected, (x, y)
    # And the image reads back: its RGB bytes as a 24-bit surface (B, G, R: the same grey levels).
    status, read, _ = helper.read(rgb.tobytes(), pixels.width, pixels.height, pixels.width * 3, 24)
    assert status == 0 and read == MESSAGE


def test_to_pil_colours():
    fore, back = (200, 30, 40), (250, 240, 230)
    assert kvcodeone.write(MESSAGE, bpp=24, fore=fore, back=back).to_pil().getcolors() is not None
    for bpp in (24, 32):
        image = kvcodeone.write(MESSAGE, bpp=bpp, fore=fore, back=back).to_pil().convert("RGBA")
        colours = {colour for _, colour in image.getcolors()}
        assert colours == {fore + (255,), back + (255,)}
    # 16 bits: 5-6-5, so colours come back to within the lost low bits.
    image = kvcodeone.write(MESSAGE, bpp=16, fore=fore, back=back).to_pil()
    colours = sorted(colour for _, colour in image.getcolors())
    assert len(colours) == 2
    for got, wanted in zip(colours, sorted([fore, back])):
        assert all(abs(g - w) < 8 for g, w in zip(got, wanted)), (got, wanted)
    # Transparent at 32 bits: a clear background.
    image = kvcodeone.write(MESSAGE, bpp=32, transparent=True).to_pil()
    assert image.getpixel((0, 0))[3] == 0
    assert {a for _, (r, g, b, a) in image.getcolors()} == {0, 255}


def test_to_pil_saves_a_png_that_reads_back(helper, tmp_path):
    path = tmp_path / "symbol.png"
    kvcodeone.write(MESSAGE, bpp=8, module=20).to_pil().save(path)
    with Image.open(path) as image:
        rgb = image.convert("RGB")
        status, read, info = helper.read(rgb.tobytes(), rgb.width, rgb.height, rgb.width * 3, 24)
    assert status == 0 and read == MESSAGE
    assert info.moduleSize == 6
