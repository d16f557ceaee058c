"""The native reader on RGBA pixels from standard input, through ctypes: what
the package's tests and bench/js hold the WebAssembly reader to.

    python3 native_read.py LIBRARY WIDTH HEIGHT            prints the symbols found as JSON
    python3 native_read.py LIBRARY WIDTH HEIGHT BATCHES S  prints the median milliseconds of one
                                                           read (first symbol) over BATCHES
                                                           batches of S seconds each
"""

import ctypes
import json
import statistics
import sys
import time


class Desc(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("format", ctypes.c_int32), ("width", ctypes.c_int32),
                ("height", ctypes.c_int32), ("stride", ctypes.c_int32), ("maxSymbols", ctypes.c_int32),
                ("pixels", ctypes.c_void_p)]


class Symbol(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("version", ctypes.c_int32), ("flags", ctypes.c_uint32),
                ("append", ctypes.c_uint32), ("dataLength", ctypes.c_int32), ("corrected", ctypes.c_int32),
                ("erasures", ctypes.c_int32), ("eciCount", ctypes.c_int32), ("angle", ctypes.c_double),
                ("corners", ctypes.c_double * 8), ("data", ctypes.c_void_p), ("eciSegments", ctypes.c_void_p)]


def main() -> None:
    lib = ctypes.CDLL(sys.argv[1])
    width, height = int(sys.argv[2]), int(sys.argv[3])
    pixels = sys.stdin.buffer.read()
    buffer = ctypes.create_string_buffer(pixels, len(pixels))
    timing = len(sys.argv) > 4
    desc = Desc(ctypes.sizeof(Desc), 5, width, height, width * 4, 1 if timing else 0,
                ctypes.cast(buffer, ctypes.c_void_p))
    handle = ctypes.c_void_p()
    if timing:
        def once() -> None:
            assert lib.KvReadImage(ctypes.byref(desc), ctypes.byref(handle)) == 0
            assert lib.KvReadCount(handle) == 1
            lib.KvReadFree(handle)
        for _ in range(3):
            once()
        batches = []
        for _ in range(int(sys.argv[4])):
            n, start = 0, time.perf_counter()
            while time.perf_counter() - start < float(sys.argv[5]):
                once()
                n += 1
            batches.append((time.perf_counter() - start) / n * 1000)
        print(statistics.median(batches))
        return
    assert lib.KvReadImage(ctypes.byref(desc), ctypes.byref(handle)) == 0
    found = []
    for i in range(lib.KvReadCount(handle)):
        s = Symbol(size=ctypes.sizeof(Symbol))
        assert lib.KvReadSymbolAt(handle, i, ctypes.byref(s)) == 0
        found.append({"bytes": list(ctypes.string_at(s.data, s.dataLength)), "version": s.version,
                      "flags": s.flags, "corrected": s.corrected, "erasures": s.erasures, "angle": s.angle,
                      "corners": list(s.corners)})
    lib.KvReadFree(handle)
    print(json.dumps(found))


if __name__ == "__main__":
    main()
