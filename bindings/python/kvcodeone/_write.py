"""write() and size(): the arguments in the command's words (and the module's older ones),
checked before the library is called, then the library's records."""

import ctypes
import operator
import re
import warnings
from typing import Any, Optional, Sequence, Tuple, Union

from . import _eci, _native, gs1 as _gs1
from ._native import (KV_ALIGN_BOTTOM, KV_ALIGN_HCENTER, KV_ALIGN_RIGHT, KV_ALIGN_VCENTER, KV_APPEND,
                      KV_BYTES_ONLY, KV_COLORS, KV_ECI, KV_GS1, KV_PROGRAM, KV_SMALLEST, KV_TRANSPARENT,
                      KV_UNITS_INCH100, KV_UNITS_MM, KV_UNITS_PIXELS, KV_VERSION_AUTO, Options, Target, check)
from ._pixels import RGB, Pixels, bit_mask

Message = Union[bytes, bytearray, memoryview, str]
Colour = Union[str, Tuple[int, int, int], int, None]

_INT32 = (-(1 << 31), (1 << 31) - 1)
FORMATS = (1, 4, 8, 16, 24, 32)
# The command's words first; "pixels" and "inch100" are the module's older ones.
UNITS = {"px": KV_UNITS_PIXELS, "in100": KV_UNITS_INCH100, "mm": KV_UNITS_MM,
         "pixels": KV_UNITS_PIXELS, "inch100": KV_UNITS_INCH100}
_HORIZONTAL = {"left": 0, "center": KV_ALIGN_HCENTER, "centre": KV_ALIGN_HCENTER, "right": KV_ALIGN_RIGHT}
_VERTICAL = {"top": 0, "middle": KV_ALIGN_VCENTER, "center": KV_ALIGN_VCENTER, "centre": KV_ALIGN_VCENTER,
             "bottom": KV_ALIGN_BOTTOM}
_MAX_DPI = 100000
_MAX_ECI = 999999


def integer(name: str, value: Any, low: int = _INT32[0], high: int = _INT32[1]) -> int:
    """value as an int the C records can hold, or an error that names the argument."""
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError("%s must be an integer, not %s" % (name, type(value).__name__)) from None
    if not low <= number <= high:
        raise OverflowError("%s=%d is out of range: it must be from %d to %d" % (name, number, low, high))
    return number


def _in_range(name: str, value: Any, low: int, high: int) -> int:
    number = integer(name, value)
    if not low <= number <= high:
        raise ValueError("%s=%d is out of range: it must be from %d to %d" % (name, number, low, high))
    return number


SMALL_VERSIONS = ("S-10", "S-20", "S-30", "T-16", "T-32", "T-48")


def version_number(version: Union[str, int, None]) -> int:
    """None, "auto", "A" to "H", "S-10" to "T-48" or the library's own 0, 3 to 10 and 11 to 16
    (other numbers it refuses)."""
    if version is None:
        return KV_VERSION_AUTO
    if isinstance(version, str):
        word = version.strip().upper()
        if word == "AUTO":
            return KV_VERSION_AUTO
        if word in SMALL_VERSIONS:
            return 11 + SMALL_VERSIONS.index(word)
        if len(word) != 1 or not "A" <= word <= "H":
            raise ValueError("version must be \"A\" to \"H\", \"S-10\" to \"T-48\" or \"auto\", not %r"
                             % (version,))
        return 3 + ord(word) - ord("A")
    return integer("version", version)


def units_code(units: Union[str, int]) -> int:
    if isinstance(units, str):
        if units not in UNITS:
            raise ValueError("units must be \"px\", \"in100\" or \"mm\", not %r" % (units,))
        return UNITS[units]
    return integer("units", units)


