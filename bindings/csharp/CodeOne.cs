// CodeOne.cs - an idiomatic C# face of kvcodeone over the declarations in
// KvCodeOne.cs: byte arrays in, pixels into a caller's buffer, statuses as
// CodeOneException. CodeOneBitmap.cs adds System.Drawing bitmaps where that
// assembly is available.
using System;
using System.Runtime.InteropServices;

namespace KvCodeOne
{
    /// <summary>A status other than KV_OK, named as in the header.</summary>
    public class CodeOneException : Exception
    {
        public CodeOneException(string operation, int code)
            : this(operation, code, NameOf(code), Describe(code)) { }

        /// <summary>For the statuses of the other libraries, named and described by their headers.</summary>
        protected CodeOneException(string operation, int code, string name, string description)
            : base(string.Format("{0} returned {1} ({2}): {3}", operation, name, code, description))
        {
            Operation = operation;
            Code = code;
        }

        /// <summary>The operation that failed, e.g. "KvCodeOneWrite".</summary>
        public string Operation { get; private set; }

        /// <summary>The status as the library returned it.</summary>
        public int Code { get; private set; }

        /// <summary>The status as a KvStatus (its name is the header's, e.g. KV_ERR_FITX).</summary>
        public KvStatus Status { get { return (KvStatus)Code; } }

        /// <summary>The header's name of a status: "KV_ERR_TOOLONG", or "status 99" for none.</summary>
        public static string NameOf(int code)
        {
            return Enum.IsDefined(typeof(KvStatus), code) ? ((KvStatus)code).ToString() : "status " + code;
        }

        static string Describe(int code)
        {
            switch (code)
            {
                case Kv.KV_OK: return "success";
                case Kv.KV_ERR_NOOPTIONS: return "no options record";
                case Kv.KV_ERR_NOTARGET: return "no target record";
                case Kv.KV_ERR_WIDTH: return "the surface has no width (or a negative one)";
                case Kv.KV_ERR_HEIGHT: return "the surface has no rows (or a negative number)";
                case Kv.KV_ERR_STRIDE: return "the stride is 0 or narrower than a row";
                case Kv.KV_ERR_NODATA: return "no message, or a bad message length";
                case Kv.KV_ERR_FORMAT: return "bits per pixel not 1, 4, 8, 16, 24 or 32";
                case Kv.KV_ERR_PLANES: return "the surface does not have one plane";
                case Kv.KV_ERR_RESOLUTION: return "inches or millimetres without a resolution, or a negative one";
                case Kv.KV_ERR_BITMAP: return "the bitmap or DIB header is missing or unreadable";
                case Kv.KV_ERR_VERSION: return "version neither automatic nor 3 to 10 (A to H) nor 11 to 16 (S-10 to T-48)";
                case Kv.KV_ERR_FITX: return "the symbol does not fit across the box";
                case Kv.KV_ERR_FITY: return "the symbol does not fit down the box";
                case Kv.KV_ERR_TOOLONG: return "the message is too long for the version";
                case Kv.KV_ERR_APPEND: return "structured-append position or total out of range";
                case Kv.KV_ERR_GS1: return "not a GS1 element string the library can write (empty, a misplaced GS, or with bytes-only or ECI)";
                case Kv.KV_ERR_ECI: return "a backslash in the ECI message followed by neither a backslash nor six digits";
                case Kv.KV_ERR_S_DATA: return "version S takes one number of at most 6, 12 or 18 digits, without a leading zero, and no append, programming, GS1, ECI or bytes-only";
                case Kv.KV_ERR_MEMORY: return "no pixel memory, it cannot be locked or allocated, or it is too small";
                default: return "unknown status";
            }
        }
    }

    /// <summary>Units of the placement box and of the size query's answer.</summary>
    public enum CodeOneUnits
    {
        Pixels = Kv.KV_UNITS_PIXELS,
        Inch100 = Kv.KV_UNITS_INCH100,     // hundredths of an inch
        Millimetres = Kv.KV_UNITS_MM,
    }

