"""Pixels: a painted surface, and its forms for other code: the array interface (grey,
RGB or RGBA bytes, for numpy), PIL, and PNG, BMP and SVG files."""

import os
import struct
import zlib
from typing import Any, BinaryIO, Callable, Dict, List, Optional, Tuple, Union

RGB = Tuple[int, int, int]

_PALETTE16: Tuple[RGB, ...] = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)
_LEVELS8 = (0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xFF)
_LEVELS4 = (0x00, 0x40, 0x80, 0xFF)

# Byte tables: the bits of a byte reversed; a byte's eight pixels as 0 and 255 bytes.
_REVERSED = bytes(int("{:08b}".format(b)[::-1], 2) for b in range(256))
_SPREAD = [bytes(255 if b & (0x80 >> i) else 0 for i in range(8)) for b in range(256)]

# The maps of a surface, each width x height bytes: 1 where a dark module is, and 1
# where the library painted (dark or light).
Repaint = Callable[[], Tuple[bytes, bytes]]
_ONES = [bytes(1 if b & (0x80 >> i) else 0 for i in range(8)) for b in range(256)]


def bit_mask(data: bytes, width: int, height: int, stride: int) -> bytes:
    """A 1-bit surface (leftmost pixel in the high bit) as a byte a pixel: 1 for a set bit."""
    used = (width + 7) // 8
    return b"".join(b"".join(_ONES[b] for b in data[y * stride:y * stride + used])[:width]
                    for y in range(height))


