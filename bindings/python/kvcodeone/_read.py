"""read(): symbols in an image, from a numpy array, a PIL image, a file, the Pixels
write() returns, or raw bytes described by their width, height and format."""

import ctypes
import os
from typing import Any, List, Optional, Tuple

from . import _eci, _native, gs1 as _gs1
from ._native import (KV_READ_APPEND, KV_READ_BGR24, KV_READ_BGRA32, KV_READ_GREY8, KV_READ_GS1,
                      KV_READ_MAX_PIXELS, KV_READ_MAX_SIDE, KV_READ_MIRRORED, KV_READ_OK, KV_READ_PROGRAM,
                      KV_READ_RGB24, KV_READ_RGBA32, KvReadError, ReadImageDesc, ReadSymbol)
from ._pixels import Pixels
from ._write import integer

FORMATS = {"grey": (KV_READ_GREY8, 1), "gray": (KV_READ_GREY8, 1), "bgr": (KV_READ_BGR24, 3),
           "rgb": (KV_READ_RGB24, 3), "bgra": (KV_READ_BGRA32, 4), "rgba": (KV_READ_RGBA32, 4)}
# An array's channels: the format it is taken in, and those it may be said to be in.
_ARRAY_FORMATS = {1: ("grey", ("grey", "gray")), 3: ("rgb", ("rgb", "bgr")), 4: ("rgba", ("rgba", "bgra"))}

_KINDS = "a numpy array, a PIL image, a file path, Pixels, or bytes with width and height"


class Symbol:
    """A symbol read(): ``message`` (bytes), ``text`` (the message as text: GS1 data in its
    human form "(01)...", else each segment in its ECI's character set, Latin-1 without one),
    ``version`` (3 to 16, as write() takes it; ``version_name`` "A" to "H", "S-10" to "T-48"), ``append``
    ((position, total), or None), ``program`` and ``gs1`` (bool), ``eci`` (the message's ECI
    segments as (eci, bytes), eci None before the first designation; an empty list without
    ECI), ``angle`` (degrees clockwise from the image's x axis, of the symbol's top edge),
    ``mirrored`` (bool), ``corners`` (four (x, y) in pixels: top left, top right, bottom right,
    bottom left as the symbol stands upright), ``corrected`` and ``erasures`` (codewords the
    error correction mended, and of them those read as unsure)."""

    def __init__(self, record: ReadSymbol) -> None:
        length = record.dataLength
        self.message: bytes = ctypes.string_at(record.data, length) if length > 0 else b""
        self.version: int = record.version
        self.append: Optional[Tuple[int, int]] = (
            (record.append & 0xFF, (record.append >> 8) & 0xFF) if record.flags & KV_READ_APPEND else None)
        self.program = bool(record.flags & KV_READ_PROGRAM)
        self.gs1 = bool(record.flags & KV_READ_GS1)
        self.eci: List[Tuple[Optional[int], bytes]] = []
        if record.eciCount > 0:
            begins = [(record.eciSegments[i].eci, record.eciSegments[i].begin) for i in range(record.eciCount)]
            ends = [begin for _, begin in begins[1:]] + [len(self.message)]
            self.eci = [(None if eci < 0 else eci, self.message[begin:end])
                        for (eci, begin), end in zip(begins, ends)]
        self.angle: float = record.angle
        self.mirrored = bool(record.flags & KV_READ_MIRRORED)
        self.corners = tuple((record.corners[2 * i], record.corners[2 * i + 1]) for i in range(4))
        self.corrected: int = record.corrected
        self.erasures: int = record.erasures

    @property
    def version_name(self) -> Optional[str]:
        if 3 <= self.version <= 10:
            return chr(ord("A") + self.version - 3)
        if 11 <= self.version <= 16:
            return ("S-10", "S-20", "S-30", "T-16", "T-32", "T-48")[self.version - 11]
        return None

    @property
    def text(self) -> str:
        if self.gs1:
            try:
                return _gs1.human_form(self.message)
            except (ValueError, OSError):  # not splittable, or no GS1 library: the element string
                pass
        segments = self.eci or [(None, self.message)]
        return "".join(data.decode(_eci.codec(eci) or _eci.DEFAULT, errors="replace") for eci, data in segments)

    def __repr__(self) -> str:
        return "<kvcodeone.Symbol version %s, %r>" % (self.version_name, self.message)


def _is_pil_image(value: Any) -> bool:
    return all(hasattr(value, name) for name in ("mode", "size", "tobytes", "convert", "info"))