    /// <summary>Where the symbol sits in its box; the default is the top left corner.</summary>
    [Flags]
    public enum CodeOneAlign : uint
    {
        TopLeft = 0,
        Right = Kv.KV_ALIGN_RIGHT,
        HorizontalCenter = Kv.KV_ALIGN_HCENTER,
        Bottom = Kv.KV_ALIGN_BOTTOM,
        VerticalCenter = Kv.KV_ALIGN_VCENTER,
        Center = Kv.KV_ALIGN_HCENTER | Kv.KV_ALIGN_VCENTER,
    }

    /// <summary>A width and height, in the units they were asked in.</summary>
    public struct CodeOneSize
    {
        public CodeOneSize(int width, int height) { Width = width; Height = height; }
        public int Width;
        public int Height;
        public override string ToString() { return Width + " x " + Height; }
    }

    /// <summary>Everything about a symbol besides its message and its surface.</summary>
    public sealed class CodeOneSettings
    {
        public CodeOneSettings()
        {
            DpiX = 300;
        }

        /// <summary>0 lets the library choose among A to H; 3 to 10 are A to H, 11 to 16 S-10 to T-48 (see VersionOf).</summary>
        public int Version { get; set; }

        /// <summary>Module width in thousandths of an inch; modules are at least 5 pixels.</summary>
        public int ModuleSize { get; set; }

        /// <summary>Resolution of the surface in dots per inch (a Bitmap's own is used for a Bitmap).</summary>
        public int DpiX { get; set; }

        /// <summary>Vertical resolution; 0 takes DpiX.</summary>
        public int DpiY { get; set; }

        /// <summary>The placement box: units, corner and size (0 = up to the surface's edge).</summary>
        public CodeOneUnits Units { get; set; }
        public int Left { get; set; }
        public int Top { get; set; }
        public int Width { get; set; }
        public int Height { get; set; }
        public CodeOneAlign Align { get; set; }

        /// <summary>Structured append: this symbol's position (1 and up) among Total; 0 and 0 for none.</summary>
        public int AppendPosition { get; set; }
        public int AppendTotal { get; set; }

        /// <summary>Adds the reader-programming marker.</summary>
        public bool Program { get; set; }

        /// <summary>The whole message in Byte mode.</summary>
        public bool BytesOnly { get; set; }

        /// <summary>The fewest data codewords of any choice of modes (GS1 and ECI messages always have them);
        /// without it a plain message keeps the encoding it always had.</summary>
        public bool Smallest { get; set; }

        /// <summary>The message is a GS1 element string: each GS byte (0x1D) separates two elements.</summary>
        public bool Gs1 { get; set; }

        /// <summary>The message is in the ECI protocol form: \dddddd designates an ECI, \\ is a backslash.</summary>
        public bool Eci { get; set; }

        /// <summary>The message is one segment of this ECI (0 to 999999), as the command's --eci N writes it:
        /// its bytes as they are, backslashes included (26 is UTF-8). Not with Eci or Gs1.</summary>
        public int? EciNumber { get; set; }

        /// <summary>Leaves light areas unpainted (more than 1 bit per pixel).</summary>
        public bool Transparent { get; set; }

        /// <summary>Dark and light colours as 0x00BBGGRR (ColorTranslator.ToWin32); null: black and white.
        /// Into a plain buffer they reach the library as they are, which stores them unchanged at
        /// 16 and 32 bits per pixel.</summary>
        public uint? ForeColor { get; set; }
        public uint? BackColor { get; set; }

        /// <summary>1 and 4 bits per pixel: 0 leftmost pixel in the high bits, 1 in the low bits.</summary>
        public byte BitOrder { get; set; }

        /// <summary>1 bit per pixel in a buffer: 0 paints dark modules as 1 bits, anything else as 0 bits.</summary>
        public byte MonoPolarity { get; set; }

