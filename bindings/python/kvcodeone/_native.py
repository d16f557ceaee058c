"""The three shared libraries, found and declared from one table, and what their
headers define: the constants, the records and the statuses as exceptions.

Each library is looked for, when first used, in this order:

1. the path in its environment variable (``KVCODEONE_LIBRARY``,
   ``KVCODEONE_READ_LIBRARY``, ``KVCODEONE_GS1_LIBRARY``);
2. in this package's folder (where a wheel carries them);
3. where ``cmake --install`` put it, as ``_installed.py`` records;
4. on the system's library path, by its name (``libkvcodeone.so.2`` ...).
"""

import ctypes
import ctypes.util
import os
import sys
import threading
from typing import Any, Callable, Dict, List, Optional, Tuple

__all__ = [
    "KvCodeOneError", "KvReadError", "DataOverflowError", "Options", "Target", "ReadImageDesc",
    "ReadEciSegment", "ReadSymbol", "STATUS_NAMES", "READ_STATUS_NAMES", "load_library",
    "load_read_library", "load_gs1_library", "library_version", "read_library_version",
    # kvcodeone.h
    "KV_UNITS_PIXELS", "KV_UNITS_INCH100", "KV_UNITS_MM", "KV_APPEND", "KV_PROGRAM", "KV_ALIGN_RIGHT",
    "KV_ALIGN_HCENTER", "KV_ALIGN_BOTTOM", "KV_ALIGN_VCENTER", "KV_BYTES_ONLY", "KV_COLORS",
    "KV_TRANSPARENT", "KV_GS1", "KV_ECI", "KV_SMALLEST", "KV_VERSION_AUTO", "KV_VERSION_S10", "KV_VERSION_S20",
    "KV_VERSION_S30", "KV_VERSION_T16", "KV_VERSION_T32", "KV_VERSION_T48", "KV_OK", "KV_ERR_NOOPTIONS",
    "KV_ERR_NOTARGET", "KV_ERR_WIDTH", "KV_ERR_HEIGHT", "KV_ERR_STRIDE", "KV_ERR_NODATA", "KV_ERR_FORMAT",
    "KV_ERR_PLANES", "KV_ERR_RESOLUTION", "KV_ERR_BITMAP", "KV_ERR_VERSION", "KV_ERR_FITX", "KV_ERR_FITY",
    "KV_ERR_TOOLONG", "KV_ERR_APPEND", "KV_ERR_GS1", "KV_ERR_ECI", "KV_ERR_S_DATA", "KV_ERR_MEMORY",
    # kvcodeone_read.h
    "KV_READ_GREY8", "KV_READ_BGR24", "KV_READ_RGB24", "KV_READ_BGRA32", "KV_READ_RGBA32",
    "KV_READ_MAX_SIDE", "KV_READ_MAX_PIXELS", "KV_READ_DEFAULT_SYMBOLS", "KV_READ_APPEND",
    "KV_READ_PROGRAM", "KV_READ_GS1", "KV_READ_ECI", "KV_READ_MIRRORED", "KV_READ_OK",
    "KV_READ_ERR_NOIMAGE", "KV_READ_ERR_NORESULTS", "KV_READ_ERR_RECORD", "KV_READ_ERR_WIDTH",
    "KV_READ_ERR_HEIGHT", "KV_READ_ERR_STRIDE", "KV_READ_ERR_NOPIXELS", "KV_READ_ERR_FORMAT",
    "KV_READ_ERR_MAXSYMBOLS", "KV_READ_ERR_TOOLARGE", "KV_READ_ERR_INDEX", "KV_READ_ERR_MEMORY",
]

# ---- kvcodeone.h ----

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
KV_SMALLEST = 0x2000

KV_VERSION_AUTO = 0
KV_VERSION_S10 = 11
KV_VERSION_S20 = 12
KV_VERSION_S30 = 13
KV_VERSION_T16 = 14
KV_VERSION_T32 = 15
KV_VERSION_T48 = 16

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
KV_ERR_S_DATA = 58
KV_ERR_MEMORY = 92