def _pil_pixels(image: Any) -> Tuple[bytes, int, int, int, str]:
    """A PIL image as (bytes, width, height, stride, format)."""
    mode = image.mode
    if mode == "1" or mode.startswith("I") or mode == "F":
        image, mode = image.convert("L"), "L"
    elif mode not in ("L", "RGB", "RGBA"):
        has_alpha = "A" in mode or "transparency" in image.info
        mode = "RGBA" if has_alpha else "RGB"
        image = image.convert(mode)
    fmt = {"L": "grey", "RGB": "rgb", "RGBA": "rgba"}[mode]
    width, height = image.size
    return image.tobytes(), width, height, width * FORMATS[fmt][1], fmt


def _open_file(path: Any) -> Tuple[bytes, int, int, int, str]:
    try:
        from PIL import Image
    except ImportError:
        raise ImportError("reading an image file needs Pillow (Debian: python3-pil; pip: pillow); or give "
                          "the pixels as a numpy array or bytes") from None
    with Image.open(os.fspath(path)) as image:
        image.load()
        return _pil_pixels(image)


def _array_pixels(array: Any, format: Optional[str]) -> Tuple[Any, int, int, int, str, Any]:
    """A numpy array as (address, width, height, stride, format, owner of the memory)."""
    interface = array.__array_interface__
    if interface.get("typestr") != "|u1":
        raise TypeError("a pixel array must be uint8, not %s: convert it first (for instance "
                        "(a * 255).astype(numpy.uint8) from floats of 0 to 1)" % getattr(array, "dtype", "?"))
    shape = tuple(interface["shape"])
    channels = 1 if len(shape) == 2 else shape[2] if len(shape) == 3 else 0
    if channels not in _ARRAY_FORMATS:
        raise ValueError("a pixel array is (height, width) grey, (height, width, 3) RGB or (height, width, 4) "
                         "RGBA, not of shape %s" % (shape,))
    default, allowed = _ARRAY_FORMATS[channels]
    if format is None:
        format = default
    elif format not in allowed:
        raise ValueError("format=%r does not fit an array of shape %s: it takes %s"
                         % (format, shape, " or ".join(repr(f) for f in allowed)))
    height, width = shape[0], shape[1]
    strides = interface.get("strides")
    # Rows may lie anywhere, even bottom-up; the pixels of a row must be packed.
    packed = strides is None or (strides[1] == channels and (channels == 1 or strides[2] == 1)
                                 and abs(strides[0]) >= width * channels)
    if not packed:
        import numpy
        array = numpy.ascontiguousarray(array)
        interface = array.__array_interface__
        strides = None
    stride = strides[0] if strides else width * channels
    address = interface["data"][0]
    return address, width, height, stride, format, array


def read(image: Any, width: Optional[int] = None, height: Optional[int] = None, stride: Optional[int] = None,
         format: Optional[str] = None, *, max_symbols: int = 0) -> List[Symbol]:
    """Every symbol in an image, as a list of Symbol (empty when there is none).

    image: a numpy array of uint8 ((height, width) grey, (height, width, 3) RGB or
        (height, width, 4) RGBA; any strides; format "bgr" or "bgra" for arrays in that
        order, as OpenCV gives them); a PIL image (any mode); a file path (read with Pillow);
        the Pixels write() returns; or bytes-like raw pixels (bytes, bytearray, memoryview,
        array ...) with width and height: height rows of width pixels, stride bytes apart
        (by default width times the pixel's bytes; negative when the rows lie bottom-up, the
        top row last), in format "grey" (the default), "bgr", "rgb", "bgra" or "rgba", bytes
        in memory order. Alpha is taken as the pixel shows over white.
    max_symbols: at most this many symbols; 0 for up to 64.

    Raises KvReadError (with .status and .name) when the library refuses the image;
    TypeError for an image of a kind it does not take, or width, height, stride or format
    given with a PIL image, a path or Pixels; ValueError when raw pixels do not hold exactly
    the image described, or an array's width, height, stride or format given otherwise than
    they are, and OverflowError for numbers the records cannot hold."""
    described = (width, height, stride) != (None, None, None)
    owner: Any = None
    address: Optional[int] = None
    if image is None:
        raise TypeError("read() takes %s, not None" % _KINDS)
    if isinstance(image, Pixels):
        if described or format is not None:
            raise TypeError("read() takes no width, height, stride or format with Pixels: they carry their own")
        if image.bpp in (24, 32):
            image, width, height, stride, format = (image.data, image.width, image.height, image.stride,
                                                    "bgr" if image.bpp == 24 else "bgra")
        else:
            data, channels = image._colour_form()
            image, width, height, format = data, image.width, image.height, {1: "grey", 3: "rgb"}[channels]
            stride = None
    elif isinstance(image, (str, os.PathLike)):
        if described or format is not None:
            raise TypeError("read() takes no width, height, stride or format with a file path")
        image, width, height, stride, format = _open_file(image)
    elif _is_pil_image(image):
        if described or format not in (None, "grey"):
            raise TypeError("read() takes no width, height, stride or format with a PIL image")
        image, width, height, stride, format = _pil_pixels(image)
    elif hasattr(image, "__array_interface__") and not isinstance(image, (bytes, bytearray, memoryview)):
        given = (width, height, stride)
        address, width, height, stride, format, owner = _array_pixels(image, format)
        # Sizes given with an array must be its own: they come from its shape and strides.
        for name, said, own in zip(("width", "height", "stride"), given, (width, height, stride)):
            if said is not None and said != own:
                raise ValueError("%s=%r does not fit the array, whose %s is %d" % (name, said, name, own))
    elif width is None or height is None:
        if isinstance(image, (bytes, bytearray, memoryview)) or hasattr(image, "__buffer__"):
            raise TypeError("read() needs width and height with raw pixels (or give %s)" % _KINDS)
        raise TypeError("read() takes %s, not %s" % (_KINDS, type(image).__name__))
    if format is None:
        format = "grey"
    if format not in FORMATS:
        raise ValueError("format must be one of %s, not %r" % (", ".join(sorted(FORMATS)), format))
    code, size = FORMATS[format]
    width, height = integer("width", width), integer("height", height)
    stride = integer("stride", width * size if stride is None else stride)
    max_symbols = integer("max_symbols", max_symbols)
    if address is None:
        address, owner = _raw_address(image, width, height, stride, size, max_symbols)
    desc = ReadImageDesc(size=ctypes.sizeof(ReadImageDesc), format=code, width=width, height=height,
                         stride=stride, maxSymbols=max_symbols, pixels=address)
    return _read(desc, owner)


