// The C# declarations and wrapper against libkvcodeone: records and constants
// as the C header has them, every status, and symbols painted into managed
// memory read back to their exact messages.
//
//   mono kvcodeone_csharp_tests.exe path/to/kvcodeone.h
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;

namespace KvCodeOne.Tests
{
    static partial class Tests
    {
        static string headerText;
        static string headerPath;

        static int Main(string[] args)
        {
            if (args.Length != 1)
            {
                Console.Error.WriteLine("usage: kvcodeone_csharp_tests.exe path/to/kvcodeone.h");
                return 2;
            }
            headerPath = args[0];
            headerText = File.ReadAllText(args[0]);

            var runner = new Runner();
            runner.Add("Records.SizesFollowPointerWidth", RecordSizesFollowPointerWidth);
            runner.Add("Records.FieldsMatchTheHeader", RecordFieldsMatchTheHeader);
            runner.Add("Constants.EveryConstantOfTheHeader", EveryConstantOfTheHeader);
            runner.Add("Native.VersionAndInit", VersionAndInit);
            runner.Add("Native.EveryStatusReachable", EveryStatusReachable);
            runner.Add("Wrapper.StatusesAsExceptions", StatusesAsExceptions);
            runner.Add("Wrapper.SizeQuery", SizeQuery);
            runner.Add("Wrapper.RoundTripEveryFormat", RoundTripEveryFormat);
            runner.Add("Wrapper.RoundTripBinaryAndModes", RoundTripBinaryAndModes);
            runner.Add("Wrapper.HeaderOptionsReadBack", HeaderOptionsReadBack);
            runner.Add("Wrapper.Gs1AndEciReadBack", Gs1AndEciReadBack);
            runner.Add("Wrapper.CallersBufferWithBoxAndStride", CallersBufferWithBoxAndStride);
            runner.Add("Wrapper.BufferTooSmallIsRefused", BufferTooSmallIsRefused);
            runner.Add("Wrapper.ColoursReachThePixels", ColoursReachThePixels);
            runner.Add("Readme.Example", ReadmeExampleReadsBack);
            string bmp = Environment.GetEnvironmentVariable("KVCODEONE_EXAMPLE_BMP");
            if (!string.IsNullOrEmpty(bmp)) runner.Add("Example.BmpReadsBack", () => ExampleBmpReadsBack(bmp));
            AddDibTests(runner);
            AddReaderTests(runner);
            AddDrawingTests(runner);
            return runner.Run();
        }

        static partial void AddDrawingTests(Runner runner);

        // ---- records ----

        static void RecordSizesFollowPointerWidth()
        {
            int options = Marshal.SizeOf(typeof(KvCodeOneOptions));
            int target = Marshal.SizeOf(typeof(KvCodeOneTarget));
            Expect.Equal(IntPtr.Size == 4 ? 64 : 80, options, "KvCodeOneOptions with " + IntPtr.Size + "-byte pointers");
            Expect.Equal(IntPtr.Size == 4 ? 48 : 64, target, "KvCodeOneTarget with " + IntPtr.Size + "-byte pointers");
            Expect.Equal(Helper.KvTestRecordSize(Helper.Options), options, "KvCodeOneOptions as C lays it out");
            Expect.Equal(Helper.KvTestRecordSize(Helper.Target), target, "KvCodeOneTarget as C lays it out");
        }

        // Field names of a struct of the header, in declaration order.
        static List<string> HeaderFields(string record)
        {
            Match m = Regex.Match(headerText, @"typedef\s+struct\s+" + record + @"\s*\{(.*?)\}\s*" + record + @"\s*;", RegexOptions.Singleline);
            Expect.True(m.Success, record + " is declared in the header");
            string body = Regex.Replace(m.Groups[1].Value, @"/\*.*?\*/", "", RegexOptions.Singleline);
            return Regex.Matches(body, @"(\w+)\s*(\[\s*\d+\s*\])?\s*;").Cast<Match>().Select(f => f.Groups[1].Value).ToList();
        }

