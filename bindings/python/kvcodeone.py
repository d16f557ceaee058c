"""kvcodeone: Code One symbols (versions A to H) from Python.

A pure-Python module over ctypes; it needs only the shared libraries:
libkvcodeone to write, libkvcodeone_read to read (loaded when first used).
It looks for each in this order:

1. the path in the environment variable ``KVCODEONE_LIBRARY``
   (``KVCODEONE_READ_LIBRARY`` for the reader);
2. beside this file (``libkvcodeone.so``, ``kvcodeone.dll``, ``libkvcodeone.dylib``;
   ``libkvcodeone_read.so`` ...);
3. where ``cmake --install`` put it, found from where it put this file;
4. on the system's library path, by its name ``libkvcodeone.so.2``
   (``libkvcodeone_read.so.2``).

    >>> import kvcodeone
    >>> symbol = kvcodeone.write(b"HELLO", module=20, dpi=300, bpp=24)
    >>> symbol.width, symbol.height, symbol.stride
    (132, 120, 396)
    >>> symbol.to_pil().save("hello.png")          # with Pillow installed
    >>> [found.message for found in kvcodeone.read(symbol)]
    [b'HELLO']

The library's own records and operations are here too, under their C
names (``Options``, ``Target``, ``KvCodeOneWrite`` ...), for hosts that
translate C code. Calls keep no state and may run on several threads at
once; ctypes releases the interpreter lock while the library paints.
"""

import ctypes
import ctypes.util
import operator
import os
import re
import sys

__all__ = [
    "KvCodeOneError", "Pixels", "write", "size", "library_version", "load_library",
    "Options", "Target", "STATUS_NAMES",
    "KvReadError", "Symbol", "read", "read_library_version", "load_read_library", "READ_STATUS_NAMES",
]

# ---- the constants of kvcodeone.h ----

KV_UNITS_PIXELS = 0
KV_UNITS_INCH100 = 1
KV_UNITS_MM = 2

KV_APPEND = 0x0002
KV_PROGRAM = 0x0004
KV_ALIGN_RIGHT = 0x0010
KV_ALIGN_HCENTER = 0x0020
KV_ALIGN_BOTTOM = 0x0040
KV_ALIGN_VCENTER = 0x0080
KV_BYTES_ONLY = 0x0100
KV_COLORS = 0x0200
KV_TRANSPARENT = 0x0400
KV_GS1 = 0x0800
KV_ECI = 0x1000

KV_VERSION_AUTO = 0

KV_OK = 0
KV_ERR_NOOPTIONS = 10
KV_ERR_NOTARGET = 20
KV_ERR_WIDTH = 21
KV_ERR_HEIGHT = 22
KV_ERR_STRIDE = 23
KV_ERR_NODATA = 24
KV_ERR_FORMAT = 25
KV_ERR_PLANES = 26
KV_ERR_RESOLUTION = 27
KV_ERR_BITMAP = 32
KV_ERR_VERSION = 41
KV_ERR_FITX = 44
KV_ERR_FITY = 45
KV_ERR_TOOLONG = 47
KV_ERR_APPEND = 53
KV_ERR_GS1 = 56
KV_ERR_ECI = 57
KV_ERR_MEMORY = 92

STATUS_NAMES = {
    value: name for name, value in globals().items()
    if name == "KV_OK" or name.startswith("KV_ERR_")
}

_STATUS_TEXT = {
    KV_OK: "success",
    KV_ERR_NOOPTIONS: "no options record",
    KV_ERR_NOTARGET: "no target record",
    KV_ERR_WIDTH: "the surface has no width (or a negative one)",
    KV_ERR_HEIGHT: "the surface has no rows (or a negative number)",
    KV_ERR_STRIDE: "the stride is 0 or narrower than a row",
    KV_ERR_NODATA: "no message, or a bad message length",
    KV_ERR_FORMAT: "bits per pixel not 1, 4, 8, 16, 24 or 32",
    KV_ERR_PLANES: "the surface does not have one plane",
    KV_ERR_RESOLUTION: "inches or millimetres without a resolution, or a negative one",
    KV_ERR_BITMAP: "the bitmap or DIB header is missing or unreadable",
    KV_ERR_VERSION: "version neither automatic nor 3 to 10 (A to H)",
    KV_ERR_FITX: "the symbol does not fit across the box",
    KV_ERR_FITY: "the symbol does not fit down the box",
    KV_ERR_TOOLONG: "the message is too long for the version",
    KV_ERR_APPEND: "structured-append position or total out of range",
    KV_ERR_GS1: "not a GS1 element string the library can write (empty, a misplaced GS, "
                "or with bytes-only or ECI)",
    KV_ERR_ECI: "a backslash in the ECI message followed by neither a backslash nor six digits",
    KV_ERR_MEMORY: "no pixel memory, it cannot be locked or allocated, or it is too small",
}