        /// <summary>A copy to change without touching this one.</summary>
        public CodeOneSettings Clone()
        {
            return (CodeOneSettings)MemberwiseClone();
        }

        /// <summary>The version number of a letter A to H.</summary>
        public static int VersionOf(char letter)
        {
            char c = char.ToUpperInvariant(letter);
            if (c < 'A' || c > 'H') throw new ArgumentOutOfRangeException("letter", letter, "Code One versions are A to H");
            return 3 + (c - 'A');
        }

        static readonly string[] SmallVersionNames = { "S-10", "S-20", "S-30", "T-16", "T-32", "T-48" };

        /// <summary>The version number of "A" to "H" or "S-10" to "T-48".</summary>
        public static int VersionOf(string name)
        {
            if (name == null) throw new ArgumentNullException("name");
            string upper = name.Trim().ToUpperInvariant();
            int small = Array.IndexOf(SmallVersionNames, upper);
            if (small >= 0) return Kv.KV_VERSION_S10 + small;
            if (upper.Length == 1) return VersionOf(upper[0]);
            throw new ArgumentOutOfRangeException("name", name, "Code One versions are A to H, S-10 to S-30 and T-16 to T-48");
        }

        /// <summary>"A" to "H", "S-10" to "T-48", or null for any other number.</summary>
        public static string NameOf(int version)
        {
            if (version >= 3 && version <= 10) return ((char)('A' + version - 3)).ToString();
            if (version >= Kv.KV_VERSION_S10 && version <= Kv.KV_VERSION_T48) return SmallVersionNames[version - Kv.KV_VERSION_S10];
            return null;
        }
    }

    /// <summary>A symbol painted into a buffer of its own (CodeOne.Paint).</summary>
    public sealed class CodeOneImage
    {
        public byte[] Pixels { get; internal set; }
        public int Width { get; internal set; }
        public int Height { get; internal set; }
        /// <summary>Bytes from one row to the next (rows top-down, each a multiple of 4 bytes).</summary>
        public int Stride { get; internal set; }
        public int BitsPerPixel { get; internal set; }
    }

    public static partial class CodeOne
    {
        /// <summary>The library's version: major in bits 16-31, minor in bits 0-15.</summary>
        public static uint LibraryVersion { get { return KvNative.KvCodeOneWriteGetVersion(); } }

        /// <summary>The symbol's width and height, quiet zone included, in the settings' units.</summary>
        public static CodeOneSize GetSize(byte[] message, CodeOneSettings settings = null)
        {
            settings = settings ?? new CodeOneSettings();
            var target = NewTarget(settings.DpiX, settings.DpiY);
            using (var data = new PinnedMessage(message, settings))
            {
                KvCodeOneOptions options = NewOptions(settings, data);
                Check("KvCodeOneWriteGetSize", KvNative.KvCodeOneWriteGetSize(ref target, ref options));
                return new CodeOneSize(options.width, options.height);
            }
        }

        /// <summary>Paints the symbol into pixels, a surface of width by height pixels whose rows are
        /// stride bytes apart, starting at offset (a negative stride: rows bottom-up, the top row last).
        /// The placement box of the settings lies on that surface.</summary>
        public static void Write(byte[] message, byte[] pixels, int width, int height, int stride, int bitsPerPixel,
                                 CodeOneSettings settings = null, int offset = 0)
        {
            if (pixels == null) throw new ArgumentNullException("pixels");
            if (offset < 0 || offset > pixels.Length) throw new ArgumentOutOfRangeException("offset");
            long topRow = offset;
            long rowBytes = ((long)width * bitsPerPixel + 7) / 8;
            long step = Math.Abs((long)stride);
            // The library paints whatever the target describes and cannot know the array's length:
            // make sure the rows lie inside it. Surfaces it refuses (no width or rows, a stride
            // narrower than a row, another format) it refuses before painting, with their status.
            if (width > 0 && height > 0 && step >= rowBytes && IsFormat(bitsPerPixel))
            {
                if (offset + (height - 1) * step + rowBytes > pixels.Length)
                    throw new ArgumentException("pixels is too small for height rows of stride bytes", "pixels");
                if (stride < 0) topRow = offset + (height - 1) * step;
            }
            var handle = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try
            {
                IntPtr bits = new IntPtr(handle.AddrOfPinnedObject().ToInt64() + topRow);
                WriteInto(message, bits, width, height, stride, bitsPerPixel, settings ?? new CodeOneSettings(), null);
            }
            finally
            {
                handle.Free();
            }
        }