STATUS_NAMES = {
    value: name for name, value in list(globals().items())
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
    KV_ERR_VERSION: "version neither automatic nor 3 to 10 (A to H) nor 11 to 16 (S-10 to T-48)",
    KV_ERR_FITX: "the symbol does not fit across the box",
    KV_ERR_FITY: "the symbol does not fit down the box",
    KV_ERR_TOOLONG: "the message is too long for the version",
    KV_ERR_APPEND: "structured-append position or total out of range",
    KV_ERR_GS1: "not a GS1 element string the library can write (empty, a misplaced GS, "
                "or with bytes-only or ECI)",
    KV_ERR_ECI: "a backslash in the ECI message followed by neither a backslash nor six digits",
    KV_ERR_S_DATA: "version S takes one number of at most 6, 12 or 18 digits, without a leading zero, "
                   "and no append, programming, GS1, ECI or bytes-only",
    KV_ERR_MEMORY: "no pixel memory, it cannot be locked or allocated, or it is too small",
}

# ---- kvcodeone_read.h ----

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
    value: name for name, value in list(globals().items())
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

# ---- kvcodeone_gs1.h (kvcodeone.gs1 gives them to hosts) ----

KV_GS1_MAX_ELEMENT_STRING = 3000
KV_GS1_ERROR_CAPACITY = 256
KV_GS1_OK = 0
KV_GS1_ERR_ARGUMENT = 10
KV_GS1_ERR_SPACE = 20
KV_GS1_ERR_INVALID = 56
KV_GS1_ERR_MEMORY = 92


class KvCodeOneError(ValueError):
    """A status other than KV_OK: ``status`` is the number, ``name`` its name in the header,
    ``operation`` the call that returned it. A ValueError, as the arguments' own refusals are."""

    _names = STATUS_NAMES
    _texts = _STATUS_TEXT

    def __init__(self, operation: str, status: int) -> None:
        self.operation = operation
        self.status = status
        self.name = self._names.get(status, "status %d" % status)
        super().__init__("%s returned %s (%d): %s" % (
            operation, self.name, status, self._texts.get(status, "unknown status")))


class DataOverflowError(KvCodeOneError):
    """KV_ERR_TOOLONG: the message does not fit the version asked for (or any version)."""


class KvReadError(KvCodeOneError):
    """A status of the reader other than KV_READ_OK (a KvCodeOneError too)."""

    _names = READ_STATUS_NAMES
    _texts = _READ_STATUS_TEXT


def check(operation: str, status: int) -> None:
    """Raises the writer's status as its exception."""
    if status != KV_OK:
        raise (DataOverflowError if status == KV_ERR_TOOLONG else KvCodeOneError)(operation, status)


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


# ---- the libraries: one table of what each is called and declares ----

_P = ctypes.POINTER
_LONG, _DWORD, _VOID_P, _CHAR_P = ctypes.c_int32, ctypes.c_uint32, ctypes.c_void_p, ctypes.c_char_p
Signature = Tuple[Any, List[Any]]

LIBRARIES: Dict[str, Tuple[str, str, Dict[str, Signature]]] = {
    # kind: (base name, environment variable, {operation: (result, arguments)})
    "write": ("kvcodeone", "KVCODEONE_LIBRARY", {
        "KvCodeOneWriteGetVersion": (_DWORD, []),
        "KvCodeOneWriteInit": (_LONG, [_P(Options), _DWORD]),
        "KvCodeOneWrite": (_LONG, [_P(Target), _P(Options)]),
        "KvCodeOneWriteBitmap": (_LONG, [_P(Target), _P(Options), _VOID_P]),
        "KvCodeOneWriteDIB": (_LONG, [_P(Target), _P(Options), _VOID_P]),
        "KvCodeOneWriteGetSize": (_LONG, [_P(Target), _P(Options)]),
    }),
    "read": ("kvcodeone_read", "KVCODEONE_READ_LIBRARY", {
        "KvReadGetVersion": (_DWORD, []),
        "KvReadImage": (_LONG, [_P(ReadImageDesc), _P(_VOID_P)]),
        "KvReadCount": (_LONG, [_VOID_P]),
        "KvReadSymbolAt": (_LONG, [_VOID_P, _LONG, _P(ReadSymbol)]),
        "KvReadFree": (None, [_VOID_P]),
    }),
    "gs1": ("kvcodeone_gs1", "KVCODEONE_GS1_LIBRARY", {
        "KvGs1GetVersion": (_DWORD, []),
        "KvGs1Parse": (_LONG, [_CHAR_P, _LONG, _VOID_P, _LONG, _P(_LONG), _VOID_P, _LONG]),
        "KvGs1HumanForm": (_LONG, [_CHAR_P, _LONG, _VOID_P, _LONG, _P(_LONG)]),
    }),
}