class Pixels:
    """A painted surface: ``data`` (a bytearray of height rows, stride bytes apart, top row
    first), ``width``, ``height``, ``stride``, ``bpp``, ``bit_order`` and ``mono_polarity``.

    Pixel layouts: 1 and 4 bits per pixel leftmost in the high bits (``bit_order`` 0) or the
    low bits (1); 1-bit dark modules are 1 bits (``mono_polarity`` 0) or 0 bits; 4 and 8 bits
    are indices into the library's default 16- and 256-colour palettes (``palette()``); 16
    bits 5-6-5; 24 bits blue, green, red; 32 bits blue, green, red, alpha.

    ``numpy.asarray(pixels)`` gives the pixels as colours: ``(height, width)`` grey (0 dark,
    255 light) at 1 bit per pixel, ``(height, width, 3)`` RGB at 4 to 24 bits and
    ``(height, width, 4)`` RGBA at 32, all ``uint8``; ``to_pil()``, ``save(path)`` and
    ``svg()`` give the other forms. Areas of the surface outside the symbol are left as
    write() found them (zero bytes)."""

    def __init__(self, data: bytearray, width: int, height: int, stride: int, bpp: int,
                 bit_order: int = 0, mono_polarity: int = 0, *, dpi: int = 0,
                 colors: Optional[Tuple[RGB, RGB]] = None, transparent: bool = False,
                 repaint: Optional[Repaint] = None) -> None:
        self.data = data
        self.width = width
        self.height = height
        self.stride = stride
        self.bpp = bpp
        self.bit_order = bit_order
        self.mono_polarity = mono_polarity
        self.dpi = dpi
        self._colors = colors or ((0, 0, 0), (255, 255, 255))
        self._transparent = transparent
        self._repaint = repaint

    def __repr__(self) -> str:
        return "<kvcodeone.Pixels %dx%d, %d bpp, stride %d>" % (
            self.width, self.height, self.bpp, self.stride)

    def pixel(self, x: int, y: int) -> int:
        """The pixel value at (x, y)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        row = y * self.stride
        if self.bpp in (1, 4):
            per_byte = 8 // self.bpp
            byte = self.data[row + x // per_byte]
            slot = x % per_byte if self.bit_order else per_byte - 1 - x % per_byte
            return (byte >> (slot * self.bpp)) & ((1 << self.bpp) - 1)
        size = self.bpp // 8
        return int.from_bytes(self.data[row + x * size:row + x * size + size], "little")

    def palette(self) -> List[RGB]:
        """The (r, g, b) colours of the pixel values at 1, 4 and 8 bits per pixel."""
        if self.bpp == 1:
            dark, light = (0, 0, 0), (255, 255, 255)
            return [light, dark] if self.mono_polarity == 0 else [dark, light]
        if self.bpp == 4:
            return list(_PALETTE16)
        if self.bpp == 8:
            return [(_LEVELS8[i >> 5], _LEVELS8[(i >> 2) & 7], _LEVELS4[i & 3]) for i in range(256)]
        raise ValueError("no palette at %d bits per pixel" % self.bpp)

    # ---- the colour form: grey, RGB or RGBA bytes, a pixel after another ----

    def _rows(self) -> bytes:
        """The rows without their padding, top row first."""
        used = (self.width * self.bpp + 7) // 8
        data = bytes(self.data)
        if used == self.stride:
            return data[:used * self.height]
        return b"".join(data[y * self.stride:y * self.stride + used] for y in range(self.height))

    def _colour_form(self) -> Tuple[bytes, int]:
        """(bytes, channels): the pixels as grey (1), RGB (3) or RGBA (4) bytes."""
        w, h, rows = self.width, self.height, self._rows()
        if self.bpp == 1:
            if self.bit_order:
                rows = rows.translate(_REVERSED)
            used = (w + 7) // 8
            spread = b"".join(b"".join(_SPREAD[b] for b in rows[y * used:(y + 1) * used])[:w] for y in range(h))
            # Set bits are dark at polarity 0.
            return (spread.translate(bytes(255 - i for i in range(256))) if self.mono_polarity == 0
                    else spread), 1
        if self.bpp in (4, 8):
            if self.bpp == 4:
                high = rows.translate(bytes(b >> 4 for b in range(256)))
                low = rows.translate(bytes(b & 15 for b in range(256)))
                if self.bit_order:
                    high, low = low, high
                used = (w + 1) // 2
                indices = bytearray(2 * used * h)
                indices[0::2], indices[1::2] = high, low
                indices = b"".join(indices[y * 2 * used:y * 2 * used + w] for y in range(h))
            else:
                indices = rows
            palette = self.palette() + [(0, 0, 0)] * (256 - len(self.palette()))
            out = bytearray(3 * w * h)
            for channel in range(3):
                out[channel::3] = bytes(indices).translate(bytes(rgb[channel] for rgb in palette))
            return bytes(out), 3
        if self.bpp == 16:
            values = memoryview(rows).cast("B")
            out = bytearray(3 * w * h)
            for i in range(w * h):
                v = values[2 * i] | values[2 * i + 1] << 8
                # Scaled as Pillow scales them, so that both forms agree.
                out[3 * i:3 * i + 3] = bytes(((v >> 11) * 255 // 31, ((v >> 5) & 63) * 255 // 63, (v & 31) * 255 // 31))
            return bytes(out), 3
        size = self.bpp // 8
        out = bytearray(len(rows))
        out[0::size], out[1::size], out[2::size] = rows[2::size], rows[1::size], rows[0::size]
        if size == 4:
            out[3::4] = rows[3::4]
        return bytes(out), size

    @property
    def __array_interface__(self) -> Dict[str, Any]:
        data, channels = self._colour_form()
        shape = (self.height, self.width) if channels == 1 else (self.height, self.width, channels)
        return {"version": 3, "shape": shape, "typestr": "|u1", "data": data}

    def to_pil(self) -> Any:
        """The pixels as a PIL.Image (needs Pillow): mode "1", "P", "RGB" or "RGBA"."""
        from PIL import Image
        size = (self.width, self.height)
        data = bytes(self.data)
        if self.bpp == 1:
            # Pillow has no raw mode for inverted bits in the low-first order: reverse them here.
            if self.bit_order:
                data = data.translate(_REVERSED)
            return Image.frombuffer("1", size, data, "raw", "1" if self.mono_polarity else "1;I", self.stride, 1)
        if self.bpp in (4, 8):
            if self.bpp == 4 and self.bit_order:
                data = bytes(((b & 0x0F) << 4) | (b >> 4) for b in data)
            image = Image.frombuffer("P", size, data, "raw", "P;4" if self.bpp == 4 else "P",
                                     self.stride, 1)
            image.putpalette([c for rgb in self.palette() for c in rgb])
            return image
        if self.bpp == 16:
            return Image.frombuffer("RGB", size, data, "raw", "BGR;16", self.stride, 1)
        if self.bpp == 24:
            return Image.frombuffer("RGB", size, data, "raw", "BGR", self.stride, 1)
        return Image.frombuffer("RGBA", size, data, "raw", "BGRA", self.stride, 1)

    # ---- files ----

    def png(self) -> bytes:
        """The pixels as a PNG file: 8-bit grey, RGB or RGBA, with the resolution."""
        data, channels = self._colour_form()
        row = self.width * channels
        raw = b"".join(b"\x00" + data[y * row:(y + 1) * row] for y in range(self.height))
        colour_type = {1: 0, 3: 2, 4: 6}[channels]
        chunks = [(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, colour_type, 0, 0, 0))]
        if self.dpi > 0:
            per_metre = round(self.dpi / 0.0254)
            chunks.append((b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1)))
        chunks += [(b"IDAT", zlib.compress(raw, 9)), (b"IEND", b"")]
        return b"\x89PNG\r\n\x1a\n" + b"".join(
            struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
            for kind, body in chunks)

    def bmp(self) -> bytes:
        """The pixels as a BMP file, at their own depth (16 bits as 5-6-5 bit fields)."""
        data = bytes(self.data[:self.stride * self.height])
        if self.bpp == 1 and self.bit_order:
            data = data.translate(_REVERSED)
        elif self.bpp == 4 and self.bit_order:
            data = data.translate(bytes(((b & 15) << 4) | (b >> 4) for b in range(256)))
        rows = b"".join(data[y * self.stride:(y + 1) * self.stride] for y in reversed(range(self.height)))
        table = b""
        if self.bpp <= 8:
            table = b"".join(bytes((b, g, r, 0)) for r, g, b in self.palette())
        elif self.bpp == 16:
            table = struct.pack("<III", 0xF800, 0x07E0, 0x001F)  # BI_BITFIELDS masks
        per_metre = round(self.dpi / 0.0254) if self.dpi > 0 else 0
        offset = 14 + 40 + len(table)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, self.bpp,
                           3 if self.bpp == 16 else 0, len(rows), per_metre, per_metre,
                           len(table) // 4 if self.bpp <= 8 else 0, 0)
        return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + table + rows

    def svg(self) -> str:
        """The symbol as SVG: its dark modules as one path in the fore colour over the light
        area in the back colour (none when transparent), one SVG unit a pixel, sized in
        millimetres at the resolution it was painted for. Drawn from the library's own paint
        of the same call at 1 bit per pixel, so it is exactly what was painted."""
        if self._repaint is None:
            raise ValueError("svg() needs Pixels that kvcodeone.write() returned")
        dark, painted = self._repaint()
        w, h = self.width, self.height
        fore, back = ("#%02x%02x%02x" % rgb for rgb in self._colors)
        size = ('width="%gmm" height="%gmm" ' % (round(w * 25.4 / self.dpi, 3), round(h * 25.4 / self.dpi, 3))
                if self.dpi > 0 else 'width="%d" height="%d" ' % (w, h))
        parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" %s'
                 'viewBox="0 0 %d %d" shape-rendering="crispEdges">\n' % (size, w, h)]
        if not self._transparent:
            spans = [(x0, y, x1 - x0, 1) for y in range(h) for x0, x1 in _runs(painted, y * w, w)]
            parts.append('<path fill="%s" d="%s"/>\n' % (back, _path(_merge(spans))))
        spans = [(x0, y, x1 - x0, 1) for y in range(h) for x0, x1 in _runs(dark, y * w, w)]
        parts.append('<path fill="%s" d="%s"/>\n</svg>\n' % (fore, _path(_merge(spans))))
        return "".join(parts)

    def save(self, target: Union[str, "os.PathLike[str]", BinaryIO], format: Optional[str] = None) -> None:
        """Writes the pixels to a file: PNG, BMP or SVG, chosen by format ("png", "bmp",
        "svg") or else by the path's extension. target is a path or a binary file."""
        if format is None:
            if not isinstance(target, (str, os.PathLike)):
                raise ValueError("save() to a file object needs format: png, bmp or svg")
            format = os.path.splitext(os.fspath(target))[1].lstrip(".")
        kind = str(format).lower()
        writers = {"png": self.png, "bmp": self.bmp, "svg": lambda: self.svg().encode("utf-8")}
        if kind not in writers:
            raise ValueError("format must be png, bmp or svg (or a path ending so), not %r" % (format,))
        body = writers[kind]()
        if isinstance(target, (str, os.PathLike)):
            with open(target, "wb") as f:
                f.write(body)
        else:
            target.write(body)


