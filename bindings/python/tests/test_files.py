"""Files and the conveniences users take for granted: Pixels.save() as PNG, BMP or SVG,
svg(), read() of a path and a message for what it cannot read, __version__."""

import os
import re
import subprocess

import pytest

import kvcodeone as kv

MESSAGE = "Files 0123456789"


def test_version_is_the_librarys():
    version = kv.__version__
    assert re.fullmatch(r"\d+\.\d+\.\d+", version)
    assert tuple(int(part) for part in version.split(".")[:2]) == kv.library_version()
    expected = os.environ.get("KVCODEONE_PROJECT_VERSION")
    if expected:
        assert version == expected


@pytest.mark.parametrize("bpp", [1, 4, 8, 16, 24, 32])
@pytest.mark.parametrize("extension", ["png", "bmp", "PNG"])
def test_saved_files_read_back(tmp_path, bpp, extension):
    Image = pytest.importorskip("PIL.Image")
    pixels = kv.write(MESSAGE, bpp=bpp, bit_order=bpp == 1, fore="#1f3a93", back="#fafafa")
    path = tmp_path / ("symbol." + extension)
    pixels.save(path)
    # The path as read() takes it, and the file as Pillow sees it: the same image.
    assert [s.message for s in kv.read(path)] == [MESSAGE.encode()]
    assert [s.message for s in kv.read(str(path))] == [MESSAGE.encode()]
    with Image.open(path) as image:
        assert image.size == (pixels.width, pixels.height)
        assert image.format == extension.upper()
        rgb = image.convert("RGB")
        assert rgb.getpixel((0, 0)) == pixels.to_pil().convert("RGB").getpixel((0, 0))
        dpi = image.info.get("dpi")
        assert dpi and abs(dpi[0] - 300) < 1, dpi


def test_save_to_a_file_object_and_the_refusals(tmp_path):
    pixels = kv.write(MESSAGE)
    with open(tmp_path / "by-object", "wb") as f:
        pixels.save(f, format="png")
    assert (tmp_path / "by-object").read_bytes() == pixels.png()
    with pytest.raises(ValueError, match="format"):
        pixels.save(tmp_path / "symbol.gif")
    with pytest.raises(ValueError, match="format"):
        pixels.save(tmp_path / "symbol")
    with open(tmp_path / "x", "wb") as f, pytest.raises(ValueError, match="needs format"):
        pixels.save(f)


def svg_dark_pixels(svg, width, height):
    """The pixels the dark path of the SVG covers, as a set of (x, y)."""
    paths = re.findall(r'<path fill="(#[0-9a-f]{6})" d="([^"]*)"/>', svg)
    fore, d = paths[-1]
    covered = set()
    for x, y, w, h in re.findall(r"M(\d+) (\d+)h(\d+)v(\d+)h-\d+z", d):
        x, y, w, h = int(x), int(y), int(w), int(h)
        covered.update((i, j) for i in range(x, x + w) for j in range(y, y + h))
    return fore, covered


@pytest.mark.parametrize("settings", [
    dict(bpp=24, fore="#1f3a93", back="#fafafa"),
    dict(bpp=8),
    # On a canvas: what the library left unpainted (zero bytes, black) is not in the path.
    dict(bpp=24, fore="#aa0000", width=300, height=260, align="center"),
    dict(bpp=32, transparent=True, dpi=600),
])
def test_svg_is_exactly_the_painted_modules(settings):
    pixels = kv.write(MESSAGE, **settings)
    svg = pixels.svg()
    assert svg.startswith("<?xml") and svg.rstrip().endswith("</svg>")
    dpi = settings.get("dpi", 300)
    assert 'width="%gmm"' % round(pixels.width * 25.4 / dpi, 3) in svg
    fore, covered = svg_dark_pixels(svg, pixels.width, pixels.height)
    assert fore == settings.get("fore", "#000000")
    # Every pixel painted in the fore colour is in the path, and no other.
    dark = pixels.pixel(*next(iter(sorted(covered))))
    painted_dark = {(x, y) for y in range(pixels.height) for x in range(pixels.width)
                    if pixels.pixel(x, y) == dark}
    assert covered == painted_dark
    assert ("<path fill=\"%s\"" % settings.get("back", "#ffffff") in svg) != bool(settings.get("transparent"))


def test_saved_svg_is_the_svg(tmp_path):
    pixels = kv.write(MESSAGE, scale=6)
    pixels.save(tmp_path / "symbol.svg")
    assert (tmp_path / "symbol.svg").read_text(encoding="utf-8") == pixels.svg()
    with pytest.raises(ValueError, match="write"):
        kv.Pixels(bytearray(4), 1, 1, 4, 24).svg()


def test_read_of_a_path_the_command_wrote(tmp_path):
    command = os.environ.get("KVCODEONE_COMMAND")
    if not command or not os.path.exists(command):
        pytest.skip("the command is not built")
    pytest.importorskip("PIL.Image")
    for name in ("c.png", "c.bmp"):
        subprocess.run([command, "write", "--eci", "26", MESSAGE + " é", str(tmp_path / name)], check=True,
                       timeout=60)
        found = kv.read(tmp_path / name)
        assert [(s.eci, s.text) for s in found] == [([(26, (MESSAGE + " é").encode())], MESSAGE + " é")]


@pytest.mark.parametrize("image, error, words", [
    (None, TypeError, ["numpy array", "PIL image", "path", "not None"]),
    (12, TypeError, ["not int"]),
    (b"\0" * 100, TypeError, ["needs width and height"]),
    (object(), TypeError, ["not object"]),
])
def test_what_read_cannot_read_says_so(image, error, words):
    with pytest.raises(error) as caught:
        kv.read(image)
    for word in words:
        assert word in str(caught.value)


def test_a_missing_file_is_a_missing_file(tmp_path):
    pytest.importorskip("PIL.Image")
    with pytest.raises(FileNotFoundError):
        kv.read(str(tmp_path / "x.png"))
    with pytest.raises(TypeError, match="file path"):
        kv.read(str(tmp_path / "x.png"), 10, 10)
