"""The character sets of the ECI assignments, as Python codecs: how write() encodes a str
for an ECI, and how Symbol.text decodes each segment."""

from typing import Optional

CODECS = {
    0: "cp437", 1: "latin-1", 2: "cp437", 3: "latin-1", 4: "iso8859-2", 5: "iso8859-3",
    6: "iso8859-4", 7: "iso8859-5", 8: "iso8859-6", 9: "iso8859-7", 10: "iso8859-8",
    11: "iso8859-9", 12: "iso8859-10", 13: "iso8859-11", 15: "iso8859-13", 16: "iso8859-14",
    17: "iso8859-15", 18: "iso8859-16", 20: "shift_jis", 21: "cp1250", 22: "cp1251",
    23: "cp1252", 24: "cp1256", 25: "utf-16-be", 26: "utf-8", 27: "ascii", 28: "big5",
    29: "gb2312", 30: "euc-kr", 31: "gbk", 32: "gb18030", 33: "utf-16-le", 34: "utf-32-be",
    35: "utf-32-le",
}

# Bytes outside any ECI segment: the symbol's default character set.
DEFAULT = "latin-1"


def codec(eci: Optional[int]) -> Optional[str]:
    """The codec of an ECI (None: the default), or None for an ECI not in the table."""
    return DEFAULT if eci is None else CODECS.get(eci)
