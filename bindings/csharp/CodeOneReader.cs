// CodeOneReader.cs - the reader's idiomatic face over KvCodeOneRead.cs: pixels
// in a byte array (or unmanaged memory, or what CodeOne.Paint returns) in,
// CodeOneSymbol objects out, statuses as CodeOneReadException. CodeOneBitmap.cs
// adds System.Drawing bitmaps.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace KvCodeOne
{
    /// <summary>The pixel formats the reader takes, bytes in memory order.</summary>
    public enum CodeOnePixelFormat
    {
        Grey8 = KvRead.KV_READ_GREY8,
        Bgr24 = KvRead.KV_READ_BGR24,
        Rgb24 = KvRead.KV_READ_RGB24,
        Bgra32 = KvRead.KV_READ_BGRA32,
        Rgba32 = KvRead.KV_READ_RGBA32,
    }

    /// <summary>A reader status other than KV_READ_OK, named as in kvcodeone_read.h.</summary>
    public class CodeOneReadException : CodeOneException
    {
        public CodeOneReadException(string operation, int code)
            : base(operation, code, NameOf(code), Describe(code)) { }

        /// <summary>The header's name of a reader status, or "status N".</summary>
        public static new string NameOf(int code)
        {
            foreach (var field in typeof(KvRead).GetFields())
                if (field.Name.StartsWith("KV_READ_ERR_") && (int)field.GetValue(null) == code) return field.Name;
            return code == KvRead.KV_READ_OK ? "KV_READ_OK" : "status " + code;
        }

        static string Describe(int code)
        {
            switch (code)
            {
                case KvRead.KV_READ_ERR_WIDTH: return "the image has no width (or a negative one)";
                case KvRead.KV_READ_ERR_HEIGHT: return "the image has no rows (or a negative number)";
                case KvRead.KV_READ_ERR_STRIDE: return "the stride is 0 or narrower than a row";
                case KvRead.KV_READ_ERR_FORMAT: return "not one of the pixel formats";
                case KvRead.KV_READ_ERR_MAXSYMBOLS: return "a negative number of symbols";
                case KvRead.KV_READ_ERR_TOOLARGE: return "the image is larger than 16384 pixels a side or 64 megapixels";
                case KvRead.KV_READ_ERR_MEMORY: return "the reader's memory could not be allocated";
                default: return "the reader refused the call";
            }
        }
    }

    /// <summary>A point in pixels.</summary>
    public struct CodeOnePoint
    {
        public CodeOnePoint(double x, double y) { X = x; Y = y; }
        public double X;
        public double Y;
        public override string ToString() { return string.Format("({0:0.#}, {1:0.#})", X, Y); }
    }

    /// <summary>Bytes of a message in one ECI; Eci is null before the first designation.</summary>
    public sealed class CodeOneEciSegment
    {
        public int? Eci { get; internal set; }
        public byte[] Data { get; internal set; }
    }

    /// <summary>A symbol the reader found.</summary>
    public sealed class CodeOneSymbol
    {
        /// <summary>The message's bytes (GS1: the element string, GS at the separators; ECI: every segment's
        /// bytes, escapes resolved).</summary>
        public byte[] Message { get; internal set; }
        /// <summary>3 to 16, as CodeOneSettings.Version takes it.</summary>
        public int Version { get; internal set; }
        /// <summary>'A' to 'H'; 'S' or 'T' for the small versions (VersionText names their size).</summary>
        public char VersionName { get { return Version <= 10 ? (char)('A' + Version - 3) : Version <= Kv.KV_VERSION_S30 ? 'S' : 'T'; } }
        /// <summary>"A" to "H", or "S-10" to "T-48" for the small versions.</summary>
        public string VersionText { get { return CodeOneSettings.NameOf(Version); } }
        public bool Gs1 { get; internal set; }
        public bool Program { get; internal set; }
        public bool Mirrored { get; internal set; }
        /// <summary>Structured append: position and total, 0 and 0 without.</summary>
        public int AppendPosition { get; internal set; }
        public int AppendTotal { get; internal set; }
        /// <summary>The ECI segments; empty without ECI.</summary>
        public IList<CodeOneEciSegment> Eci { get; internal set; }
        /// <summary>Of the symbol's top edge, degrees clockwise from the image's x axis.</summary>
        public double Angle { get; internal set; }
        /// <summary>Top left, top right, bottom right, bottom left as the symbol stands upright.</summary>
        public CodeOnePoint[] Corners { get; internal set; }
        /// <summary>Codewords the error correction mended, and of them those read as unsure.</summary>
        public int Corrected { get; internal set; }
        public int Erasures { get; internal set; }

        /// <summary>The message as text: GS1 data in its human form "(01)...", else each segment in its ECI's
        /// character set (Latin-1 without one).</summary>
        public string Text
        {
            get
            {
                if (Gs1)
                {
                    try { return CodeOneGs1.HumanForm(Message); }
                    catch (CodeOneGs1Exception) { }
                }
                if (Eci.Count == 0) return Decode(null, Message);
                var text = new StringBuilder();
                foreach (var segment in Eci) text.Append(Decode(segment.Eci, segment.Data));
                return text.ToString();
            }
        }

        // Code pages of the ECIs whose character sets .NET knows by number.
        static readonly Dictionary<int, int> CodePages = new Dictionary<int, int>
        {
            { 1, 28591 }, { 3, 28591 }, { 4, 28592 }, { 5, 28593 }, { 6, 28594 }, { 7, 28595 }, { 8, 28596 },
            { 9, 28597 }, { 10, 28598 }, { 11, 28599 }, { 15, 28603 }, { 17, 28605 }, { 20, 932 }, { 21, 1250 },
            { 22, 1251 }, { 23, 1252 }, { 24, 1256 }, { 25, 1201 }, { 26, 65001 }, { 27, 20127 }, { 28, 950 },
            { 29, 936 }, { 31, 936 }, { 32, 54936 }, { 33, 1200 }, { 34, 12001 }, { 35, 12000 },
        };

        static string Decode(int? eci, byte[] data)
        {
            int page;
            if (eci.HasValue && CodePages.TryGetValue(eci.Value, out page))
            {
                try { return Encoding.GetEncoding(page).GetString(data); }
                catch (ArgumentException) { }
                catch (NotSupportedException) { }
            }
            var text = new StringBuilder(data.Length);
            foreach (byte b in data) text.Append((char)b);  // Latin-1
            return text.ToString();
        }

        public override string ToString() { return "Code One " + VersionName + ": " + Text; }
    }

    public static partial class CodeOneReader
    {
        /// <summary>The reader library's version: major in bits 16-31, minor in bits 0-15.</summary>
        public static uint LibraryVersion { get { return KvReadNative.KvReadGetVersion(); } }

        /// <summary>Every symbol in height rows of width pixels, stride bytes apart, from offset in pixels
        /// (a negative stride: rows bottom-up, the top row last); at most maxSymbols (0: up to 64). An image
        /// without a symbol gives an empty list.</summary>
        public static IList<CodeOneSymbol> Read(byte[] pixels, int width, int height, int stride,
                                                CodeOnePixelFormat format, int maxSymbols = 0, int offset = 0)
        {
            if (pixels == null) throw new ArgumentNullException("pixels");
            if (offset < 0 || offset > pixels.Length) throw new ArgumentOutOfRangeException("offset");
            long rowBytes = (long)width * BytesPerPixel(format);
            long step = Math.Abs((long)stride);
            long topRow = offset;
            // The library reads whatever the description says: the rows must lie inside the array.
            // Descriptions it refuses it refuses before reading, with their status.
            if (width > 0 && height > 0 && step >= rowBytes && rowBytes > 0)
            {
                if (offset + (height - 1) * step + rowBytes > pixels.Length)
                    throw new ArgumentException("pixels is too small for height rows of stride bytes", "pixels");
                if (stride < 0) topRow = offset + (height - 1) * step;
            }
            var handle = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try
            {
                return Read(new IntPtr(handle.AddrOfPinnedObject().ToInt64() + topRow), width, height, stride, format,
                            maxSymbols);
            }
            finally
            {
                handle.Free();
            }
        }

        /// <summary>The same over unmanaged memory that the caller guarantees holds the rows, from the top row.</summary>
        public static IList<CodeOneSymbol> Read(IntPtr pixels, int width, int height, int stride,
                                                CodeOnePixelFormat format, int maxSymbols = 0)
        {
            var image = new KvReadImageDesc
            {
                size = (uint)Marshal.SizeOf(typeof(KvReadImageDesc)),
                format = (int)format,
                width = width,
                height = height,
                stride = stride,
                maxSymbols = maxSymbols,
                pixels = pixels,
            };
            IntPtr results;
            int status = KvReadNative.KvReadImage(ref image, out results);
            if (status != KvRead.KV_READ_OK) throw new CodeOneReadException("KvReadImage", status);
            try
            {
                int count = KvReadNative.KvReadCount(results);
                var found = new List<CodeOneSymbol>(count);
                for (int i = 0; i < count; i++)
                {
                    var record = new KvReadSymbol { size = (uint)Marshal.SizeOf(typeof(KvReadSymbol)), corners = new double[8] };
                    status = KvReadNative.KvReadSymbolAt(results, i, ref record);
                    if (status != KvRead.KV_READ_OK) throw new CodeOneReadException("KvReadSymbolAt", status);
                    found.Add(SymbolOf(record));
                }
                return found;
            }
            finally
            {
                KvReadNative.KvReadFree(results);
            }
        }

        /// <summary>Every symbol in what CodeOne.Paint painted at 24 or 32 bits per pixel. At 32 bits the blue,
        /// green and red bytes are read and the top byte is not: Paint's default dark colour has a top byte of 0.</summary>
        public static IList<CodeOneSymbol> Read(CodeOneImage image, int maxSymbols = 0)
        {
            if (image == null) throw new ArgumentNullException("image");
            if (image.BitsPerPixel == 24)
                return Read(image.Pixels, image.Width, image.Height, image.Stride, CodeOnePixelFormat.Bgr24, maxSymbols);
            if (image.BitsPerPixel != 32)
                throw new ArgumentException("the reader takes what Paint painted at 24 or 32 bits per pixel, not " +
                                            image.BitsPerPixel, "image");
            var bgr = new byte[(long)image.Width * 3 * image.Height];
            for (int y = 0; y < image.Height; y++)
                for (int x = 0; x < image.Width; x++)
                    Array.Copy(image.Pixels, y * image.Stride + x * 4, bgr, (y * image.Width + x) * 3, 3);
            return Read(bgr, image.Width, image.Height, image.Width * 3, CodeOnePixelFormat.Bgr24, maxSymbols);
        }

        static int BytesPerPixel(CodeOnePixelFormat format)
        {
            switch (format)
            {
                case CodeOnePixelFormat.Grey8: return 1;
                case CodeOnePixelFormat.Bgr24: case CodeOnePixelFormat.Rgb24: return 3;
                case CodeOnePixelFormat.Bgra32: case CodeOnePixelFormat.Rgba32: return 4;
                default: return 0;  // refused by the library
            }
        }

        static CodeOneSymbol SymbolOf(KvReadSymbol record)
        {
            var message = new byte[Math.Max(record.dataLength, 0)];
            if (message.Length > 0) Marshal.Copy(record.data, message, 0, message.Length);
            var segments = new List<CodeOneEciSegment>();
            int size = Marshal.SizeOf(typeof(KvReadEciSegment));
            for (int i = 0; i < record.eciCount; i++)
            {
                var segment = (KvReadEciSegment)Marshal.PtrToStructure(
                    new IntPtr(record.eciSegments.ToInt64() + (long)i * size), typeof(KvReadEciSegment));
                int end = message.Length;
                if (i + 1 < record.eciCount)
                    end = ((KvReadEciSegment)Marshal.PtrToStructure(
                        new IntPtr(record.eciSegments.ToInt64() + (long)(i + 1) * size), typeof(KvReadEciSegment))).begin;
                var data = new byte[end - segment.begin];
                Array.Copy(message, segment.begin, data, 0, data.Length);
                segments.Add(new CodeOneEciSegment { Eci = segment.eci < 0 ? (int?)null : segment.eci, Data = data });
            }
            var corners = new CodeOnePoint[4];
            for (int i = 0; i < 4; i++) corners[i] = new CodeOnePoint(record.corners[2 * i], record.corners[2 * i + 1]);
            bool append = (record.flags & KvRead.KV_READ_APPEND) != 0;
            return new CodeOneSymbol
            {
                Message = message,
                Version = record.version,
                Gs1 = (record.flags & KvRead.KV_READ_GS1) != 0,
                Program = (record.flags & KvRead.KV_READ_PROGRAM) != 0,
                Mirrored = (record.flags & KvRead.KV_READ_MIRRORED) != 0,
                AppendPosition = append ? (int)(record.append & 0xFF) : 0,
                AppendTotal = append ? (int)((record.append >> 8) & 0xFF) : 0,
                Eci = segments.AsReadOnly(),
                Angle = record.angle,
                Corners = corners,
                Corrected = record.corrected,
                Erasures = record.erasures,
            };
        }
    }
}
