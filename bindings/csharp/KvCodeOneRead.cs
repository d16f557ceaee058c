// KvCodeOneRead.cs - the declarations of kvcodeone_read.h and kvcodeone_gs1.h
// for .NET and Mono hosts, under the C names: the reader's records, constants
// and five operations (kvcodeone_read.dll, libkvcodeone_read.so elsewhere),
// and the GS1 library's three (kvcodeone_gs1, libkvcodeone_gs1). CodeOneReader.cs
// and CodeOneGs1.cs build the idiomatic faces on these; this file stands alone.
// Conventions as in KvCodeOne.cs: CallingConvention.Winapi, sequential records
// with IntPtr for pointers.
using System;
using System.Runtime.InteropServices;

namespace KvCodeOne
{
    /// <summary>The image to read (KvReadImageDesc): 28 bytes with 4-byte pointers, 32 with 8-byte ones.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct KvReadImageDesc
    {
        public uint size;        // Marshal.SizeOf(typeof(KvReadImageDesc))
        public int format;       // KV_READ_GREY8 .. KV_READ_RGBA32
        public int width;        // pixels across
        public int height;       // rows
        public int stride;       // bytes from one row to the next; negative: rows bottom-up
        public int maxSymbols;   // at most this many symbols; 0 = KV_READ_DEFAULT_SYMBOLS
        public IntPtr pixels;    // first byte of the top row
    }

    /// <summary>One ECI segment of a message (KvReadEciSegment).</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct KvReadEciSegment
    {
        public int eci;    // 0 to 999999; -1 for bytes before the first designation
        public int begin;  // offset into the message bytes
    }

    /// <summary>A symbol found (KvReadSymbol): 112 bytes with 4-byte pointers, 120 with 8-byte ones.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct KvReadSymbol
    {
        public uint size;          // bytes of the record the host provides
        public int version;        // 3 to 10 for A to H, 11 to 16 for S-10 to T-48
        public uint flags;         // KV_READ_ flags
        public uint append;        // bits 0-7 position, bits 8-15 total
        public int dataLength;     // message bytes
        public int corrected;      // codewords the error correction changed
        public int erasures;       // of them, codewords read as unsure
        public int eciCount;       // ECI segments
        public double angle;       // of the symbol's top edge, degrees clockwise from the x axis
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 8)]
        public double[] corners;   // x then y: top left, top right, bottom right, bottom left
        public IntPtr data;        // the message; valid until KvReadFree
        public IntPtr eciSegments; // eciCount KvReadEciSegment; valid until KvReadFree
    }

    /// <summary>Every KV_READ_ and KV_GS1_ constant of the two headers, under its C name.</summary>
    public static class KvRead
    {
        // Pixel formats, bytes in memory order.
        public const int KV_READ_GREY8 = 1;
        public const int KV_READ_BGR24 = 2;
        public const int KV_READ_RGB24 = 3;
        public const int KV_READ_BGRA32 = 4;
        public const int KV_READ_RGBA32 = 5;

        public const int KV_READ_MAX_SIDE = 16384;
        public const int KV_READ_MAX_PIXELS = 67108864;
        public const int KV_READ_DEFAULT_SYMBOLS = 64;

        // Flags of KvReadSymbol.
        public const uint KV_READ_APPEND = 0x0002;
        public const uint KV_READ_PROGRAM = 0x0004;
        public const uint KV_READ_GS1 = 0x0800;
        public const uint KV_READ_ECI = 0x1000;
        public const uint KV_READ_MIRRORED = 0x10000;

        // Status codes.
        public const int KV_READ_OK = 0;
        public const int KV_READ_ERR_NOIMAGE = 10;
        public const int KV_READ_ERR_NORESULTS = 11;
        public const int KV_READ_ERR_RECORD = 12;
        public const int KV_READ_ERR_WIDTH = 21;
        public const int KV_READ_ERR_HEIGHT = 22;
        public const int KV_READ_ERR_STRIDE = 23;
        public const int KV_READ_ERR_NOPIXELS = 24;
        public const int KV_READ_ERR_FORMAT = 25;
        public const int KV_READ_ERR_MAXSYMBOLS = 26;
        public const int KV_READ_ERR_TOOLARGE = 30;
        public const int KV_READ_ERR_INDEX = 40;
        public const int KV_READ_ERR_MEMORY = 92;

        // kvcodeone_gs1.h
        public const int KV_GS1_MAX_ELEMENT_STRING = 3000;
        public const int KV_GS1_ERROR_CAPACITY = 256;
        public const int KV_GS1_OK = 0;
        public const int KV_GS1_ERR_ARGUMENT = 10;
        public const int KV_GS1_ERR_SPACE = 20;
        public const int KV_GS1_ERR_INVALID = 56;
        public const int KV_GS1_ERR_MEMORY = 92;
    }

    /// <summary>The reader's five operations.</summary>
    public static class KvReadNative
    {
        /// <summary>kvcodeone_read.dll on Windows, libkvcodeone_read.so (or .dylib) elsewhere.</summary>
        public const string Library = "kvcodeone_read";

        [DllImport(Library, EntryPoint = "KvReadGetVersion", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern uint KvReadGetVersion();

        /// <summary>Reads every symbol of the image; on KV_READ_OK results is a handle for KvReadFree.</summary>
        [DllImport(Library, EntryPoint = "KvReadImage", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvReadImage(ref KvReadImageDesc image, out IntPtr results);

        [DllImport(Library, EntryPoint = "KvReadCount", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvReadCount(IntPtr results);

        [DllImport(Library, EntryPoint = "KvReadSymbolAt", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvReadSymbolAt(IntPtr results, int index, ref KvReadSymbol symbol);

        [DllImport(Library, EntryPoint = "KvReadFree", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern void KvReadFree(IntPtr results);
    }

    /// <summary>The GS1 library's three operations.</summary>
    public static class KvGs1Native
    {
        /// <summary>kvcodeone_gs1.dll on Windows, libkvcodeone_gs1.so (or .dylib) elsewhere.</summary>
        public const string Library = "kvcodeone_gs1";

        [DllImport(Library, EntryPoint = "KvGs1GetVersion", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern uint KvGs1GetVersion();

        /// <summary>The element string of the human form text; error gets one NUL-terminated line.</summary>
        [DllImport(Library, EntryPoint = "KvGs1Parse", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvGs1Parse(byte[] text, int textLength, byte[] elementString, int capacity,
                                            out int length, byte[] error, int errorCapacity);

        /// <summary>The human form, in parentheses, of an element string.</summary>
        [DllImport(Library, EntryPoint = "KvGs1HumanForm", CallingConvention = CallingConvention.Winapi, ExactSpelling = true)]
        public static extern int KvGs1HumanForm(byte[] elementString, int length, byte[] text, int capacity,
                                                out int textLength);
    }
}