        /// <summary>Paints into unmanaged memory that the caller guarantees holds height rows of width
        /// pixels, stride bytes apart, from bits (the top row).</summary>
        public static void Write(byte[] message, IntPtr bits, int width, int height, int stride, int bitsPerPixel,
                                 CodeOneSettings settings = null)
        {
            WriteInto(message, bits, width, height, stride, bitsPerPixel, settings ?? new CodeOneSettings(), null);
        }

        /// <summary>Paints the symbol into a packed DIB: a BITMAPINFOHEADER (or BITMAPCOREHEADER), its
        /// colour table and its rows, in one array from offset on (the layout of CF_DIB clipboard data
        /// and of a .bmp file after its 14-byte file header). The DIB's own colour table decides the
        /// pixel values of indexed formats; the resolution is the settings'.</summary>
        public static void WriteDib(byte[] message, byte[] dib, CodeOneSettings settings = null, int offset = 0)
        {
            if (dib == null) throw new ArgumentNullException("dib");
            if (offset < 0 || offset > dib.Length - 4) throw new ArgumentOutOfRangeException("offset");
            settings = settings ?? new CodeOneSettings();
            long pixelsAt = DibPixelOffset(dib, offset);
            var handle = GCHandle.Alloc(dib, GCHandleType.Pinned);
            try
            {
                long start = handle.AddrOfPinnedObject().ToInt64();
                var target = NewTarget(settings.DpiX, settings.DpiY);
                target.bmBits = pixelsAt >= 0 ? new IntPtr(start + pixelsAt) : IntPtr.Zero;
                target.bitOrder = settings.BitOrder;
                using (var data = new PinnedMessage(message, settings))
                {
                    KvCodeOneOptions options = NewOptions(settings, data);
                    Check("KvCodeOneWriteDIB", KvNative.KvCodeOneWriteDIB(ref target, ref options, new IntPtr(start + offset)));
                }
            }
            finally
            {
                handle.Free();
            }
        }

        // Where the rows of the packed DIB at offset begin, after making sure that its header,
        // colour table and rows lie inside the array; -1 for a header the library refuses
        // before it reads further (another header size, a bit count it does not take).
        static long DibPixelOffset(byte[] dib, int offset)
        {
            uint headerSize = BitConverter.ToUInt32(dib, offset);
            long width, height, bitCount, entries, entrySize, masks = 0;
            if (headerSize == 40)
            {
                if (offset + 40L > dib.Length) throw new ArgumentException("dib is shorter than its header", "dib");
                width = Math.Abs((long)BitConverter.ToInt32(dib, offset + 4));
                height = Math.Abs((long)BitConverter.ToInt32(dib, offset + 8));
                bitCount = BitConverter.ToUInt16(dib, offset + 14);
                uint compression = BitConverter.ToUInt32(dib, offset + 16);
                uint used = BitConverter.ToUInt32(dib, offset + 32);
                entries = bitCount <= 8 ? 1L << (int)bitCount : 0;
                if (used != 0 && used < entries) entries = used;
                entrySize = 4;
                if (compression == 3 && (bitCount == 16 || bitCount == 32)) masks = 12;  // BI_BITFIELDS
            }
            else if (headerSize == 12)
            {
                if (offset + 12L > dib.Length) throw new ArgumentException("dib is shorter than its header", "dib");
                width = BitConverter.ToUInt16(dib, offset + 4);
                height = BitConverter.ToUInt16(dib, offset + 6);
                bitCount = BitConverter.ToUInt16(dib, offset + 10);
                entries = bitCount <= 8 ? 1L << (int)bitCount : 0;
                entrySize = 3;
            }
            else
            {
                return -1;
            }
            if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
                return -1;
            long rows = offset + headerSize + masks + entries * entrySize;
            long rowBytes = (width * bitCount + 31) / 32 * 4;
            if (rows + rowBytes * height > dib.Length)
                throw new ArgumentException("dib is shorter than its header, colour table and rows", "dib");
            return rows;
        }

