// KvCodeOne.cs - the declarations of kvcodeone.h for .NET and Mono hosts.
//
// The six operations of kvcodeone.dll (libkvcodeone.so elsewhere) with their
// exact entry names, the two records and every KV_ constant, under the names
// of the C header, so that C examples translate line by line. CodeOne.cs
// builds an idiomatic wrapper on these; this file stands alone.
//
// Calling convention: CallingConvention.Winapi, which is stdcall on 32-bit
// Windows (the DLL's KV_API) and the platform's default convention elsewhere,
// as the header declares it.
//
// Records: LayoutKind.Sequential with the header's field widths and IntPtr for
// pointers and handles, so that they are 64 and 48 bytes where pointers take 4
// bytes and follow the native layout (80 and 64 bytes) where they take 8.
// Marshal.SizeOf gives the size to pass to KvCodeOneWriteInit.
using System;
using System.Runtime.InteropServices;

namespace KvCodeOne
{
    /// <summary>What to write and where (KvCodeOneOptions).</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct KvCodeOneOptions
    {
        public uint size;          // bytes of the record the host provides
        public int units;          // KV_UNITS_ of left, top, width, height
        public int left;           // placement box
        public int top;
        public int width;          // 0 = to the right edge; the size query returns the width here
        public int height;         // 0 = to the bottom edge; the size query returns the height here
        public uint flags;         // KV_ flags
        public IntPtr data;        // the message (const BYTE *)
        public IntPtr dataHandle;  // HGLOBAL: the message when data is zero
        public int moduleSize;     // module width in thousandths of an inch
        public int moduleHeight;   // read and not used: modules are square
        public int dataLength;     // message length; 0 = up to the first zero byte
        public int version;        // KV_VERSION_AUTO, 3 to 10 for A to H, 11 to 16 for S-10 to T-48
        public uint append;        // bits 0-7 position, bits 8-15 total
        public uint foreColor;     // dark colour, 0x00BBGGRR (with KV_COLORS)
        public uint backColor;     // light colour, 0x00BBGGRR (with KV_COLORS)
    }

    /// <summary>The surface (KvCodeOneTarget): a BITMAP and what the library needs besides.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct KvCodeOneTarget
    {
        public int bmType;          // not examined
        public int bmWidth;         // width in pixels
        public int bmHeight;        // rows; 0 = take rowCount
        public int bmWidthBytes;    // stride in bytes (negative: rows bottom-up in memory)
        public ushort bmPlanes;     // must be 1
        public ushort bmBitsPixel;  // 1, 4, 8, 16, 24 or 32
        public IntPtr bmBits;       // first byte of the top row
        public int rowCount;        // rows when bmHeight is 0
        public int dpiX;            // horizontal resolution, dots per inch
        public int dpiY;            // vertical resolution; 0 = dpiX
        public uint recordSize;     // Marshal.SizeOf(typeof(KvCodeOneTarget)); not examined
        public IntPtr bitsHandle;   // HGLOBAL: the pixels when bmBits is zero
        public byte bitOrder;       // 1 and 4 bpp: 0 leftmost pixel in the high bits, 1 in the low
        public byte monoPolarity;   // KvCodeOneWrite at 1 bpp: 0 dark = 1 bits, else dark = 0 bits
        public ushort reserved;     // the header's BYTE reserved[2]; not examined
    }

    /// <summary>Every KV_ constant of kvcodeone.h, under its C name.</summary>
    public static class Kv
    {
        // Units of left, top, width and height. Any other value counts as pixels.
        public const int KV_UNITS_PIXELS = 0;
        public const int KV_UNITS_INCH100 = 1;
        public const int KV_UNITS_MM = 2;

        // Option flags. Bits not listed are ignored.
        public const uint KV_APPEND = 0x0002;        // structured append: position and total in append
        public const uint KV_PROGRAM = 0x0004;       // reader-programming codeword after the header
        public const uint KV_ALIGN_RIGHT = 0x0010;   // symbol at the right edge of the box
        public const uint KV_ALIGN_HCENTER = 0x0020; // centred across the box (unless KV_ALIGN_RIGHT)
        public const uint KV_ALIGN_BOTTOM = 0x0040;  // symbol at the bottom edge of the box
        public const uint KV_ALIGN_VCENTER = 0x0080; // centred down the box (unless KV_ALIGN_BOTTOM)
        public const uint KV_BYTES_ONLY = 0x0100;    // the whole message in Byte mode
        public const uint KV_COLORS = 0x0200;        // foreColor and backColor hold the colours
        public const uint KV_TRANSPARENT = 0x0400;   // light areas left unpainted (more than 1 bpp)
        public const uint KV_GS1 = 0x0800;           // a GS1 element string: FNC1 first, each GS (0x1D) a separator
        public const uint KV_ECI = 0x1000;           // ECI protocol form: \dddddd designates an ECI, \\ is one backslash
        public const uint KV_SMALLEST = 0x2000;      // the fewest data codewords of any choice of modes (always for KV_GS1, KV_ECI)

        // version: 0 lets the library choose among A to H; 3 to 10 are the versions A to H,
        // 11 to 16 the small versions S-10, S-20, S-30 (one number of digits) and T-16, T-32, T-48.
        public const int KV_VERSION_AUTO = 0;
        public const int KV_VERSION_S10 = 11;
        public const int KV_VERSION_S20 = 12;
        public const int KV_VERSION_S30 = 13;
        public const int KV_VERSION_T16 = 14;
        public const int KV_VERSION_T32 = 15;
        public const int KV_VERSION_T48 = 16;