def align_flags(align: Optional[str]) -> int:
    """The command's "H[,V]" (left, center, right; top, middle, bottom), or words among left,
    right, hcenter, top, bottom, vcenter, middle and center, this one both ways when alone."""
    if not align:
        return 0
    if not isinstance(align, str):
        raise TypeError("align must be a str such as \"center,middle\", not %s" % type(align).__name__)
    bad = ValueError("align must be \"left\", \"center\" or \"right\", then optionally \",top\", "
                     "\",middle\" or \",bottom\" (or words such as \"right bottom\"), not %r" % (align,))
    if "," in align:
        parts = [part.strip() for part in align.split(",")]
        if len(parts) != 2 or parts[0] not in _HORIZONTAL or parts[1] not in _VERTICAL:
            raise bad
        return _HORIZONTAL[parts[0]] | _VERTICAL[parts[1]]
    across = down = None
    centred = False
    for word in align.split():
        if word in ("center", "centre"):
            if centred:
                raise bad
            centred = True
        elif word in ("left", "right", "hcenter"):
            if across is not None:
                raise bad
            across = KV_ALIGN_HCENTER if word == "hcenter" else _HORIZONTAL[word]
        elif word in ("top", "bottom", "vcenter", "middle"):
            if down is not None:
                raise bad
            down = KV_ALIGN_VCENTER if word == "vcenter" else _VERTICAL[word]
        else:
            raise bad
    # A "center" alone centres on both axes, as it always did here; beside a word for one
    # axis it centres the other.
    if centred and across is not None and down is not None:
        raise bad
    if centred:
        across = KV_ALIGN_HCENTER if across is None else across
        down = KV_ALIGN_VCENTER if down is None else down
    return (across or 0) | (down or 0)


def append_word(append: Union[None, str, Sequence[int]]) -> Optional[int]:
    """(position, total) or the command's "P/T" as the record's append field."""
    if append is None:
        return None
    if isinstance(append, str):
        match = re.fullmatch(r"\s*(\d+)\s*/\s*(\d+)\s*", append)
        if not match:
            raise ValueError("append must be (position, total) or \"P/T\" such as \"2/3\", not %r" % (append,))
        position, total = int(match.group(1)), int(match.group(2))
    else:
        try:
            position, total = append  # type: ignore[misc]
        except (TypeError, ValueError):
            raise TypeError("append must be (position, total) or \"P/T\" such as \"2/3\", not %r"
                            % (append,)) from None
        position, total = integer("append", position), integer("append", total)
    if not (0 <= position <= 255 and 0 <= total <= 255):
        raise ValueError("append takes (position, total), each 0 to 255")
    return position | (total << 8)


def bit_order_code(bit_order: Union[str, int]) -> int:
    if isinstance(bit_order, str):
        if bit_order not in ("msb", "lsb"):
            raise ValueError("bit_order must be \"msb\" or \"lsb\" (or 0 and 1), not %r" % (bit_order,))
        return 0 if bit_order == "msb" else 1
    return integer("bit_order", bit_order, 0, 255)


_HEX_COLOUR = re.compile(r"#?([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})")


def colour_rgb(name: str, value: Colour) -> Union[RGB, int]:
    """"#rrggbb" (or the command's "rrggbb") and (r, g, b) as a tuple; an integer, the
    library's own 0x00BBGGRR value, as it stands."""
    if isinstance(value, str):
        match = _HEX_COLOUR.fullmatch(value)
        if not match:
            raise ValueError("%s=%r is not a colour: give \"#rrggbb\", (r, g, b) or a 0xBBGGRR integer"
                             % (name, value))
        r, g, b = (int(part, 16) for part in match.groups())
        return r, g, b
    if isinstance(value, (tuple, list)):
        if len(value) != 3:
            raise ValueError("%s=%r is not a colour: (r, g, b) has three parts" % (name, value))
        try:
            r, g, b = (integer(name, part, 0, 255) for part in value)
        except OverflowError as error:
            raise ValueError(str(error)) from None
        return r, g, b
    try:
        return integer(name, value, 0, 0xFFFFFFFF)
    except TypeError:
        raise TypeError("%s must be \"#rrggbb\", (r, g, b) or a 0xBBGGRR integer, not %s"
                        % (name, type(value).__name__)) from None