        static void ExpectRecord(Type type, int record, string name)
        {
            List<Helper.Field> c = Helper.Fields(record);
            List<string> header = HeaderFields(name);
            Expect.Equal(string.Join(" ", header), string.Join(" ", c.Select(f => f.Name)), name + ": the test helper's fields are the header's");
            FieldInfo[] mine = type.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance);
            Expect.Equal(c.Count, mine.Length, name + ": number of fields");
            foreach (Helper.Field f in c)
            {
                FieldInfo field = type.GetField(f.Name);
                Expect.True(field != null, name + "." + f.Name + " is declared in C#");
                Expect.Equal(f.Offset, (int)Marshal.OffsetOf(type, f.Name), name + "." + f.Name + " offset");
                Expect.Equal(f.Size, Marshal.SizeOf(field.FieldType), name + "." + f.Name + " size");
                Type t = field.FieldType;
                bool kindOk;
                switch (f.Kind)
                {
                    case 'u': kindOk = t == typeof(byte) || t == typeof(ushort) || t == typeof(uint); break;
                    case 's': kindOk = t == typeof(sbyte) || t == typeof(short) || t == typeof(int); break;
                    case 'p': kindOk = t == typeof(IntPtr); break;
                    default: kindOk = true; break;  // a byte array of the same size
                }
                Expect.True(kindOk, name + "." + f.Name + ": C kind '" + f.Kind + "' declared as " + t.Name);
            }
        }

        static void RecordFieldsMatchTheHeader()
        {
            ExpectRecord(typeof(KvCodeOneOptions), Helper.Options, "KvCodeOneOptions");
            ExpectRecord(typeof(KvCodeOneTarget), Helper.Target, "KvCodeOneTarget");
        }

        // ---- constants ----

        static void EveryConstantOfTheHeader()
        {
            var header = new Dictionary<string, long>();
            foreach (Match m in Regex.Matches(headerText, @"^#define\s+(KV_\w+)\s+(0x[0-9A-Fa-f]+|\d+)[uUlL]*\b", RegexOptions.Multiline))
            {
                string text = m.Groups[2].Value;
                header[m.Groups[1].Value] = text.StartsWith("0x") ? Convert.ToInt64(text.Substring(2), 16) : long.Parse(text);
            }
            Expect.True(header.Count >= 30, "the header's constants were found (" + header.Count + ")");
            var mine = typeof(Kv).GetFields(BindingFlags.Public | BindingFlags.Static)
                .ToDictionary(f => f.Name, f => Convert.ToInt64(f.GetValue(null)));
            foreach (var c in header)
            {
                Expect.True(mine.ContainsKey(c.Key), c.Key + " is declared in Kv");
                Expect.Equal(c.Value, mine[c.Key], c.Key);
            }
            foreach (var name in mine.Keys) Expect.True(header.ContainsKey(name), name + " is in the header");

            var statuses = header.Where(c => c.Key == "KV_OK" || c.Key.StartsWith("KV_ERR_")).ToDictionary(c => c.Key, c => c.Value);
            var names = Enum.GetNames(typeof(KvStatus));
            Expect.Equal(statuses.Count, names.Length, "KvStatus has every status");
            foreach (var n in names) Expect.Equal(statuses[n], Convert.ToInt64(Enum.Parse(typeof(KvStatus), n)), "KvStatus." + n);
        }

        // ---- the declarations ----