        // Status codes.
        public const int KV_OK = 0;
        public const int KV_ERR_NOOPTIONS = 10;  // no options record
        public const int KV_ERR_NOTARGET = 20;   // no target record (tested first)
        public const int KV_ERR_WIDTH = 21;      // bmWidth is 0
        public const int KV_ERR_HEIGHT = 22;     // bmHeight and rowCount are both 0
        public const int KV_ERR_STRIDE = 23;     // bmWidthBytes is 0
        public const int KV_ERR_NODATA = 24;     // no message, its handle cannot be locked, or a bad dataLength
        public const int KV_ERR_FORMAT = 25;     // bits per pixel not 1, 4, 8, 16, 24 or 32
        public const int KV_ERR_PLANES = 26;     // bmPlanes is not 1
        public const int KV_ERR_RESOLUTION = 27; // units 1 or 2 with dpiX 0
        public const int KV_ERR_BITMAP = 32;     // bitmap handle or DIB header missing or unreadable
        public const int KV_ERR_VERSION = 41;    // version neither 0 nor 3 to 16
        public const int KV_ERR_FITX = 44;       // box starts right of the surface, or symbol wider than the box
        public const int KV_ERR_FITY = 45;       // box starts below the surface, or symbol taller than the box
        public const int KV_ERR_TOOLONG = 47;    // message needs more data codewords than the version holds
        public const int KV_ERR_APPEND = 53;     // structured-append position or total out of range
        public const int KV_ERR_GS1 = 56;        // KV_GS1: empty, GS first, last or doubled, or with KV_BYTES_ONLY or KV_ECI
        public const int KV_ERR_ECI = 57;        // KV_ECI: a backslash followed by neither a backslash nor six digits
        public const int KV_ERR_S_DATA = 58;     // version S: not one number of its digits (no leading zero), or a flag S cannot carry
        public const int KV_ERR_MEMORY = 92;     // no pixel memory, or it cannot be locked or allocated
    }

    /// <summary>The statuses the operations return, named as in the header.</summary>
    public enum KvStatus
    {
        KV_OK = Kv.KV_OK,
        KV_ERR_NOOPTIONS = Kv.KV_ERR_NOOPTIONS,
        KV_ERR_NOTARGET = Kv.KV_ERR_NOTARGET,
        KV_ERR_WIDTH = Kv.KV_ERR_WIDTH,
        KV_ERR_HEIGHT = Kv.KV_ERR_HEIGHT,
        KV_ERR_STRIDE = Kv.KV_ERR_STRIDE,
        KV_ERR_NODATA = Kv.KV_ERR_NODATA,
        KV_ERR_FORMAT = Kv.KV_ERR_FORMAT,
        KV_ERR_PLANES = Kv.KV_ERR_PLANES,
        KV_ERR_RESOLUTION = Kv.KV_ERR_RESOLUTION,
        KV_ERR_BITMAP = Kv.KV_ERR_BITMAP,
        KV_ERR_VERSION = Kv.KV_ERR_VERSION,
        KV_ERR_FITX = Kv.KV_ERR_FITX,
        KV_ERR_FITY = Kv.KV_ERR_FITY,
        KV_ERR_TOOLONG = Kv.KV_ERR_TOOLONG,
        KV_ERR_APPEND = Kv.KV_ERR_APPEND,
        KV_ERR_GS1 = Kv.KV_ERR_GS1,
        KV_ERR_ECI = Kv.KV_ERR_ECI,
        KV_ERR_S_DATA = Kv.KV_ERR_S_DATA,
        KV_ERR_MEMORY = Kv.KV_ERR_MEMORY,
    }

    /// <summary>The six exported operations.</summary>
    public static class KvNative
    {
        /// <summary>kvcodeone.dll on Windows, libkvcodeone.so (or .dylib) elsewhere.</summary>
        public const string Library = "kvcodeone";

        /// <summary>Major version in bits 16-31, minor in bits 0-15 (0x00020018).</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteGetVersion", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern uint KvCodeOneWriteGetVersion();

        /// <summary>Fills the first min(length, whole record) bytes with the defaults.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteInit", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWriteInit(ref KvCodeOneOptions options, uint length);

        /// <summary>The same with a raw pointer: a null record, or a record of another length.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteInit", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWriteInit(IntPtr options, uint length);

        /// <summary>Encodes the message and paints the symbol into the memory the target describes.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWrite", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWrite(ref KvCodeOneTarget target, ref KvCodeOneOptions options);

        /// <summary>The same with raw pointers, so that either record may be null.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWrite", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWrite(IntPtr target, IntPtr options);

        /// <summary>Paints into a GDI bitmap (HBITMAP); the target gives only dpiX and dpiY.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteBitmap", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWriteBitmap(ref KvCodeOneTarget target, ref KvCodeOneOptions options, IntPtr bitmap);

        /// <summary>Paints into DIB pixels: header (BITMAPINFOHEADER or BITMAPCOREHEADER with its colour
        /// table) gives format and size, the target the pixel memory, resolution and bit order.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteDIB", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWriteDIB(ref KvCodeOneTarget target, ref KvCodeOneOptions options, IntPtr header);

        /// <summary>The same with the header and its colour table in a byte array.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteDIB", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWriteDIB(ref KvCodeOneTarget target, ref KvCodeOneOptions options, byte[] header);

        /// <summary>Writes the symbol's size, quiet zone included, into width and height of the options.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteGetSize", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWriteGetSize(ref KvCodeOneTarget target, ref KvCodeOneOptions options);

        /// <summary>The same with raw pointers, so that either record may be null.</summary>
        [DllImport(Library, EntryPoint = "KvCodeOneWriteGetSize", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvCodeOneWriteGetSize(IntPtr target, IntPtr options);
    }
}