def colour_value(rgb: Union[RGB, int], bpp: int) -> int:
    """The library's value that paints rgb at bpp bits per pixel (an integer as it stands)."""
    if isinstance(rgb, int):
        return rgb
    r, g, b = rgb
    if bpp == 16:
        # Stored as the value's low 16 bits: 5-6-5.
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
    if bpp == 32:
        # Stored unchanged: 0xAARRGGBB gives the bytes B, G, R and an opaque A.
        return 0xFF000000 | (r << 16) | (g << 8) | b
    return r | (g << 8) | (b << 16)


def _as_rgb(value: Union[RGB, int]) -> RGB:
    return value if isinstance(value, tuple) else (value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF)


def _bytes(data: Any) -> bytes:
    if isinstance(data, (bytes, bytearray, memoryview)):
        return bytes(data)
    raise TypeError("data must be bytes or str, not %s" % type(data).__name__)


def _check_escapes(message: bytes) -> None:
    """The ECI protocol form, as the command's --eci-escapes checks it."""
    i = 0
    while i < len(message):
        if message[i] == 0x5C:
            if message[i + 1:i + 2] == b"\\":
                i += 2
                continue
            if not re.fullmatch(rb"[0-9]{6}", message[i + 1:i + 7]):
                raise ValueError("eci_escapes: the backslash at byte %d is followed by neither a backslash "
                                 "nor six digits (\\NNNNNN designates an ECI, \\\\ is one backslash)" % (i + 1))
            i += 7
            continue
        i += 1


def message_bytes(data: Message, gs1: bool, gs1_raw: bool, eci: Optional[int], eci_escapes: bool,
                  bytes_only: bool) -> Tuple[bytes, int]:
    """The bytes the library takes for the message, and the flags of their form."""
    if isinstance(eci, bool):
        if eci:
            raise TypeError("eci takes the ECI number (0 to 999999), not True: for a message in the "
                            "ECI escape form give eci_escapes=True")
        eci = None
    if eci is not None:
        eci = integer("eci", eci)
        if not 0 <= eci <= _MAX_ECI:
            raise ValueError("eci=%d is out of range: ECIs are 0 to 999999" % eci)
    if gs1 and gs1_raw:
        raise ValueError("gs1 and gs1_raw cannot go together: gs1 takes the human form, gs1_raw the "
                         "element string")
    if (gs1 or gs1_raw) and (eci is not None or eci_escapes):
        raise ValueError("%s and %s cannot go together: a GS1 symbol carries no ECI"
                         % ("gs1" if gs1 else "gs1_raw", "eci" if eci is not None else "eci_escapes"))
    if (gs1 or gs1_raw) and bytes_only:
        raise ValueError("%s and bytes_only cannot go together: Byte mode has no GS1 separators"
                         % ("gs1" if gs1 else "gs1_raw"))
    if eci is not None and eci_escapes:
        raise ValueError("eci and eci_escapes cannot go together: give the ECI as eci=N, or as \\NNNNNN in "
                         "the message with eci_escapes=True")
    if gs1:
        return _gs1.parse(data), KV_GS1
    if eci is not None:
        if isinstance(data, str):
            codec = _eci.codec(eci)
            if codec is None:
                raise ValueError("eci=%d has no character set known here: give the message as bytes" % eci)
            try:
                data = data.encode(codec)
            except UnicodeEncodeError as error:
                raise ValueError("the message cannot be written in the character set of ECI %d (%s): %s"
                                 % (eci, codec, error)) from None
        # One segment: the designation, then the message with its backslashes doubled.
        return b"\\%06d" % eci + _bytes(data).replace(b"\\", b"\\\\"), KV_ECI
    message = data.encode("utf-8") if isinstance(data, str) else _bytes(data)
    if eci_escapes:
        _check_escapes(message)
        return message, KV_ECI
    return message, KV_GS1 if gs1_raw else 0