        /// <summary>Paints the symbol into a new buffer of exactly its size (pixel units, the box ignored).</summary>
        public static CodeOneImage Paint(byte[] message, int bitsPerPixel = 24, CodeOneSettings settings = null)
        {
            settings = settings ?? new CodeOneSettings();
            if (!IsFormat(bitsPerPixel)) throw new ArgumentOutOfRangeException("bitsPerPixel", bitsPerPixel, "1, 4, 8, 16, 24 or 32");
            var whole = settings.Clone();
            whole.Units = CodeOneUnits.Pixels;
            whole.Left = whole.Top = whole.Width = whole.Height = 0;
            CodeOneSize size = GetSize(message, whole);
            int stride = (int)(((long)size.Width * bitsPerPixel + 31) / 32 * 4);
            var image = new CodeOneImage
            {
                Pixels = new byte[(long)stride * size.Height],
                Width = size.Width,
                Height = size.Height,
                Stride = stride,
                BitsPerPixel = bitsPerPixel,
            };
            Write(message, image.Pixels, size.Width, size.Height, stride, bitsPerPixel, whole);
            return image;
        }

        // ---- shared by the overloads ----

        // Per-surface choices that override the settings (a Bitmap's colour rules).
        internal sealed class SurfaceRules
        {
            public int DpiX { get; set; }
            public int DpiY { get; set; }
            public uint? ForePixelColor { get; set; }  // colour values as the library takes them
            public uint? BackPixelColor { get; set; }
            public byte? MonoPolarity { get; set; }
        }

        internal static void WriteInto(byte[] message, IntPtr bits, int width, int height, int stride, int bitsPerPixel,
                                       CodeOneSettings settings, SurfaceRules rules)
        {
            if (bitsPerPixel < 0 || bitsPerPixel > ushort.MaxValue) throw new ArgumentOutOfRangeException("bitsPerPixel");
            var target = NewTarget(rules != null ? rules.DpiX : settings.DpiX, rules != null ? rules.DpiY : settings.DpiY);
            target.bmWidth = width;
            target.bmHeight = height;
            target.bmWidthBytes = stride;
            target.bmPlanes = 1;
            target.bmBitsPixel = (ushort)bitsPerPixel;
            target.bmBits = bits;
            target.bitOrder = settings.BitOrder;
            target.monoPolarity = rules != null && rules.MonoPolarity.HasValue ? rules.MonoPolarity.Value : settings.MonoPolarity;
            using (var data = new PinnedMessage(message, settings))
            {
                KvCodeOneOptions options = NewOptions(settings, data);
                if (rules != null && (rules.ForePixelColor.HasValue || rules.BackPixelColor.HasValue))
                {
                    options.flags |= Kv.KV_COLORS;
                    options.foreColor = rules.ForePixelColor ?? 0x00000000u;
                    options.backColor = rules.BackPixelColor ?? 0xFFFFFFFFu;
                }
                Check("KvCodeOneWrite", KvNative.KvCodeOneWrite(ref target, ref options));
            }
        }

        internal static void Check(string operation, int status)
        {
            if (status != Kv.KV_OK) throw new CodeOneException(operation, status);
        }

        static bool IsFormat(int bitsPerPixel)
        {
            switch (bitsPerPixel)
            {
                case 1: case 4: case 8: case 16: case 24: case 32: return true;
                default: return false;
            }
        }