        static void VersionAndInit()
        {
            Expect.Equal(0x00020018u, KvNative.KvCodeOneWriteGetVersion(), "KvCodeOneWriteGetVersion");
            Expect.Equal(0x00020018u, CodeOne.LibraryVersion, "CodeOne.LibraryVersion");

            var options = new KvCodeOneOptions { units = 7, left = 7, version = 9, foreColor = 5 };
            uint whole = (uint)Marshal.SizeOf(typeof(KvCodeOneOptions));
            Expect.Equal(0, KvNative.KvCodeOneWriteInit(ref options, whole + 100), "Init with a longer length");
            Expect.Equal(whole, options.size, "size");
            Expect.Equal(0, options.units + options.left + options.version, "defaults");
            Expect.Equal(0u, options.foreColor, "foreColor");
            Expect.Equal(0xFFFFFFFFu, options.backColor, "backColor");

            // A shorter length writes only that much.
            options = new KvCodeOneOptions { units = 7, left = 7, top = 7, width = 7 };
            Expect.Equal(0, KvNative.KvCodeOneWriteInit(ref options, 16), "Init with 16 bytes");
            Expect.Equal(16u, options.size, "size after 16 bytes");
            Expect.Equal(0, options.left + options.top, "left and top cleared");
            Expect.Equal(7, options.width, "width beyond 16 bytes untouched");

            Expect.Equal(Kv.KV_ERR_NOOPTIONS, KvNative.KvCodeOneWriteInit(IntPtr.Zero, whole), "Init without a record");
        }

        // A small 8-bit surface and options for the raw calls.
        sealed class RawCall : IDisposable
        {
            public KvCodeOneTarget Target;
            public KvCodeOneOptions Options;
            readonly GCHandle pixels, message;

            public RawCall(string text, int width = 200, int height = 200)
            {
                var buffer = new byte[width * height];
                pixels = GCHandle.Alloc(buffer, GCHandleType.Pinned);
                message = GCHandle.Alloc(Encoding.ASCII.GetBytes(text + "\0"), GCHandleType.Pinned);
                Target = new KvCodeOneTarget
                {
                    bmWidth = width, bmHeight = height, bmWidthBytes = width, bmPlanes = 1, bmBitsPixel = 8,
                    bmBits = pixels.AddrOfPinnedObject(), dpiX = 300,
                    recordSize = (uint)Marshal.SizeOf(typeof(KvCodeOneTarget)),
                };
                KvNative.KvCodeOneWriteInit(ref Options, (uint)Marshal.SizeOf(typeof(KvCodeOneOptions)));
                Options.data = message.AddrOfPinnedObject();
                Options.dataLength = text.Length;
            }

            public int Write() { return KvNative.KvCodeOneWrite(ref Target, ref Options); }
            public int GetSize() { return KvNative.KvCodeOneWriteGetSize(ref Target, ref Options); }

            public void Dispose()
            {
                pixels.Free();
                message.Free();
            }
        }