def _raw_address(pixels: Any, width: int, height: int, stride: int, size: int,
                 max_symbols: int) -> Tuple[int, Any]:
    """The address of the top row of raw pixels, and what keeps that memory alive."""
    try:
        view = memoryview(pixels)
    except TypeError:
        raise TypeError("read() takes %s, not %s" % (_KINDS, type(pixels).__name__)) from None
    if not view.c_contiguous:
        raise ValueError("raw pixels must be contiguous in memory")
    view = view.cast("B") if view.ndim != 1 or view.format != "B" else view
    # The library reads the pixels where they are: bytes and writable buffers without a
    # copy, other read-only buffers copied.
    owner: Any
    if isinstance(pixels, bytes):
        owner = ctypes.c_char_p(pixels)
        address = ctypes.cast(owner, ctypes.c_void_p).value or 0
    else:
        if not len(view):
            owner = (ctypes.c_uint8 * 1)()
        elif view.readonly:
            owner = (ctypes.c_uint8 * len(view)).from_buffer_copy(view)
        else:
            owner = (ctypes.c_uint8 * len(view)).from_buffer(view)
        address = ctypes.addressof(owner)
    # The library refuses a bad width, height, stride or count before it reads a pixel; an
    # image it would read must be the whole buffer, its last row padded or not, so that a
    # buffer of another format or size is not read as this one.
    row = width * size
    if (0 < width <= KV_READ_MAX_SIDE and 0 < height <= KV_READ_MAX_SIDE and max_symbols >= 0
            and width * height <= KV_READ_MAX_PIXELS and abs(stride) >= row):
        whole, unpadded = height * abs(stride), (height - 1) * abs(stride) + row
        if len(view) not in (whole, unpadded):
            raise ValueError("raw pixels of %d bytes are not %d rows of %d pixels in %d-byte pixels, %d bytes "
                             "apart, which take %d bytes%s" % (
                                 len(view), height, width, size, abs(stride), whole,
                                 "" if whole == unpadded else " (%d without the last row's padding)" % unpadded))
        if stride < 0:
            address += (height - 1) * -stride
    return address, owner


def _read(desc: ReadImageDesc, owner: Any) -> List[Symbol]:
    lib = _native.library("read")
    results = ctypes.c_void_p()
    status = lib.KvReadImage(ctypes.byref(desc), ctypes.byref(results))
    del owner
    if status != KV_READ_OK:
        raise KvReadError("KvReadImage", status)
    try:
        found = []
        for index in range(lib.KvReadCount(results)):
            record = ReadSymbol(size=ctypes.sizeof(ReadSymbol))
            status = lib.KvReadSymbolAt(results, index, ctypes.byref(record))
            if status != KV_READ_OK:
                raise KvReadError("KvReadSymbolAt", status)
            found.append(Symbol(record))
        return found
    finally:
        lib.KvReadFree(results)