        static KvCodeOneTarget NewTarget(int dpiX, int dpiY)
        {
            var target = new KvCodeOneTarget();
            target.dpiX = dpiX;
            target.dpiY = dpiY;
            target.recordSize = (uint)Marshal.SizeOf(typeof(KvCodeOneTarget));
            return target;
        }

        static KvCodeOneOptions NewOptions(CodeOneSettings s, PinnedMessage data)
        {
            var options = new KvCodeOneOptions();
            Check("KvCodeOneWriteInit", KvNative.KvCodeOneWriteInit(ref options, (uint)Marshal.SizeOf(typeof(KvCodeOneOptions))));
            options.units = (int)s.Units;
            options.left = s.Left;
            options.top = s.Top;
            options.width = s.Width;
            options.height = s.Height;
            options.flags = (uint)s.Align;
            if (s.Program) options.flags |= Kv.KV_PROGRAM;
            if (s.BytesOnly) options.flags |= Kv.KV_BYTES_ONLY;
            if (s.Smallest) options.flags |= Kv.KV_SMALLEST;
            if (s.Gs1) options.flags |= Kv.KV_GS1;
            if (s.Eci || s.EciNumber.HasValue) options.flags |= Kv.KV_ECI;
            if (s.Transparent) options.flags |= Kv.KV_TRANSPARENT;
            if (s.AppendPosition != 0 || s.AppendTotal != 0)
            {
                if (s.AppendPosition < 0 || s.AppendPosition > 255 || s.AppendTotal < 0 || s.AppendTotal > 255)
                    throw new ArgumentOutOfRangeException("settings", "AppendPosition and AppendTotal take 0 to 255");
                options.flags |= Kv.KV_APPEND;
                options.append = (uint)s.AppendPosition | ((uint)s.AppendTotal << 8);
            }
            if (s.ForeColor.HasValue || s.BackColor.HasValue)
            {
                options.flags |= Kv.KV_COLORS;
                options.foreColor = s.ForeColor ?? 0x00000000u;
                options.backColor = s.BackColor ?? 0xFFFFFFFFu;
            }
            options.moduleSize = s.ModuleSize;
            options.version = s.Version;
            options.data = data.Address;
            options.dataLength = data.Length;
            return options;
        }

        // The message pinned for one call. An empty message is passed as a
        // zero byte with length 0, which the library reads as no bytes.
        sealed class PinnedMessage : IDisposable
        {
            static readonly byte[] Empty = new byte[1];
            GCHandle handle;

            public PinnedMessage(byte[] message, CodeOneSettings settings)
            {
                if (message == null) throw new ArgumentNullException("message");
                if (settings.EciNumber.HasValue) message = EciSegment(settings, message);
                handle = GCHandle.Alloc(message.Length > 0 ? message : Empty, GCHandleType.Pinned);
                Length = message.Length;
            }

            // One segment in the ECI protocol form: the designation, then the bytes with their
            // backslashes doubled so that none of them reads as an escape.
            static byte[] EciSegment(CodeOneSettings settings, byte[] message)
            {
                int eci = settings.EciNumber.Value;
                if (eci < 0 || eci > 999999)
                    throw new ArgumentOutOfRangeException("settings", eci, "EciNumber takes 0 to 999999");
                if (settings.Eci || settings.Gs1)
                    throw new ArgumentException("EciNumber goes with neither Eci (the escape form) nor Gs1", "settings");
                var form = new System.Collections.Generic.List<byte>(message.Length + 8);
                form.AddRange(System.Text.Encoding.ASCII.GetBytes("\\" + eci.ToString("D6")));
                foreach (byte b in message)
                {
                    form.Add(b);
                    if (b == (byte)'\\') form.Add(b);
                }
                return form.ToArray();
            }

            public IntPtr Address { get { return handle.AddrOfPinnedObject(); } }
            public int Length { get; private set; }

            public void Dispose()
            {
                if (handle.IsAllocated) handle.Free();
            }
        }
    }
}