def module_for_scale(scale: Any, dpi: int) -> int:
    """The thousandths of an inch that the library turns into exactly scale pixels at dpi."""
    scale = integer("scale", scale)
    if scale < 1:
        raise ValueError("scale=%d is out of range: whole pixels per module, 1 and up" % scale)
    if scale < 5:
        warnings.warn("scale=%d is below the 5-pixel minimum: modules are 5 pixels" % scale, stacklevel=4)
        scale = 5
    guess = (scale * 1000 - 500) // dpi
    for module in range(max(guess - 2, 1), guess + 4):
        if (module * dpi + 500) // 1000 == scale:
            return module
    raise ValueError("scale=%d cannot be painted at dpi=%d: a module of thousandths of an inch "
                     "never comes to exactly that many pixels" % (scale, dpi))


class Call:
    """One call's checked settings: the options record (with the message it points to kept
    alive here) and the target's resolution."""

    def __init__(self, data: Message, *, version: Any, module: Any, scale: Any, dpi: Any, dpi_y: Any,
                 units: Any, left: Any, top: Any, box_width: Any, box_height: Any, align: Any, flags: Any,
                 append: Any, program: bool, bytes_only: bool, gs1: bool, gs1_raw: bool, eci: Any,
                 eci_escapes: bool, transparent: bool = False, fore: Colour = None, back: Colour = None,
                 smallest: bool = False) -> None:
        self.dpi = _in_range("dpi", dpi, 1, _MAX_DPI)
        self.dpi_y = _in_range("dpi_y", dpi_y, 0, _MAX_DPI)
        message, form = message_bytes(data, gs1, gs1_raw, eci, eci_escapes, bytes_only)
        # An empty message is a zero byte with length 0, which the library reads as no bytes.
        self.buffer = ctypes.create_string_buffer(message, max(len(message), 1))
        options = Options()
        check("KvCodeOneWriteInit", _native.library("write").KvCodeOneWriteInit(
            ctypes.byref(options), ctypes.sizeof(options)))
        options.units = units_code(units)
        options.left, options.top = integer("left", left), integer("top", top)
        options.width = integer("box_width", box_width)
        options.height = integer("box_height", box_height)
        options.flags = integer("flags", flags, 0, 0xFFFFFFFF) | form | align_flags(align)
        if program:
            options.flags |= KV_PROGRAM
        if bytes_only:
            options.flags |= KV_BYTES_ONLY
        if smallest:
            options.flags |= KV_SMALLEST
        if transparent:
            options.flags |= KV_TRANSPARENT
        word = append_word(append)
        if word is not None:
            options.flags |= KV_APPEND
            options.append = word
        if scale is not None:
            if module:
                raise ValueError("module and scale both set the module size: give one")
            module = module_for_scale(scale, self.dpi)
        options.moduleSize = integer("module", module)
        options.version = version_number(version)
        options.data = ctypes.cast(self.buffer, ctypes.c_void_p)
        options.dataLength = len(message)
        self.options = options
        self.fore = colour_rgb("fore", fore) if fore is not None else None
        self.back = colour_rgb("back", back) if back is not None else None
        self.transparent = transparent

    def target(self, **fields: Any) -> Target:
        return Target(dpiX=self.dpi, dpiY=self.dpi_y, recordSize=ctypes.sizeof(Target), **fields)

    def colours_for(self, bpp: int) -> Tuple[RGB, RGB]:
        """Sets the colours the record paints at bpp; gives them as (fore, back) RGB."""
        fore = self.fore if self.fore is not None else (0, 0, 0)
        back = self.back if self.back is not None else (255, 255, 255)
        # At 32 bits opaque black and white rather than the library's zero top byte.
        if self.fore is not None or self.back is not None or bpp == 32:
            self.options.flags |= KV_COLORS
            self.options.foreColor = colour_value(fore, bpp)
            self.options.backColor = colour_value(back, bpp)
        return _as_rgb(fore), _as_rgb(back)

    def paint(self, width: int, height: int, stride: int, bpp: int, bit_order: int, polarity: int,
              options: Optional[Options] = None) -> bytearray:
        pixels = bytearray(stride * height)
        # An empty surface still gets memory, one byte that is never painted: the library
        # refuses no width or no rows, but only after it has looked for the pixels.
        memory = (ctypes.c_uint8 * len(pixels)).from_buffer(pixels) if pixels else (ctypes.c_uint8 * 1)()
        target = self.target(bmWidth=width, bmHeight=height, bmWidthBytes=stride, bmPlanes=1, bmBitsPixel=bpp,
                             bmBits=ctypes.cast(memory, ctypes.c_void_p), bitOrder=bit_order,
                             monoPolarity=polarity)
        status = _native.library("write").KvCodeOneWrite(ctypes.byref(target), ctypes.byref(options or self.options))
        del memory
        check("KvCodeOneWrite", status)
        return pixels

    def measure(self, in_pixels: bool = False) -> Tuple[int, int]:
        """The symbol's size in the box's units, or in pixels without the box."""
        target = self.target()
        options = Options.from_buffer_copy(self.options)
        if in_pixels:
            options.units = options.left = options.top = options.width = options.height = 0
        check("KvCodeOneWriteGetSize", _native.library("write").KvCodeOneWriteGetSize(
            ctypes.byref(target), ctypes.byref(options)))
        return options.width, options.height