        // Each status of the header, produced through the declarations.
        static void EveryStatusReachable()
        {
            var cases = new List<KeyValuePair<int, Func<RawCall, int>>>
            {
                Case(Kv.KV_OK, c => c.Write()),
                Case(Kv.KV_ERR_NOOPTIONS, c =>
                {
                    IntPtr target = Marshal.AllocHGlobal(Marshal.SizeOf(typeof(KvCodeOneTarget)));
                    try
                    {
                        Marshal.StructureToPtr(c.Target, target, false);
                        return KvNative.KvCodeOneWrite(target, IntPtr.Zero);
                    }
                    finally { Marshal.FreeHGlobal(target); }
                }),
                Case(Kv.KV_ERR_NOTARGET, c => KvNative.KvCodeOneWrite(IntPtr.Zero, IntPtr.Zero)),
                Case(Kv.KV_ERR_NOTARGET, c => KvNative.KvCodeOneWriteGetSize(IntPtr.Zero, IntPtr.Zero)),
                Case(Kv.KV_ERR_WIDTH, c => { c.Target.bmWidth = 0; return c.Write(); }),
                Case(Kv.KV_ERR_HEIGHT, c => { c.Target.bmHeight = 0; c.Target.rowCount = 0; return c.Write(); }),
                Case(Kv.KV_ERR_STRIDE, c => { c.Target.bmWidthBytes = 0; return c.Write(); }),
                Case(Kv.KV_ERR_NODATA, c => { c.Options.data = IntPtr.Zero; return c.Write(); }),
                Case(Kv.KV_ERR_FORMAT, c => { c.Target.bmBitsPixel = 3; return c.Write(); }),
                Case(Kv.KV_ERR_PLANES, c => { c.Target.bmPlanes = 2; return c.Write(); }),
                Case(Kv.KV_ERR_RESOLUTION, c => { c.Options.units = Kv.KV_UNITS_MM; c.Target.dpiX = 0; return c.GetSize(); }),
                Case(Kv.KV_ERR_BITMAP, c => KvNative.KvCodeOneWriteBitmap(ref c.Target, ref c.Options, IntPtr.Zero)),
                Case(Kv.KV_ERR_BITMAP, c => KvNative.KvCodeOneWriteDIB(ref c.Target, ref c.Options, IntPtr.Zero)),
                Case(Kv.KV_ERR_VERSION, c => { c.Options.version = 2; return c.Write(); }),
                Case(Kv.KV_ERR_FITX, c => { c.Options.left = 150; return c.Write(); }),
                Case(Kv.KV_ERR_FITY, c => { c.Options.top = 150; return c.Write(); }),
                Case(Kv.KV_ERR_TOOLONG, c => { c.Options.version = 3; c.Options.dataLength = 0; return c.Write(); }),
                Case(Kv.KV_ERR_APPEND, c => { c.Options.flags |= Kv.KV_APPEND; c.Options.append = 0x0011; return c.Write(); }),
                Case(Kv.KV_ERR_GS1, c => { c.Options.flags |= Kv.KV_GS1 | Kv.KV_BYTES_ONLY; return c.Write(); }),
                Case(Kv.KV_ERR_ECI, c => { c.Options.flags |= Kv.KV_ECI; return c.GetSize(); }),
                Case(Kv.KV_ERR_S_DATA, c => { c.Options.version = Kv.KV_VERSION_S30; return c.Write(); }),
                Case(Kv.KV_ERR_MEMORY, c => { c.Target.bmBits = IntPtr.Zero; return c.Write(); }),
            };
            var reached = new HashSet<int>();
            foreach (var test in cases)
            {
                // A message too long for version A but fine for the rest, ending in
                // a backslash that is no ECI escape.
                using (var call = new RawCall("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij\\"))
                {
                    int status = test.Value(call);
                    Expect.Equal((KvStatus)test.Key, (KvStatus)status, "status");
                    reached.Add(status);
                }
            }
            foreach (KvStatus status in Enum.GetValues(typeof(KvStatus)))
                Expect.True(reached.Contains((int)status), status + " was reached");
        }

        static KeyValuePair<int, Func<RawCall, int>> Case(int status, Func<RawCall, int> call)
        {
            return new KeyValuePair<int, Func<RawCall, int>>(status, call);
        }

        // ---- the wrapper ----

        static readonly byte[] Hello = Encoding.ASCII.GetBytes("HELLO");