class KvCodeOneError(Exception):
    """A status other than KV_OK: ``status`` is the number, ``name`` its name in the header."""

    _names = STATUS_NAMES
    _texts = _STATUS_TEXT

    def __init__(self, operation, status):
        self.operation = operation
        self.status = status
        self.name = self._names.get(status, "status %d" % status)
        super().__init__("%s returned %s (%d): %s" % (
            operation, self.name, status, self._texts.get(status, "unknown status")))


# ---- the records ----

class Options(ctypes.Structure):
    """KvCodeOneOptions: 64 bytes with 4-byte pointers, the native layout with 8-byte ones."""
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("units", ctypes.c_int32),
        ("left", ctypes.c_int32),
        ("top", ctypes.c_int32),
        ("width", ctypes.c_int32),
        ("height", ctypes.c_int32),
        ("flags", ctypes.c_uint32),
        ("data", ctypes.c_void_p),
        ("dataHandle", ctypes.c_void_p),
        ("moduleSize", ctypes.c_int32),
        ("moduleHeight", ctypes.c_int32),
        ("dataLength", ctypes.c_int32),
        ("version", ctypes.c_int32),
        ("append", ctypes.c_uint32),
        ("foreColor", ctypes.c_uint32),
        ("backColor", ctypes.c_uint32),
    ]


class Target(ctypes.Structure):
    """KvCodeOneTarget: 48 bytes with 4-byte pointers, the native layout with 8-byte ones."""
    _fields_ = [
        ("bmType", ctypes.c_int32),
        ("bmWidth", ctypes.c_int32),
        ("bmHeight", ctypes.c_int32),
        ("bmWidthBytes", ctypes.c_int32),
        ("bmPlanes", ctypes.c_uint16),
        ("bmBitsPixel", ctypes.c_uint16),
        ("bmBits", ctypes.c_void_p),
        ("rowCount", ctypes.c_int32),
        ("dpiX", ctypes.c_int32),
        ("dpiY", ctypes.c_int32),
        ("recordSize", ctypes.c_uint32),
        ("bitsHandle", ctypes.c_void_p),
        ("bitOrder", ctypes.c_uint8),
        ("monoPolarity", ctypes.c_uint8),
        ("reserved", ctypes.c_uint8 * 2),
    ]


# ---- finding and declaring the library ----

def _library_names(base="kvcodeone"):
    if sys.platform == "win32":
        return [base + ".dll"]
    if sys.platform == "darwin":
        return ["lib%s.2.dylib" % base, "lib%s.dylib" % base]
    return ["lib%s.so.2" % base, "lib%s.so" % base]


# cmake --install writes here the installed libraries' paths relative to this
# file's folder, so that the installed tree works wherever it is moved.
_INSTALLED_LIBRARY = None
_INSTALLED_READ_LIBRARY = None


