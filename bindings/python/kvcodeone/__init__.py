"""kvcodeone: Code One symbols (versions A to H, S and T) from Python.

A pure-Python package over ctypes; it needs only the shared libraries, loaded when
first used: libkvcodeone to write, libkvcodeone_read to read and libkvcodeone_gs1 for
GS1 data. A wheel carries them in the package's folder; otherwise the package looks
for each in the path its environment variable names (``KVCODEONE_LIBRARY``,
``KVCODEONE_READ_LIBRARY``, ``KVCODEONE_GS1_LIBRARY``), then where ``cmake --install``
put it, then on the system's library path (``libkvcodeone.so.2`` ...).

    >>> import kvcodeone
    >>> symbol = kvcodeone.write(b"HELLO", module=20, dpi=300, bpp=24)
    >>> symbol.width, symbol.height, symbol.stride
    (132, 120, 396)
    >>> symbol.save("hello.png")
    >>> [found.message for found in kvcodeone.read("hello.png")]          # with Pillow installed
    [b'HELLO']
    >>> found = kvcodeone.read(kvcodeone.write("[01]09501101530003[10]AB-123", gs1=True))
    >>> found[0].gs1, found[0].text
    (True, '(01)09501101530003(10)AB-123')
    >>> kvcodeone.read(kvcodeone.write("café", eci=26))[0].eci
    [(26, b'caf\\xc3\\xa9')]

The libraries' own records and operations are here too, under their C names
(``Options``, ``Target``, ``KvCodeOneWrite``, ``KvReadImage`` ...), for hosts that
translate C code. Calls keep no state and may run on several threads at once; ctypes
releases the interpreter lock while the libraries paint and read.
"""

from typing import Any

from . import gs1
from ._native import *  # noqa: F401,F403 - the headers' constants, the records, the errors
from ._native import OPERATIONS as _OPERATIONS, __all__ as _native_names, library as _library
from ._pixels import Pixels
from ._read import Symbol, read
from ._version import __version__
from ._write import size, write

__all__ = ["__version__", "write", "size", "read", "Pixels", "Symbol", "gs1"] + list(_native_names)


def __getattr__(name: str) -> Any:
    # The raw operations under their C names: kvcodeone.KvCodeOneWrite(...), kvcodeone.KvReadImage(...).
    kind = _OPERATIONS.get(name)
    if kind is None:
        raise AttributeError("module 'kvcodeone' has no attribute %r" % name)
    return getattr(_library(kind), name)