        static void StatusesAsExceptions()
        {
            var pixels = new byte[300 * 300];
            Action<CodeOneSettings, byte[]> write = (s, m) => CodeOne.Write(m, pixels, 300, 300, 300, 8, s);

            Expect.Status(Kv.KV_ERR_VERSION, () => write(new CodeOneSettings { Version = 2 }, Hello), "version 2");
            Expect.Status(Kv.KV_ERR_TOOLONG, () => write(new CodeOneSettings { Version = CodeOneSettings.VersionOf('A') },
                                                        Encoding.ASCII.GetBytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ")), "too long for A");
            Expect.Status(Kv.KV_ERR_TOOLONG, () => write(null, new byte[5000]), "too long for H");
            Expect.Status(Kv.KV_ERR_APPEND, () => write(new CodeOneSettings { AppendPosition = 1, AppendTotal = 129 }, Hello), "append 1 of 129");
            Expect.Status(Kv.KV_ERR_FITX, () => write(new CodeOneSettings { Left = 250 }, Hello), "box right of the symbol's room");
            Expect.Status(Kv.KV_ERR_FITY, () => write(new CodeOneSettings { Top = 250 }, Hello), "box below the symbol's room");
            Expect.Status(Kv.KV_ERR_FITX, () => write(new CodeOneSettings { Width = 50 }, Hello), "box too narrow");
            Expect.Status(Kv.KV_ERR_RESOLUTION, () => CodeOne.GetSize(Hello, new CodeOneSettings { Units = CodeOneUnits.Millimetres, DpiX = 0 }), "mm without dpi");
            Expect.Status(Kv.KV_ERR_WIDTH, () => CodeOne.Write(Hello, pixels, 0, 300, 300, 8), "no width");
            Expect.Status(Kv.KV_ERR_HEIGHT, () => CodeOne.Write(Hello, pixels, 300, 0, 300, 8), "no rows");
            Expect.Status(Kv.KV_ERR_STRIDE, () => CodeOne.Write(Hello, pixels, 300, 300, 0, 8), "no stride");
            Expect.Status(Kv.KV_ERR_FORMAT, () => CodeOne.Write(Hello, pixels, 300, 300, 300, 2), "2 bits per pixel");
            Expect.Status(Kv.KV_ERR_MEMORY, () => CodeOne.Write(Hello, IntPtr.Zero, 300, 300, 300, 8), "no pixel memory");
            Expect.True(pixels.All(b => b == 0), "failed calls painted nothing");

            var e = Throws(() => write(new CodeOneSettings { Version = 2 }, Hello));
            Expect.Equal("KvCodeOneWrite", e.Operation, "operation");
            Expect.Equal("KvCodeOneWrite returned KV_ERR_VERSION (41): version neither automatic nor 3 to 10 (A to H) nor 11 to 16 (S-10 to T-48)", e.Message, "message");
            Expect.Equal("status 99", CodeOneException.NameOf(99), "an unknown status");
            Expect.Throws<ArgumentNullException>(() => write(null, null), "no message");
        }

        static CodeOneException Throws(Action action)
        {
            return Expect.Throws<CodeOneException>(action, "a status");
        }

        static void SizeQuery()
        {
            var one = Encoding.ASCII.GetBytes("A");
            Expect.Equal(new CodeOneSize(110, 100), CodeOne.GetSize(one), "pixels at 300 dpi, 5-pixel modules");
            Expect.Equal(new CodeOneSize(37, 33), CodeOne.GetSize(one, new CodeOneSettings { Units = CodeOneUnits.Inch100 }), "1/100 inch");
            Expect.Equal(new CodeOneSize(9, 8), CodeOne.GetSize(one, new CodeOneSettings { Units = CodeOneUnits.Millimetres }), "mm");
            // 20 thousandths at 300 dpi: 6-pixel modules; version C is 36 x 32 modules.
            Expect.Equal(new CodeOneSize(216, 192), CodeOne.GetSize(one, new CodeOneSettings { ModuleSize = 20, Version = CodeOneSettings.VersionOf('C') }), "version C");
            // The shortest encoding fits in A what the look-ahead puts in B.
            var tight = Encoding.ASCII.GetBytes("Kg Kg QTY 12");
            Expect.Equal(new CodeOneSize(130, 130), CodeOne.GetSize(tight), "look-ahead: version B");
            Expect.Equal(new CodeOneSize(110, 100), CodeOne.GetSize(tight, new CodeOneSettings { Smallest = true }), "smallest: version A");
            Helper.ExpectRoundTrip(tight, 8, new CodeOneSettings { Smallest = true }, "smallest");
        }

        static void RoundTripEveryFormat()
        {
            byte[] message = Encoding.ASCII.GetBytes("Code One from C#, 0123456789");
            foreach (int bpp in new[] { 1, 4, 8, 16, 24, 32 })
            {
                Helper.ExpectRoundTrip(message, bpp, null, bpp + " bpp");
                if (bpp <= 4)
                    Helper.ExpectRoundTrip(message, bpp, new CodeOneSettings { BitOrder = 1, MonoPolarity = 1 }, bpp + " bpp, low bits first");
            }
        }

        static void RoundTripBinaryAndModes()
        {
            var all = Enumerable.Range(0, 256).Select(i => (byte)i).ToArray();
            var messages = new[]
            {
                all,
                new byte[] { 0, 0, 0 },
                new byte[0],
                Encoding.ASCII.GetBytes("12345678901234567890123456789012345678901234567890"),
                Encoding.ASCII.GetBytes("CODE ONE IN C40 MODE 2024"),
                Encoding.ASCII.GetBytes("code one in text mode"),
                Encoding.ASCII.GetBytes("EDI*DATA>1234\r"),
                Encoding.UTF8.GetBytes("Grüße, 日本 \u00e9\u00e8"),
            };
            foreach (var m in messages)
                Helper.ExpectRoundTrip(m, 8, null, "message of " + m.Length + " bytes");
            Helper.ExpectRoundTrip(all, 24, new CodeOneSettings { BytesOnly = true }, "bytes only");
            Helper.ExpectRoundTrip(Hello, 8, new CodeOneSettings { Version = CodeOneSettings.VersionOf('H') }, "version H");
        }

        static void HeaderOptionsReadBack()
        {
            CodeOneImage image = CodeOne.Paint(Hello, 8, new CodeOneSettings { AppendPosition = 2, AppendTotal = 3, Program = true });
            ReadBack read = Helper.Read(image.Pixels, image.Width, image.Height, image.Stride, 8);
            Expect.Equal(0, read.Status, "read");
            Expect.Bytes(Hello, read.Message, "message");
            Expect.Equal(1, read.Info.append, "append");
            Expect.Equal(2, read.Info.appendPosition, "position");
            Expect.Equal(3, read.Info.appendTotal, "total");
            Expect.Equal(1, read.Info.program, "program");
        }

        static void Gs1AndEciReadBack()
        {
            byte[] gs1 = Encoding.ASCII.GetBytes("0109501101530003" + "10ABC123\u001d21XYZ");
            CodeOneImage image = CodeOne.Paint(gs1, 8, new CodeOneSettings { Gs1 = true });
            ReadBack read = Helper.Read(image.Pixels, image.Width, image.Height, image.Stride, 8);
            Expect.Equal(0, read.Status, "GS1 read");
            Expect.Bytes(gs1, read.Message, "GS1 element string");
            byte[] eci = Encoding.UTF8.GetBytes("\\000026caf\u00e9 \\\\");
            image = CodeOne.Paint(eci, 8, new CodeOneSettings { Eci = true });
            read = Helper.Read(image.Pixels, image.Width, image.Height, image.Stride, 8);
            Expect.Equal(0, read.Status, "ECI read");
            Expect.Bytes(Encoding.UTF8.GetBytes("caf\u00e9 \\"), read.Message, "ECI bytes, escapes resolved");
            Expect.Status(Kv.KV_ERR_GS1, () => CodeOne.Paint(gs1, 8, new CodeOneSettings { Gs1 = true, BytesOnly = true }),
                          "GS1 with bytes only");
        }

        static void CallersBufferWithBoxAndStride()
        {
            // A 24-bit surface inside a larger array, rows padded, bottom-up, symbol centred in a box.
            const int width = 400, height = 300, stride = 1212, offset = 37;
            CodeOneSize size = CodeOne.GetSize(Hello);
            foreach (int direction in new[] { 1, -1 })
            {
                var pixels = new byte[offset + stride * height + 5];
                var settings = new CodeOneSettings { Left = 20, Top = 10, Width = 300, Height = 250, Align = CodeOneAlign.Center };
                CodeOne.Write(Hello, pixels, width, height, direction * stride, 24, settings, offset);
                int top = direction > 0 ? offset : offset + (height - 1) * stride;
                ReadBack read = Helper.Read(pixels, width, height, direction * stride, 24, 0, top);
                Expect.Equal(0, read.Status, "read, stride " + direction * stride);
                Expect.Bytes(Hello, read.Message, "message");
                Expect.Equal(20 + (300 - size.Width) / 2, read.Info.left, "centred across the box");
                Expect.Equal(10 + (250 - size.Height) / 2, read.Info.top, "centred down the box");
                Expect.True(pixels.Take(offset).All(b => b == 0) && pixels.Skip(offset + stride * height).All(b => b == 0),
                            "nothing written outside the surface");
            }
        }

        static void BufferTooSmallIsRefused()
        {
            var pixels = new byte[100 * 99];
            Expect.Throws<ArgumentException>(() => CodeOne.Write(Hello, pixels, 100, 100, 100, 8), "one row short");
            Expect.Throws<ArgumentException>(() => CodeOne.Write(Hello, pixels, 100, 99, 100, 8, null, 1), "offset pushes past the end");
            Expect.Throws<ArgumentException>(() => CodeOne.Write(Hello, pixels, 100, 60, -199, 8), "bottom-up rows past the end");
            Expect.Throws<ArgumentOutOfRangeException>(() => CodeOne.Write(Hello, pixels, 100, 99, 100, 8, null, -1), "negative offset");
            // What the library itself refuses, it refuses with its status.
            Expect.Status(Kv.KV_ERR_STRIDE, () => CodeOne.Write(Hello, pixels, 100, 99, 99, 8), "stride narrower than a row");
            Expect.Status(Kv.KV_ERR_WIDTH, () => CodeOne.Write(Hello, pixels, -1, 99, 100, 8), "negative width");
            Expect.Status(Kv.KV_ERR_HEIGHT, () => CodeOne.Write(Hello, pixels, 100, -99, 100, 8), "negative rows");
            Expect.True(pixels.All(b => b == 0), "nothing painted");
        }

        // The README's example, compiled from README.md as it stands.
        static void ReadmeExampleReadsBack()
        {
            byte[] pixels;
            CodeOneSize size;
            int stride;
            ReadmeExample.Run(out pixels, out size, out stride);
            Expect.Equal(new CodeOneSize(132, 120), size, "size");
            ReadBack read = Helper.Read(pixels, size.Width, size.Height, stride, 24);
            Expect.Equal(0, read.Status, "read");
            Expect.Bytes(Hello, read.Message, "message");
            Expect.Equal(6, read.Info.moduleSize, "module size");
        }

        // The .bmp file the example program wrote for "HELLO": a bottom-up 24-bit DIB.
        static void ExampleBmpReadsBack(string path)
        {
            byte[] file = File.ReadAllBytes(path);
            Expect.Equal("BM", Encoding.ASCII.GetString(file, 0, 2), "signature");
            Expect.Equal(file.Length, BitConverter.ToInt32(file, 2), "file size");
            int pixelsAt = BitConverter.ToInt32(file, 10), width = BitConverter.ToInt32(file, 18), height = BitConverter.ToInt32(file, 22);
            Expect.Equal(24, (int)BitConverter.ToUInt16(file, 28), "bits per pixel");
            int stride = (width * 3 + 3) / 4 * 4;
            Expect.Equal(pixelsAt + stride * height, file.Length, "rows");
            ReadBack read = Helper.Read(file, width, height, -stride, 24, 0, pixelsAt + (height - 1) * stride);
            Expect.Equal(0, read.Status, "read");
            Expect.Bytes(Hello, read.Message, "message");
        }

        static void ColoursReachThePixels()
        {
            // 0x00BBGGRR: at 24 bits stored as B, G, R bytes.
            var settings = new CodeOneSettings { ForeColor = 0x00332211, BackColor = 0x00CCBBAA };
            CodeOneImage image = CodeOne.Paint(Hello, 24, settings);
            Expect.Bytes(new byte[] { 0xCC, 0xBB, 0xAA }, image.Pixels.Take(3).ToArray(), "light quiet zone");
            var colours = new HashSet<int>();
            for (int i = 0; i + 2 < image.Width * 3; i += 3)
                for (int y = 0; y < image.Height; y++)
                {
                    int at = y * image.Stride + i;
                    colours.Add(image.Pixels[at] << 16 | image.Pixels[at + 1] << 8 | image.Pixels[at + 2]);
                }
            Expect.Equal(2, colours.Count, "two colours");
            Expect.True(colours.Contains(0x332211), "dark modules B, G, R = 33 22 11");
            Helper.ExpectRoundTrip(Hello, 24, settings, "coloured");
        }
    }
}