# The operations of every library by name, for the C names on the package.
OPERATIONS = {name: kind for kind, (_, _, signatures) in LIBRARIES.items() for name in signatures}

HERE = os.path.dirname(os.path.abspath(__file__))


def file_names(base: str) -> List[str]:
    """The file names a library of ours has on this platform, the versioned one first."""
    if sys.platform == "win32":
        return [base + ".dll"]
    if sys.platform == "darwin":
        return ["lib%s.2.dylib" % base, "lib%s.dylib" % base]
    return ["lib%s.so.2" % base, "lib%s.so" % base]


def _installed(base: str) -> Optional[str]:
    """Where cmake --install put the library, relative to this folder, or None."""
    try:
        from . import _installed as installed  # written by cmake --install
    except ImportError:
        return None
    relative = installed.LIBRARIES.get(base)
    return os.path.normpath(os.path.join(HERE, relative)) if relative else None


def _open(kind: str, path: Optional[str] = None) -> ctypes.CDLL:
    base, variable, signatures = LIBRARIES[kind]
    # The 32-bit Windows DLLs use stdcall; everywhere else there is one convention.
    loader: Callable[[str], ctypes.CDLL] = ctypes.WinDLL if sys.platform == "win32" else ctypes.CDLL  # type: ignore[attr-defined]
    if path is None:
        path = os.environ.get(variable) or None
    if path is None:
        candidates = [os.path.join(HERE, name) for name in file_names(base)]
        installed = _installed(base)
        if installed:
            candidates.append(installed)
        path = next((candidate for candidate in candidates if os.path.exists(candidate)), None)
    if path is not None:
        lib = loader(path)
    else:
        tried = []
        for name in file_names(base) + [ctypes.util.find_library(base) or ""]:
            if not name:
                continue
            try:
                lib = loader(name)
                break
            except OSError as error:
                tried.append(str(error))
        else:
            raise OSError("kvcodeone: the shared library %s was not found (set %s to its path, or put it "
                          "in the kvcodeone package's folder): %s"
                          % (file_names(base)[0], variable, "; ".join(tried)))
    for name, (restype, argtypes) in signatures.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


_loaded: Dict[str, ctypes.CDLL] = {}
_loading = threading.Lock()


def library(kind: str) -> ctypes.CDLL:
    """The library of that kind ("write", "read", "gs1"), loaded on first use."""
    lib = _loaded.get(kind)
    if lib is None:
        with _loading:
            lib = _loaded.get(kind)
            if lib is None:
                lib = _loaded[kind] = _open(kind)
    return lib


def load_library(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the writer's library: from path, or where the package's docstring says."""
    return _open("write", path)


def load_read_library(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the reader's library: from path, or where the package's docstring says."""
    return _open("read", path)


def load_gs1_library(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the GS1 library: from path, or where the package's docstring says."""
    return _open("gs1", path)


def library_version() -> Tuple[int, int]:
    """The writer library's version as (major, minor)."""
    value = library("write").KvCodeOneWriteGetVersion()
    return value >> 16, value & 0xFFFF


def read_library_version() -> Tuple[int, int]:
    """The reader library's version as (major, minor)."""
    value = library("read").KvReadGetVersion()
    return value >> 16, value & 0xFFFF