def _declare(lib):
    opts, tgt = ctypes.POINTER(Options), ctypes.POINTER(Target)
    signatures = {
        "KvCodeOneWriteGetVersion": (ctypes.c_uint32, []),
        "KvCodeOneWriteInit": (ctypes.c_int32, [opts, ctypes.c_uint32]),
        "KvCodeOneWrite": (ctypes.c_int32, [tgt, opts]),
        "KvCodeOneWriteBitmap": (ctypes.c_int32, [tgt, opts, ctypes.c_void_p]),
        "KvCodeOneWriteDIB": (ctypes.c_int32, [tgt, opts, ctypes.c_void_p]),
        "KvCodeOneWriteGetSize": (ctypes.c_int32, [tgt, opts]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def _load(path, variable, base, installed, declare):
    """A library from path, else where the module's docstring says."""
    # The 32-bit Windows DLLs use stdcall; everywhere else there is one convention.
    loader = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL
    if path is None:
        path = os.environ.get(variable) or None
    if path is not None:
        return declare(loader(path))
    here = os.path.dirname(os.path.abspath(__file__))
    candidates = [os.path.join(here, name) for name in _library_names(base)]
    if installed:
        candidates.append(os.path.normpath(os.path.join(here, installed)))
    for candidate in candidates:
        if os.path.exists(candidate):
            return declare(loader(candidate))
    tried = []
    for name in _library_names(base) + [ctypes.util.find_library(base)]:
        if not name:
            continue
        try:
            return declare(loader(name))
        except OSError as error:
            tried.append(str(error))
    raise OSError("kvcodeone: the shared library %s was not found (set %s to its path, or put it "
                  "beside kvcodeone.py): %s" % (_library_names(base)[0], variable, "; ".join(tried)))


def load_library(path=None):
    """Loads the writer's library: from path, or where the module's docstring says."""
    return _load(path, "KVCODEONE_LIBRARY", "kvcodeone", _INSTALLED_LIBRARY, _declare)


_lib = None


def _library():
    global _lib
    if _lib is None:
        _lib = load_library()
    return _lib


def __getattr__(name):
    # The raw operations under their C names: kvcodeone.KvCodeOneWrite(...),
    # kvcodeone.KvReadImage(...).
    if name.startswith("KvCodeOneWrite"):
        return getattr(_library(), name)
    if name in _READ_SIGNATURES:
        return getattr(_read_library(), name)
    raise AttributeError("module 'kvcodeone' has no attribute %r" % name)


def library_version():
    """The library's version as (major, minor)."""
    value = _library().KvCodeOneWriteGetVersion()
    return value >> 16, value & 0xFFFF


# ---- the Pythonic face ----

_FORMATS = (1, 4, 8, 16, 24, 32)
_UNITS = {"pixels": KV_UNITS_PIXELS, "px": KV_UNITS_PIXELS, "inch100": KV_UNITS_INCH100,
          "mm": KV_UNITS_MM}
_ALIGN = {"left": 0, "right": KV_ALIGN_RIGHT, "center": KV_ALIGN_HCENTER | KV_ALIGN_VCENTER,
          "hcenter": KV_ALIGN_HCENTER, "top": 0, "bottom": KV_ALIGN_BOTTOM,
          "vcenter": KV_ALIGN_VCENTER}


_INT32 = (-(1 << 31), (1 << 31) - 1)


def _integer(name, value, low=_INT32[0], high=_INT32[1]):
    """value as an int the C record can hold, or an error that names the argument."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError("%s must be an integer, not %s" % (name, type(value).__name__)) from None
    if not low <= number <= high:
        raise OverflowError("%s=%d is out of range: it must be from %d to %d" % (name, number, low, high))
    return number


def _version_number(version):
    if version is None:
        return KV_VERSION_AUTO
    if isinstance(version, str):
        letter = version.strip().upper()
        if len(letter) != 1 or not "A" <= letter <= "H":
            raise ValueError("Code One versions are A to H, not %r" % version)
        return 3 + ord(letter) - ord("A")
    return _integer("version", version)  # 3 to 10, or anything else for the library to refuse


def _message(data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    elif not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError("data must be bytes or str, not %s" % type(data).__name__)
    data = bytes(data)
    # An empty message is a zero byte with length 0, which the library reads as no bytes.
    return ctypes.create_string_buffer(data, max(len(data), 1)), len(data)


_HEX_COLOUR = re.compile(r"#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})")


def _color(name, value, bpp):
    """A colour as the library takes it for a surface of bpp bits per pixel: an
    integer is the library's own 0x00BBGGRR value as it stands; "#rrggbb" and
    (r, g, b) are made into the value that gives those bytes at bpp."""
    if isinstance(value, str):
        match = _HEX_COLOUR.fullmatch(value)
        if not match:
            raise ValueError("%s=%r is not a colour: give \"#rrggbb\", (r, g, b) or a 0xBBGGRR integer"
                             % (name, value))
        r, g, b = (int(part, 16) for part in match.groups())
    elif isinstance(value, (tuple, list)):
        if len(value) != 3:
            raise ValueError("%s=%r is not a colour: (r, g, b) has three parts" % (name, value))
        try:
            r, g, b = (_integer(name, part, 0, 255) for part in value)
        except OverflowError as error:
            raise ValueError(str(error)) from None
    else:
        try:
            return _integer(name, value, 0, 0xFFFFFFFF)
        except TypeError:
            raise TypeError("%s must be \"#rrggbb\", (r, g, b) or a 0xBBGGRR integer, not %s"
                            % (name, type(value).__name__)) from None
    if bpp == 16:
        # Stored as the value's low 16 bits: 5-6-5.
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
    if bpp == 32:
        # Stored unchanged: 0xAARRGGBB gives the bytes B, G, R and an opaque A.
        return 0xFF000000 | (r << 16) | (g << 8) | b
    return r | (g << 8) | (b << 16)


def _options(data, version, module, units, left, top, box_width, box_height, align, flags,
             append, program, bytes_only, transparent, fore, back, bpp, gs1=False, eci=False):
    buffer, length = _message(data)
    options = Options()
    status = _library().KvCodeOneWriteInit(ctypes.byref(options), ctypes.sizeof(options))
    if status != KV_OK:
        raise KvCodeOneError("KvCodeOneWriteInit", status)
    options.units = _UNITS[units] if isinstance(units, str) else _integer("units", units)
    options.left, options.top = _integer("left", left), _integer("top", top)
    options.width = _integer("box_width", box_width)
    options.height = _integer("box_height", box_height)
    options.flags = _integer("flags", flags, 0, 0xFFFFFFFF)
    for word in (align or "").replace(",", " ").split():
        options.flags |= _ALIGN[word]
    if program:
        options.flags |= KV_PROGRAM
    if bytes_only:
        options.flags |= KV_BYTES_ONLY
    if gs1:
        options.flags |= KV_GS1
    if eci:
        options.flags |= KV_ECI
    if transparent:
        options.flags |= KV_TRANSPARENT
    if append is not None:
        position, total = append
        position, total = _integer("append", position), _integer("append", total)
        if not (0 <= position <= 255 and 0 <= total <= 255):
            raise ValueError("append takes (position, total), each 0 to 255")
        options.flags |= KV_APPEND
        options.append = position | (total << 8)
    if fore is not None or back is not None:
        options.flags |= KV_COLORS
        options.foreColor = _color("fore", fore if fore is not None else (0, 0, 0), bpp)
        options.backColor = _color("back", back if back is not None else (255, 255, 255), bpp)
    elif bpp == 32:
        # Opaque black and white rather than the library's black with a zero top byte.
        options.flags |= KV_COLORS
        options.foreColor, options.backColor = _color("fore", (0, 0, 0), 32), _color("back", (255, 255, 255), 32)
    options.moduleSize = _integer("module", module)
    options.version = _version_number(version)
    options.data = ctypes.cast(buffer, ctypes.c_void_p)
    options.dataLength = length
    return options, buffer


def size(data, version=None, module=0, dpi=300, dpi_y=0, units="pixels", **settings):
    """The symbol's (width, height), quiet zone included, in units: "pixels", "inch100" or "mm".

    Takes the message and the same settings as write()."""
    options, keep = _options(data, version, module, units, 0, 0, 0, 0, None,
                             settings.pop("flags", 0), settings.pop("append", None),
                             settings.pop("program", False), settings.pop("bytes_only", False),
                             False, None, None, 0, settings.pop("gs1", False), settings.pop("eci", False))
    if settings:
        raise TypeError("size() got unexpected settings: " + ", ".join(sorted(settings)))
    target = Target(dpiX=_integer("dpi", dpi), dpiY=_integer("dpi_y", dpi_y), recordSize=ctypes.sizeof(Target))
    status = _library().KvCodeOneWriteGetSize(ctypes.byref(target), ctypes.byref(options))
    del keep
    if status != KV_OK:
        raise KvCodeOneError("KvCodeOneWriteGetSize", status)
    return options.width, options.height


class Pixels:
    """A painted surface: ``data`` (a bytearray of height rows, stride bytes apart, top row
    first), ``width``, ``height``, ``stride``, ``bpp`` and ``bit_order``.

    Pixel layouts: 1 and 4 bits per pixel leftmost in the high bits (``bit_order`` 0) or the
    low bits (1); 1-bit dark modules are 1 bits (``mono_polarity`` 0) or 0 bits; 4 and 8 bits
    are indices into the library's default 16- and 256-colour palettes (``palette()``); 16
    bits 5-6-5; 24 bits blue, green, red; 32 bits blue, green, red, alpha."""

    def __init__(self, data, width, height, stride, bpp, bit_order=0, mono_polarity=0):
        self.data = data
        self.width = width
        self.height = height
        self.stride = stride
        self.bpp = bpp
        self.bit_order = bit_order
        self.mono_polarity = mono_polarity

    def __repr__(self):
        return "<kvcodeone.Pixels %dx%d, %d bpp, stride %d>" % (
            self.width, self.height, self.bpp, self.stride)

    def pixel(self, x, y):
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

    def palette(self):
        """The (r, g, b) colours of the pixel values at 1, 4 and 8 bits per pixel."""
        if self.bpp == 1:
            dark, light = (0, 0, 0), (255, 255, 255)
            return [light, dark] if self.mono_polarity == 0 else [dark, light]
        if self.bpp == 4:
            return list(_PALETTE16)
        if self.bpp == 8:
            return [(_LEVELS8[i >> 5], _LEVELS8[(i >> 2) & 7], _LEVELS4[i & 3]) for i in range(256)]
        raise ValueError("no palette at %d bits per pixel" % self.bpp)

    def to_pil(self):
        """The pixels as a PIL.Image (needs Pillow): mode "1", "P", "RGB" or "RGBA"."""
        from PIL import Image
        size = (self.width, self.height)
        data = bytes(self.data)
        if self.bpp == 1:
            rawmode = ("1" if self.mono_polarity else "1;I") + (";R" if self.bit_order else "")
            return Image.frombuffer("1", size, data, "raw", rawmode, self.stride, 1)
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


_PALETTE16 = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)
_LEVELS8 = (0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xFF)
_LEVELS4 = (0x00, 0x40, 0x80, 0xFF)


def write(data, version=None, module=0, dpi=300, bpp=24, *, dpi_y=0, width=None, height=None,
          left=0, top=0, box_width=0, box_height=0, units="pixels", align=None, flags=0,
          append=None, program=False, bytes_only=False, fore=None, back=None,
          transparent=False, bit_order=0, mono_polarity=0, gs1=False, eci=False):
    """Paints the message (bytes, or str as UTF-8) and returns its Pixels.

    version: None (the smallest that holds the message), "A" to "H", or 3 to 10.
    module: module width in thousandths of an inch at dpi; modules are at least 5 pixels,
        so 0 (the default), a negative size or one below 5 pixels at dpi gives 5 pixels.
    bpp: 1, 4, 8, 16, 24 or 32 bits per pixel.
    width, height: the surface in pixels; by default exactly the symbol.
    left, top, box_width, box_height, units: the placement box on the surface (0: up to
        its edge), in "pixels", "inch100" or "mm"; align: words among "left", "right",
        "hcenter", "top", "bottom", "vcenter" and "center".
    append: (position, total) for structured append; program: the reader-programming
        marker; bytes_only: the whole message in Byte mode; gs1: the message is a GS1
        element string (b"\\x1d" between elements); eci: the message is in the ECI protocol
        form (\\dddddd designates an ECI, \\\\ is one backslash); flags: more KV_ flags.
    fore, back: "#rrggbb" strings or (r, g, b) tuples, or the library's 0x00BBGGRR
        integers as they stand; transparent: light areas left as they were (zero bytes).
    bit_order, mono_polarity: see Pixels.

    Raises KvCodeOneError (with .status and .name) when the library refuses; TypeError
    for an argument of the wrong kind, OverflowError for a number the library's records
    cannot hold and ValueError for other values it cannot take, each naming the argument."""
    if _integer("bpp", bpp) not in _FORMATS:
        raise ValueError("bpp must be one of 1, 4, 8, 16, 24, 32, not %r" % (bpp,))
    if width is None or height is None:
        w, h = size(data, version, module, dpi, dpi_y, "pixels", flags=flags, append=append,
                    program=program, bytes_only=bytes_only, gs1=gs1, eci=eci)
        width = w if width is None else width
        height = h if height is None else height
    width, height = _integer("width", width), _integer("height", height)
    if width < 0 or height < 0:
        raise ValueError("width and height must not be negative")
    stride = (width * bpp + 31) // 32 * 4
    if stride > _INT32[1]:
        raise OverflowError("width=%d at %d bits per pixel makes rows of %d bytes, more than %d"
                            % (width, bpp, stride, _INT32[1]))
    pixels = bytearray(stride * height)
    options, keep = _options(data, version, module, units, left, top, box_width, box_height,
                             align, flags, append, program, bytes_only, transparent, fore, back,
                             bpp, gs1, eci)
    # An empty surface still gets memory, one byte that is never painted: the library
    # refuses no width or no rows, but only after it has looked for the pixels.
    buffer = (ctypes.c_uint8 * len(pixels)).from_buffer(pixels) if pixels else (ctypes.c_uint8 * 1)()
    target = Target(bmWidth=width, bmHeight=height, bmWidthBytes=stride, bmPlanes=1,
                    bmBitsPixel=bpp, bmBits=ctypes.cast(buffer, ctypes.c_void_p),
                    dpiX=_integer("dpi", dpi), dpiY=_integer("dpi_y", dpi_y),
                    recordSize=ctypes.sizeof(Target), bitOrder=_integer("bit_order", bit_order, 0, 255),
                    monoPolarity=_integer("mono_polarity", mono_polarity, 0, 255))
    status = _library().KvCodeOneWrite(ctypes.byref(target), ctypes.byref(options))
    del buffer, keep
    if status != KV_OK:
        raise KvCodeOneError("KvCodeOneWrite", status)
    return Pixels(pixels, width, height, stride, bpp, bit_order, mono_polarity)


# ---- reading: the constants, records and operations of kvcodeone_read.h ----

KV_READ_GREY8 = 1
KV_READ_BGR24 = 2
KV_READ_RGB24 = 3
KV_READ_BGRA32 = 4
KV_READ_RGBA32 = 5

KV_READ_MAX_SIDE = 16384
KV_READ_MAX_PIXELS = 67108864
KV_READ_DEFAULT_SYMBOLS = 64

KV_READ_APPEND = 0x0002
KV_READ_PROGRAM = 0x0004
KV_READ_GS1 = 0x0800
KV_READ_ECI = 0x1000
KV_READ_MIRRORED = 0x10000

KV_READ_OK = 0
KV_READ_ERR_NOIMAGE = 10
KV_READ_ERR_NORESULTS = 11
KV_READ_ERR_RECORD = 12
KV_READ_ERR_WIDTH = 21
KV_READ_ERR_HEIGHT = 22
KV_READ_ERR_STRIDE = 23
KV_READ_ERR_NOPIXELS = 24
KV_READ_ERR_FORMAT = 25
KV_READ_ERR_MAXSYMBOLS = 26
KV_READ_ERR_TOOLARGE = 30
KV_READ_ERR_INDEX = 40
KV_READ_ERR_MEMORY = 92

READ_STATUS_NAMES = {
    value: name for name, value in globals().items()
    if name == "KV_READ_OK" or name.startswith("KV_READ_ERR_")
}

_READ_STATUS_TEXT = {
    KV_READ_OK: "success",
    KV_READ_ERR_NOIMAGE: "no image description",
    KV_READ_ERR_NORESULTS: "no place for the results, or no results handle",
    KV_READ_ERR_RECORD: "a record's size field is too small",
    KV_READ_ERR_WIDTH: "the image has no width (or a negative one)",
    KV_READ_ERR_HEIGHT: "the image has no rows (or a negative number)",
    KV_READ_ERR_STRIDE: "the stride is 0 or narrower than a row",
    KV_READ_ERR_NOPIXELS: "no pixels",
    KV_READ_ERR_FORMAT: "not one of the pixel formats",
    KV_READ_ERR_MAXSYMBOLS: "a negative number of symbols",
    KV_READ_ERR_TOOLARGE: "the image is larger than 16384 pixels a side or 64 megapixels",
    KV_READ_ERR_INDEX: "no symbol of that index",
    KV_READ_ERR_MEMORY: "the reader's memory could not be allocated",
}


class KvReadError(KvCodeOneError):
    """A status of the reader other than KV_READ_OK (a KvCodeOneError too)."""

    _names = READ_STATUS_NAMES
    _texts = _READ_STATUS_TEXT


class ReadImageDesc(ctypes.Structure):
    """KvReadImageDesc: 28 bytes with 4-byte pointers, 32 with 8-byte ones."""
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("format", ctypes.c_int32),
        ("width", ctypes.c_int32),
        ("height", ctypes.c_int32),
        ("stride", ctypes.c_int32),
        ("maxSymbols", ctypes.c_int32),
        ("pixels", ctypes.c_void_p),
    ]


class ReadEciSegment(ctypes.Structure):
    """KvReadEciSegment."""
    _fields_ = [("eci", ctypes.c_int32), ("begin", ctypes.c_int32)]


class ReadSymbol(ctypes.Structure):
    """KvReadSymbol: 112 bytes with 4-byte pointers, 120 with 8-byte ones."""
    _fields_ = [
        ("size", ctypes.c_uint32),
        ("version", ctypes.c_int32),
        ("flags", ctypes.c_uint32),
        ("append", ctypes.c_uint32),
        ("dataLength", ctypes.c_int32),
        ("corrected", ctypes.c_int32),
        ("erasures", ctypes.c_int32),
        ("eciCount", ctypes.c_int32),
        ("angle", ctypes.c_double),
        ("corners", ctypes.c_double * 8),
        ("data", ctypes.POINTER(ctypes.c_uint8)),
        ("eciSegments", ctypes.POINTER(ReadEciSegment)),
    ]


_READ_SIGNATURES = {
    "KvReadGetVersion": (ctypes.c_uint32, []),
    "KvReadImage": (ctypes.c_int32, [ctypes.POINTER(ReadImageDesc), ctypes.POINTER(ctypes.c_void_p)]),
    "KvReadCount": (ctypes.c_int32, [ctypes.c_void_p]),
    "KvReadSymbolAt": (ctypes.c_int32, [ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(ReadSymbol)]),
    "KvReadFree": (None, [ctypes.c_void_p]),
}


def _declare_read(lib):
    for name, (restype, argtypes) in _READ_SIGNATURES.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def load_read_library(path=None):
    """Loads the reader's library: from path, or where the module's docstring says."""
    return _load(path, "KVCODEONE_READ_LIBRARY", "kvcodeone_read", _INSTALLED_READ_LIBRARY, _declare_read)


_read_lib = None


def _read_library():
    global _read_lib
    if _read_lib is None:
        _read_lib = load_read_library()
    return _read_lib


# ---- reading: the Pythonic face ----

_READ_FORMATS = {"grey": (KV_READ_GREY8, 1), "gray": (KV_READ_GREY8, 1), "bgr": (KV_READ_BGR24, 3),
                 "rgb": (KV_READ_RGB24, 3), "bgra": (KV_READ_BGRA32, 4), "rgba": (KV_READ_RGBA32, 4)}


class Symbol:
    """A symbol read(): ``message`` (bytes), ``version`` (3 to 10, as write() takes it;
    ``version_name`` "A" to "H"), ``append`` ((position, total), or None), ``program`` and
    ``gs1`` (bool), ``eci`` (the message's ECI segments as (eci, bytes), eci None before the
    first designation; an empty list without ECI), ``angle`` (degrees clockwise from the
    image's x axis, of the symbol's top edge), ``mirrored`` (bool), ``corners`` (four (x, y)
    in pixels: top left, top right, bottom right, bottom left as the symbol stands upright),
    ``corrected`` and ``erasures`` (codewords the error correction mended, and of them those
    read as unsure)."""

    def __init__(self, record):
        length = record.dataLength
        self.message = ctypes.string_at(record.data, length) if length > 0 else b""
        self.version = record.version
        self.append = ((record.append & 0xFF, (record.append >> 8) & 0xFF)
                       if record.flags & KV_READ_APPEND else None)
        self.program = bool(record.flags & KV_READ_PROGRAM)
        self.gs1 = bool(record.flags & KV_READ_GS1)
        self.eci = []
        if record.eciCount > 0:
            begins = [(record.eciSegments[i].eci, record.eciSegments[i].begin) for i in range(record.eciCount)]
            ends = [begin for _, begin in begins[1:]] + [len(self.message)]
            self.eci = [(None if eci < 0 else eci, self.message[begin:end])
                        for (eci, begin), end in zip(begins, ends)]
        self.angle = record.angle
        self.mirrored = bool(record.flags & KV_READ_MIRRORED)
        self.corners = tuple((record.corners[2 * i], record.corners[2 * i + 1]) for i in range(4))
        self.corrected = record.corrected
        self.erasures = record.erasures

    @property
    def version_name(self):
        return chr(ord("A") + self.version - 3) if 3 <= self.version <= 10 else None

    def __repr__(self):
        return "<kvcodeone.Symbol version %s, %r>" % (self.version_name, self.message)


def _pil_pixels(image):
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
    return image.tobytes(), width, height, width * _READ_FORMATS[fmt][1], fmt


def _is_pil_image(value):
    return all(hasattr(value, name) for name in ("mode", "size", "tobytes", "convert", "info"))


def read(pixels, width=None, height=None, stride=None, format="grey", *, max_symbols=0):
    """Every symbol in an image, as a list of Symbol (empty when there is none).

    pixels: bytes-like (bytes, bytearray, memoryview, array, a contiguous NumPy array ...)
        holding height rows of width pixels, stride bytes apart (by default width times the
        pixel's bytes; negative when the rows lie bottom-up, the top row last); or a
        PIL.Image (any mode; width, height, stride and format then come from it); or the
        Pixels write() returns.
    format: "grey" (one byte, 0 black), "bgr", "rgb", "bgra" or "rgba", bytes in memory
        order; alpha is taken as the pixel shows over white.
    max_symbols: at most this many symbols; 0 for up to 64.

    Raises KvReadError (with .status and .name) when the library refuses the image;
    TypeError, OverflowError or ValueError for arguments it cannot take, each naming the
    argument (ValueError too when pixels holds fewer bytes than the image needs)."""
    described = (width, height, stride) != (None, None, None) or format != "grey"
    if isinstance(pixels, Pixels):
        if described:
            raise TypeError("read() takes no width, height, stride or format with Pixels")
        if pixels.bpp in (24, 32):
            pixels, width, height, stride, format = (pixels.data, pixels.width, pixels.height,
                                                     pixels.stride, "bgr" if pixels.bpp == 24 else "bgra")
        else:
            pixels = pixels.to_pil()  # palette and bit formats go through Pillow
    if _is_pil_image(pixels):
        if described:
            raise TypeError("read() takes no width, height, stride or format with a PIL image")
        pixels, width, height, stride, format = _pil_pixels(pixels)
    if width is None or height is None:
        raise TypeError("read() needs width and height with raw pixels")
    if format not in _READ_FORMATS:
        raise ValueError("format must be one of %s, not %r" % (", ".join(sorted(_READ_FORMATS)), format))
    code, size = _READ_FORMATS[format]
    width, height = _integer("width", width), _integer("height", height)
    stride = width * size if stride is None else stride
    stride = _integer("stride", stride)
    max_symbols = _integer("max_symbols", max_symbols)
    try:
        view = memoryview(pixels)
    except TypeError:
        raise TypeError("pixels must be bytes-like or a PIL image, not %s" % type(pixels).__name__) from None
    if not view.c_contiguous:
        raise ValueError("pixels must be contiguous in memory")
    view = view.cast("B") if view.ndim != 1 or view.format != "B" else view
    # The library reads the pixels where they are: bytes and writable buffers without a
    # copy, other read-only buffers copied.
    if isinstance(pixels, bytes):
        buffer = ctypes.c_char_p(pixels)
        address = ctypes.cast(buffer, ctypes.c_void_p).value
    else:
        if not len(view):
            buffer = (ctypes.c_uint8 * 1)()
        elif view.readonly:
            buffer = (ctypes.c_uint8 * len(view)).from_buffer_copy(view)
        else:
            buffer = (ctypes.c_uint8 * len(view)).from_buffer(view)
        address = ctypes.addressof(buffer)
    # The library refuses a bad width, height, stride or size before it reads a pixel; an
    # image it would read must lie within the buffer.
    row = width * size
    if (0 < width <= KV_READ_MAX_SIDE and 0 < height <= KV_READ_MAX_SIDE
            and width * height <= KV_READ_MAX_PIXELS and abs(stride) >= row):
        needed = (height - 1) * abs(stride) + row
        if needed > len(view):
            raise ValueError("pixels holds %d bytes; %d rows of %d pixels, %d bytes apart, need %d"
                             % (len(view), height, width, abs(stride), needed))
        if stride < 0:
            address += (height - 1) * -stride
    desc = ReadImageDesc(size=ctypes.sizeof(ReadImageDesc), format=code, width=width, height=height,
                         stride=stride, maxSymbols=max_symbols, pixels=address)
    lib = _read_library()
    results = ctypes.c_void_p()
    status = lib.KvReadImage(ctypes.byref(desc), ctypes.byref(results))
    del buffer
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


def read_library_version():
    """The reader library's version as (major, minor)."""
    value = _read_library().KvReadGetVersion()
    return value >> 16, value & 0xFFFF
