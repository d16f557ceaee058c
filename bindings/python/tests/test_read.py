"""kvcodeone.read: symbols painted by kvcodeone.write read back through libkvcodeone_read,
from raw pixels in every format, from Pixels and from PIL images; the fields found; the
refusals; and where the module finds the library."""

import array
import ctypes
import os
import re
import shutil
import subprocess
import sys

import pytest

import kvcodeone as kv
from conftest import header_constants, header_fields

MESSAGE = b"Read back 0123456789"
MODULE = 5  # pixels per module at the default module size


def bgr_pixels(message=MESSAGE, **settings):
    pixels = kv.write(message, bpp=24, **settings)
    rows = [bytes(pixels.data[y * pixels.stride:y * pixels.stride + pixels.width * 3])
            for y in range(pixels.height)]
    return pixels, rows


def convert(rows, fmt, alpha=255):
    """Tight rows of B, G, R bytes in another format."""
    out = []
    for row in rows:
        b, g, r = row[0::3], row[1::3], row[2::3]
        if fmt == "grey":
            out.append(bytes((299 * rr + 587 * gg + 114 * bb + 500) // 1000 for rr, gg, bb in zip(r, g, b)))
            continue
        channels = {"bgr": (b, g, r), "rgb": (r, g, b), "bgra": (b, g, r, bytes([alpha]) * len(b)),
                    "rgba": (r, g, b, bytes([alpha]) * len(b))}[fmt]
        out.append(bytes(value for pixel in zip(*channels) for value in pixel))
    return out


@pytest.mark.parametrize("fmt", ["grey", "bgr", "rgb", "bgra", "rgba"])
@pytest.mark.parametrize("bottom_up, pad", [(False, 0), (False, 3), (True, 1)])
def test_every_format(fmt, bottom_up, pad):
    pixels, rows = bgr_pixels()
    rows = [row + b"\x77" * pad for row in convert(rows, fmt)]
    stride = len(rows[0])
    data = b"".join(reversed(rows) if bottom_up else rows)
    found = kv.read(bytearray(data), pixels.width, pixels.height, -stride if bottom_up else stride, fmt)
    assert [symbol.message for symbol in found] == [MESSAGE]
    # bytes, read-only buffers and arrays of wider items too.
    for kind in (bytes, lambda d: memoryview(bytes(d)), lambda d: array.array("B", d)):
        found = kv.read(kind(data), pixels.width, pixels.height, -stride if bottom_up else stride, fmt)
        assert [symbol.message for symbol in found] == [MESSAGE]


def test_default_stride_and_pixels_from_write():
    pixels, rows = bgr_pixels()
    grey = b"".join(convert(rows, "grey"))
    assert [s.message for s in kv.read(grey, pixels.width, pixels.height)] == [MESSAGE]
    # Pixels as write() returns them, at the depths the reader takes as they are.
    for bpp in (24, 32):
        assert [s.message for s in kv.read(kv.write(MESSAGE, bpp=bpp))] == [MESSAGE]


def test_clear_light_areas_show_white():
    # The writer's transparent 32-bit surface: light areas left as zero bytes, clear black.
    pixels = kv.write(MESSAGE, bpp=32, transparent=True)
    assert pixels.pixel(0, 0) == 0
    assert [s.message for s in kv.read(pixels)] == [MESSAGE]


def test_pil_images():
    Image = pytest.importorskip("PIL.Image")
    ImageOps = pytest.importorskip("PIL.ImageOps")
    image = kv.write(MESSAGE, bpp=24).to_pil()
    for mode in ("RGB", "RGBA", "L", "1", "P", "LA", "I", "CMYK"):
        converted = image.convert(mode)
        assert [s.message for s in kv.read(converted)] == [MESSAGE], mode
    # Every depth write() paints, through its PIL form.
    for bpp in (1, 4, 8, 16):
        assert [s.message for s in kv.read(kv.write(MESSAGE, bpp=bpp))] == [MESSAGE], bpp
    mirrored = kv.read(ImageOps.mirror(image))
    assert [s.message for s in mirrored] == [MESSAGE]
    assert mirrored[0].mirrored
    assert not kv.read(image)[0].mirrored
    assert kv.read(Image.new("L", (120, 90), 255)) == []


@pytest.mark.parametrize("settings, expected", [
    ({}, dict(version=3, append=None, program=False, gs1=False, eci=[])),
    ({"version": "D"}, dict(version=6)),
    ({"append": (2, 5)}, dict(append=(2, 5))),
    ({"program": True}, dict(program=True)),
])
def test_fields(settings, expected):
    found = kv.read(kv.write(b"FIELDS", **settings))
    assert len(found) == 1
    symbol = found[0]
    assert symbol.message == b"FIELDS"
    for name, value in expected.items():
        assert getattr(symbol, name) == value, name
    assert symbol.version_name == "ABCDEFGH"[symbol.version - 3]
    assert (symbol.corrected, symbol.erasures) == (0, 0)
    assert "FIELDS" in repr(symbol)


def test_gs1_and_eci():
    gs1 = kv.read(kv.write(b"10ABC123\x1d21XYZ", gs1_raw=True))[0]
    assert gs1.gs1 and gs1.message == b"10ABC123\x1d21XYZ" and gs1.eci == []
    eci = kv.read(kv.write(b"ABC\\000026X\\\\", eci_escapes=True))[0]
    assert not eci.gs1
    assert eci.message == b"ABCX\\"
    assert eci.eci == [(None, b"ABC"), (26, b"X\\")]


def test_corners_and_angle():
    margin = 13
    symbol = kv.write(b"CORNERS", bpp=24)
    pixels = kv.write(b"CORNERS", bpp=24, width=symbol.width + 2 * margin, height=symbol.height + margin,
                      left=margin, top=margin)
    found = kv.read(pixels)
    assert len(found) == 1
    quiet = 2 * MODULE
    left, top = margin + quiet, margin + quiet
    right, bottom = margin + symbol.width - quiet, margin + symbol.height - quiet
    expected = [(left, top), (right, top), (right, bottom), (left, bottom)]
    for (x, y), (ex, ey) in zip(found[0].corners, expected):
        assert abs(x - ex) <= MODULE / 2 and abs(y - ey) <= MODULE / 2, (found[0].corners, expected)
    assert min(found[0].angle, 360 - found[0].angle) < 3


def test_max_symbols():
    one, two = kv.write(b"LEFT", bpp=24), kv.write(b"RIGHT", bpp=24)
    width, height = one.width + two.width, max(one.height, two.height)
    rows = []
    for y in range(height):
        left = bytes(one.data[y * one.stride:y * one.stride + one.width * 3]) if y < one.height else b"\xff" * one.width * 3
        right = bytes(two.data[y * two.stride:y * two.stride + two.width * 3]) if y < two.height else b"\xff" * two.width * 3
        rows.append(left + right)
    data = b"".join(rows)
    assert len(kv.read(data, width, height, format="bgr", max_symbols=1)) == 1
    found = {s.message for s in kv.read(data, width, height, format="bgr")}
    assert found and found <= {b"LEFT", b"RIGHT"}


def test_no_symbol_is_an_empty_list():
    assert kv.read(bytes([255]) * 100 * 80, 100, 80) == []
    assert kv.read(bytes(range(256)) * 40, 128, 80) == []


@pytest.mark.parametrize("arguments, status", [
    (dict(width=0, height=10), kv.KV_READ_ERR_WIDTH),
    (dict(width=10, height=-1), kv.KV_READ_ERR_HEIGHT),
    (dict(width=10, height=10, stride=9), kv.KV_READ_ERR_STRIDE),
    (dict(width=10, height=10, stride=-29, format="rgb"), kv.KV_READ_ERR_STRIDE),
    (dict(width=10, height=10, stride=0), kv.KV_READ_ERR_STRIDE),
    (dict(width=16385, height=1), kv.KV_READ_ERR_TOOLARGE),
    (dict(width=8193, height=8193), kv.KV_READ_ERR_TOOLARGE),
    (dict(width=10, height=10, max_symbols=-1), kv.KV_READ_ERR_MAXSYMBOLS),
])
def test_statuses_raise(arguments, status):
    with pytest.raises(kv.KvReadError) as caught:
        kv.read(bytes(400), **arguments)
    assert caught.value.status == status
    assert caught.value.name == kv.READ_STATUS_NAMES[status]
    assert str(caught.value).startswith("KvReadImage returned %s (%d): " % (caught.value.name, status))
    assert isinstance(caught.value, kv.KvCodeOneError)


@pytest.mark.parametrize("call, error", [
    (lambda: kv.read(bytes(100), 10, 10, format="cmyk"), ValueError),
    (lambda: kv.read(bytes(99), 10, 10), ValueError),          # a byte short
    (lambda: kv.read(bytes(299), 10, 10, format="rgb"), ValueError),
    (lambda: kv.read(bytes(100), 10, 10, stride=-11), ValueError),
    (lambda: kv.read(bytes(100)), TypeError),                  # no width and height
    (lambda: kv.read("pixels", 2, 3), TypeError),
    (lambda: kv.read(bytes(100), 10.0, 10), TypeError),
    (lambda: kv.read(bytes(100), 1 << 40, 10), OverflowError),
    (lambda: kv.read(bytes(100), 10, 10, stride=1 << 31), OverflowError),
    (lambda: kv.read(kv.write(b"HI"), 10, 10), TypeError),     # Pixels carry their own size
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


def read_header_text():
    path = os.environ.get("KVCODEONE_HEADER")
    if not path:
        pytest.fail("KVCODEONE_HEADER is not set: run these tests through ctest")
    with open(os.path.join(os.path.dirname(path), "kvcodeone_read.h"), encoding="utf-8") as f:
        return f.read()


def test_the_module_follows_the_header():
    text = read_header_text()
    constants = header_constants(text)
    assert constants, "the header defines KV_READ_ constants"
    for name, value in constants.items():
        assert getattr(kv, name) == value, name
    names = {name for name in dir(kv) if name.startswith("KV_READ_")}
    assert names == set(constants)
    for record, struct in (("KvReadImageDesc", kv.ReadImageDesc), ("KvReadSymbol", kv.ReadSymbol),
                           ("KvReadEciSegment", kv.ReadEciSegment)):
        assert [field for field, _ in struct._fields_] == header_fields(text, record), record
    pointer = ctypes.sizeof(ctypes.c_void_p)
    assert ctypes.sizeof(kv.ReadImageDesc) == 24 + pointer
    assert ctypes.sizeof(kv.ReadSymbol) == 104 + 2 * pointer
    assert kv.read_library_version() == kv.library_version()
    # The raw operations under their C names.
    assert kv.KvReadCount(None) == 0


PROBE = ("import kvcodeone; print(kvcodeone.read_library_version()); "
         "print(len(kvcodeone.read(bytes([255]) * 100, 10, 10)))")
LIBRARY = os.environ.get("KVCODEONE_READ_LIBRARY", "")


def probe(directory, env_changes):
    env = {k: v for k, v in os.environ.items() if k not in ("KVCODEONE_READ_LIBRARY", "LD_LIBRARY_PATH")}
    env.update(env_changes)
    env["PYTHONPATH"] = str(directory)
    return subprocess.run([sys.executable, "-c", PROBE], env=env, cwd=str(directory),
                          capture_output=True, text=True, timeout=60)


@pytest.fixture
def module_dir(tmp_path):
    shutil.copytree(os.path.dirname(kv.__file__), tmp_path / "kvcodeone",
                    ignore=shutil.ignore_patterns("__pycache__"))
    return tmp_path


def test_loading_by_environment_variable(module_dir):
    result = probe(module_dir, {"KVCODEONE_READ_LIBRARY": LIBRARY})
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["(2,", "24)", "0"]


def test_loading_beside_the_module(module_dir):
    shutil.copy(LIBRARY, module_dir / "kvcodeone" / "libkvcodeone_read.so")
    result = probe(module_dir, {})
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["(2,", "24)", "0"]


def test_loading_on_the_system_path(module_dir, tmp_path_factory):
    libdir = tmp_path_factory.mktemp("lib")
    shutil.copy(LIBRARY, libdir / "libkvcodeone_read.so.2")
    result = probe(module_dir, {"LD_LIBRARY_PATH": str(libdir)})
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["(2,", "24)", "0"]


def test_loading_not_found_says_how_to_fix_it(module_dir):
    result = probe(module_dir, {})
    if result.returncode == 0:
        pytest.skip("a libkvcodeone_read is installed on this system")
    assert "KVCODEONE_READ_LIBRARY" in result.stderr
    assert re.search(r"libkvcodeone_read\S* was not found", result.stderr)


def test_readme_example():
    path = os.environ.get("KVCODEONE_README")
    if not path:
        pytest.fail("KVCODEONE_README is not set: run these tests through ctest")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("### The reader's interface"):]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    printed = []
    scope = {"print": lambda *values: printed.append(" ".join(map(str, values)))}
    exec(compile(code, "README.md", "exec"), scope)
    expected = [comment.strip() for comment in re.findall(r"^\s*print\(.*\)\s*#\s*(.*)$", code, re.M)]
    assert printed == expected