def size(data: Message, version: Union[str, int, None] = None, module: int = 0, dpi: int = 300,
         dpi_y: int = 0, units: Union[str, int] = "px", *, scale: Optional[int] = None, flags: int = 0,
         append: Union[None, str, Sequence[int]] = None, program: bool = False, bytes_only: bool = False,
         gs1: bool = False, gs1_raw: bool = False, eci: Optional[int] = None,
         eci_escapes: bool = False, smallest: bool = False) -> Tuple[int, int]:
    """The symbol's (width, height), quiet zone included, in units: "px", "in100" or "mm".

    Takes the message and the same settings as write()."""
    call = Call(data, version=version, module=module, scale=scale, dpi=dpi, dpi_y=dpi_y, units=units, left=0,
                top=0, box_width=0, box_height=0, align=None, flags=flags, append=append, program=program,
                bytes_only=bytes_only, gs1=gs1, gs1_raw=gs1_raw, eci=eci, eci_escapes=eci_escapes,
                smallest=smallest)
    return call.measure()


def write(data: Message, version: Union[str, int, None] = None, module: int = 0, dpi: int = 300,
          bpp: int = 24, *, scale: Optional[int] = None, dpi_y: int = 0, width: Optional[int] = None,
          height: Optional[int] = None, left: int = 0, top: int = 0, box_width: int = 0, box_height: int = 0,
          units: Union[str, int] = "px", align: Optional[str] = None, flags: int = 0,
          append: Union[None, str, Sequence[int]] = None, program: bool = False, bytes_only: bool = False,
          fore: Colour = None, back: Colour = None, transparent: bool = False,
          bit_order: Union[str, int] = 0, mono_polarity: int = 0, gs1: bool = False, gs1_raw: bool = False,
          eci: Optional[int] = None, eci_escapes: bool = False, smallest: bool = False) -> Pixels:
    """Paints the message (bytes, or str) and returns its Pixels.

    version: None or "auto" (the smallest of A to H that holds the message), "A" to "H", or 3 to 10;
        "S-10", "S-20", "S-30" (one number of digits), "T-16", "T-32", "T-48", or 11 to 16.
    module: module width in thousandths of an inch at dpi; modules are at least 5 pixels,
        so 0 (the default), a negative size or one below 5 pixels at dpi gives 5 pixels.
        scale: instead, whole pixels per module (5 and up).
    dpi, dpi_y: the resolution, 1 to 100000 dots per inch (dpi_y 0: as dpi).
    bpp: 1, 4, 8, 16, 24 or 32 bits per pixel.
    width, height: the surface in pixels; by default exactly the symbol.
    left, top, box_width, box_height, units: the placement box on the surface (0: up to
        its edge), in "px", "in100" or "mm"; align: "left", "center" or "right", then
        ",top", ",middle" or ",bottom" (the command's words), or words such as "right bottom"
        ("center" alone centres both ways).
    append: (position, total) or "P/T" for structured append; program: the reader-programming
        marker; bytes_only: the whole message in Byte mode; smallest: the fewest codewords of
        any choice of modes (GS1 and ECI messages always have them).
    gs1: the message is GS1 data in human form, "[01]09501101530003[10]AB-123" or with
        parentheses, parsed and checked as the command's --gs1 does (kvcodeone.gs1.parse);
        gs1_raw: the message is the element string itself (b"\\x1d" between elements).
    eci: the message is one segment of that ECI (0 to 999999), as the command's --eci N: a str
        is encoded in the ECI's character set (26 is UTF-8); eci_escapes: the message is in the
        ECI protocol form (\\NNNNNN designates an ECI, \\\\ is one backslash). A str message
        without an ECI is written as its UTF-8 bytes.
    flags: more KV_ flags, as they stand.
    fore, back: "#rrggbb" strings or (r, g, b) tuples, or the library's 0x00BBGGRR
        integers as they stand; transparent: light areas left as they were (zero bytes).
    bit_order ("msb" or "lsb", 0 or 1), mono_polarity: see Pixels.

    Raises KvCodeOneError (a ValueError, with .status and .name) when the library refuses;
    TypeError for an argument of the wrong kind, OverflowError for a number the library's
    records cannot hold and ValueError for other values it cannot take, each naming the
    argument."""
    if integer("bpp", bpp) not in FORMATS:
        raise ValueError("bpp must be one of 1, 4, 8, 16, 24, 32, not %r" % (bpp,))
    order = bit_order_code(bit_order)
    polarity = integer("mono_polarity", mono_polarity, 0, 255)
    call = Call(data, version=version, module=module, scale=scale, dpi=dpi, dpi_y=dpi_y, units=units, left=left,
                top=top, box_width=box_width, box_height=box_height, align=align, flags=flags, append=append,
                program=program, bytes_only=bytes_only, gs1=gs1, gs1_raw=gs1_raw, eci=eci,
                eci_escapes=eci_escapes, transparent=transparent, fore=fore, back=back, smallest=smallest)
    if width is None or height is None:
        w, h = call.measure(in_pixels=True)
        width = w if width is None else width
        height = h if height is None else height
    width, height = integer("width", width), integer("height", height)
    if width < 0 or height < 0:
        raise ValueError("width and height must not be negative")
    stride = (width * bpp + 31) // 32 * 4
    if stride > _INT32[1]:
        raise OverflowError("width=%d at %d bits per pixel makes rows of %d bytes, more than %d"
                            % (width, bpp, stride, _INT32[1]))
    colours = call.colours_for(bpp)
    pixels = call.paint(width, height, stride, bpp, order, polarity)

    def repaint() -> Tuple[bytes, bytes]:
        # The same call at 1 bit per pixel twice: dark modules set in the first, light ones in
        # the second, so that what the library left unpainted is clear in both.
        mono = Options.from_buffer_copy(call.options)
        mono.flags = mono.flags & ~(KV_COLORS | KV_TRANSPARENT) & 0xFFFFFFFF
        mono_stride = (width + 31) // 32 * 4
        dark = call.paint(width, height, mono_stride, 1, 0, 0, mono)
        light = call.paint(width, height, mono_stride, 1, 0, 1, mono)
        painted = (int.from_bytes(dark, "big") | int.from_bytes(light, "big")).to_bytes(len(dark), "big")
        return bit_mask(bytes(dark), width, height, mono_stride), bit_mask(painted, width, height, mono_stride)

    return Pixels(pixels, width, height, stride, bpp, order, polarity, dpi=call.dpi, colors=colours,
                  transparent=transparent, repaint=repaint)