def _runs(mask: bytes, start: int, width: int) -> List[Tuple[int, int]]:
    """The [x0, x1) runs of set bytes in one row of a mask."""
    runs, x = [], 0
    row = bytes(mask[start:start + width])
    while True:
        x0 = row.find(1, x)
        if x0 < 0:
            return runs
        x1 = row.find(0, x0)
        x1 = width if x1 < 0 else x1
        runs.append((x0, x1))
        x = x1


def _merge(spans: List[Tuple[int, int, int, int]]) -> List[Tuple[int, int, int, int]]:
    """Rectangles (x, y, w, h): a run that the row below repeats grows down into it."""
    open_: Dict[Tuple[int, int], List[int]] = {}
    done: List[Tuple[int, int, int, int]] = []
    for x, y, w, _ in spans:
        rect = open_.get((x, w))
        if rect is not None and rect[1] + rect[3] == y:
            rect[3] += 1
            continue
        if rect is not None:
            done.append(tuple(rect))  # type: ignore[arg-type]
        open_[(x, w)] = [x, y, w, 1]
    done.extend(tuple(rect) for rect in open_.values())  # type: ignore[misc]
    return sorted(done, key=lambda r: (r[1], r[0]))


def _path(rects: List[Tuple[int, int, int, int]]) -> str:
    return "".join("M%d %dh%dv%dh-%dz" % (x, y, w, h, w) for x, y, w, h in rects)
