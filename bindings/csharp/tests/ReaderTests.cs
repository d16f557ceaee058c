// The reader and GS1 bindings: symbols the wrapper painted read back through
// CodeOneReader in every format and layout, with their fields; the records
// against kvcodeone_read.h; GS1 in human form and ECI numbers; the README's
// second example; and the SDK-style project against the sources Mono compiles.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;
using System.Xml;

namespace KvCodeOne.Tests
{
    static partial class Tests
    {
        static void AddReaderTests(Runner runner)
        {
            runner.Add("Reader.RecordsAndConstantsFollowTheHeaders", ReaderRecordsAndConstants);
            runner.Add("Reader.EveryFormatAndLayout", ReaderEveryFormatAndLayout);
            runner.Add("Reader.Fields", ReaderFields);
            runner.Add("Reader.SmallVersions", ReaderSmallVersions);
            runner.Add("Reader.RefusalsAsExceptions", ReaderRefusals);
            runner.Add("Gs1.HumanFormBothWays", Gs1HumanFormBothWays);
            runner.Add("Eci.NumberWritesOneSegment", EciNumberWritesOneSegment);
            runner.Add("Readme.ReadingExample", ReadmeReadingExample);
            string project = Environment.GetEnvironmentVariable("KVCODEONE_CSPROJ");
            if (!string.IsNullOrEmpty(project)) runner.Add("Project.SdkProjectCompilesTheSources", () => SdkProject(project));
        }

        static readonly byte[] ReadMessage = Encoding.ASCII.GetBytes("Read back 0123456789");

        static void ReaderRecordsAndConstants()
        {
            string header = File.ReadAllText(Path.Combine(Path.GetDirectoryName(headerPath), "kvcodeone_read.h")) +
                            File.ReadAllText(Path.Combine(Path.GetDirectoryName(headerPath), "kvcodeone_gs1.h"));
            var constants = Regex.Matches(header, @"^#define\s+(KV_(?:READ|GS1)_\w+)\s+(0x[0-9A-Fa-f]+|\d+)[uUlL]*\b",
                                          RegexOptions.Multiline)
                                 .Cast<Match>().ToDictionary(m => m.Groups[1].Value, m => Convert.ToInt64(m.Groups[2].Value,
                                     m.Groups[2].Value.StartsWith("0x") ? 16 : 10));
            var mine = typeof(KvRead).GetFields().ToDictionary(f => f.Name, f => Convert.ToInt64(f.GetValue(null)));
            Expect.Equal(constants.Count, mine.Count, "as many constants as the headers");
            foreach (var pair in constants) Expect.Equal(pair.Value, mine[pair.Key], pair.Key);
            int pointer = IntPtr.Size;
            Expect.Equal(24 + pointer, Marshal.SizeOf(typeof(KvReadImageDesc)), "KvReadImageDesc");
            Expect.Equal(104 + 2 * pointer, Marshal.SizeOf(typeof(KvReadSymbol)), "KvReadSymbol");
            Expect.Equal(32, (int)Marshal.OffsetOf(typeof(KvReadSymbol), "angle"), "angle offset");
            Expect.Equal(104, (int)Marshal.OffsetOf(typeof(KvReadSymbol), "data"), "data offset");
            Expect.Equal(CodeOne.LibraryVersion, CodeOneReader.LibraryVersion, "reader version");
            Expect.Equal(CodeOne.LibraryVersion, KvGs1Native.KvGs1GetVersion(), "GS1 library version");
        }

        // BGR rows of a painted symbol, tight.
        static byte[][] BgrRows(CodeOneImage image)
        {
            var rows = new byte[image.Height][];
            for (int y = 0; y < image.Height; y++)
            {
                rows[y] = new byte[image.Width * 3];
                Array.Copy(image.Pixels, y * image.Stride, rows[y], 0, rows[y].Length);
            }
            return rows;
        }

        static byte[] InFormat(byte[] bgr, CodeOnePixelFormat format)
        {
            var o = new List<byte>();
            for (int i = 0; i < bgr.Length; i += 3)
            {
                byte b = bgr[i], g = bgr[i + 1], r = bgr[i + 2];
                switch (format)
                {
                    case CodeOnePixelFormat.Grey8: o.Add((byte)((299 * r + 587 * g + 114 * b + 500) / 1000)); break;
                    case CodeOnePixelFormat.Bgr24: o.AddRange(new[] { b, g, r }); break;
                    case CodeOnePixelFormat.Rgb24: o.AddRange(new[] { r, g, b }); break;
                    case CodeOnePixelFormat.Bgra32: o.AddRange(new[] { b, g, r, (byte)255 }); break;
                    default: o.AddRange(new[] { r, g, b, (byte)255 }); break;
                }
            }
            return o.ToArray();
        }

        static void ReaderEveryFormatAndLayout()
        {
            CodeOneImage image = CodeOne.Paint(ReadMessage, 24);
            byte[][] rows = BgrRows(image);
            foreach (CodeOnePixelFormat format in Enum.GetValues(typeof(CodeOnePixelFormat)))
            {
                foreach (bool bottomUp in new[] { false, true })
                {
                    const int pad = 3, offset = 11;
                    byte[][] converted = rows.Select(r => InFormat(r, format)).ToArray();
                    int stride = converted[0].Length + pad;
                    var buffer = new byte[offset + stride * image.Height];
                    for (int y = 0; y < image.Height; y++)
                        Array.Copy(converted[y], 0, buffer, offset + (bottomUp ? image.Height - 1 - y : y) * stride,
                                   converted[y].Length);
                    string what = format + (bottomUp ? " bottom-up" : " top-down");
                    IList<CodeOneSymbol> found = CodeOneReader.Read(buffer, image.Width, image.Height,
                                                                    bottomUp ? -stride : stride, format, 0, offset);
                    Expect.Equal(1, found.Count, what + ": symbols");
                    Expect.Bytes(ReadMessage, found[0].Message, what + ": message");
                }
            }
            // What CodeOne.Paint gives, at both depths the reader takes as they are.
            foreach (int bpp in new[] { 24, 32 })
                Expect.Bytes(ReadMessage, CodeOneReader.Read(CodeOne.Paint(ReadMessage, bpp))[0].Message, bpp + " bpp");
            Expect.Throws<ArgumentException>(() => CodeOneReader.Read(CodeOne.Paint(ReadMessage, 8)), "8 bpp Paint");
            var blank = Enumerable.Repeat((byte)255, 100 * 80).ToArray();
            Expect.Equal(0, CodeOneReader.Read(blank, 100, 80, 100, CodeOnePixelFormat.Grey8).Count, "no symbol");
        }

        static void ReaderSmallVersions()
        {
            var cases = new[] { new[] { "S-10", "999999" }, new[] { "S-20", "1234567" }, new[] { "S-30", "0" },
                                new[] { "T-16", "ABCDEFGHIJKLM" }, new[] { "T-32", "Version T-32" }, new[] { "t-48", "small" } };
            foreach (var c in cases)
            {
                byte[] message = Encoding.ASCII.GetBytes(c[1]);
                var settings = new CodeOneSettings { Version = CodeOneSettings.VersionOf(c[0]) };
                CodeOneSymbol s = CodeOneReader.Read(CodeOne.Paint(message, 24, settings)).Single();
                Expect.Bytes(message, s.Message, c[0]);
                Expect.Equal(c[0].ToUpperInvariant(), s.VersionText, c[0] + " name");
                Expect.Equal(c[0][0] == 't' ? 'T' : c[0][0], s.VersionName, c[0] + " letter");
            }
            Expect.Status(Kv.KV_ERR_S_DATA, () => CodeOne.Paint(Encoding.ASCII.GetBytes("012"), 24,
                new CodeOneSettings { Version = Kv.KV_VERSION_S10 }), "leading zero in S");
        }

        static void ReaderFields()
        {
            var settings = new CodeOneSettings { Version = CodeOneSettings.VersionOf('D'), AppendPosition = 2, AppendTotal = 5,
                                                 Program = true };
            const int margin = 13;
            CodeOneSize size = CodeOne.GetSize(ReadMessage, settings);
            int width = size.Width + 2 * margin, height = size.Height + margin, stride = width * 3;
            var pixels = new byte[stride * height];
            var placed = settings.Clone();
            placed.Left = placed.Top = margin;
            CodeOne.Write(ReadMessage, pixels, width, height, stride, 24, placed);
            CodeOneSymbol s = CodeOneReader.Read(pixels, width, height, stride, CodeOnePixelFormat.Bgr24).Single();
            Expect.Equal(6, s.Version, "version");
            Expect.Equal('D', s.VersionName, "version name");
            Expect.Equal("D", s.VersionText, "version text");
            Expect.Equal(2, s.AppendPosition, "position");
            Expect.Equal(5, s.AppendTotal, "total");
            Expect.True(s.Program && !s.Gs1 && !s.Mirrored && s.Eci.Count == 0, "flags");
            Expect.Equal(0, s.Corrected, "corrected");
            Expect.Equal("Read back 0123456789", s.Text, "text");
            // The corners of the symbol proper, inside the two-module quiet zone.
            int quiet = 2 * 5;
            double[] xs = { margin + quiet, margin + size.Width - quiet }, ys = { margin + quiet, margin + size.Height - quiet };
            var expected = new[] { new CodeOnePoint(xs[0], ys[0]), new CodeOnePoint(xs[1], ys[0]),
                                   new CodeOnePoint(xs[1], ys[1]), new CodeOnePoint(xs[0], ys[1]) };
            for (int i = 0; i < 4; i++)
                Expect.True(Math.Abs(s.Corners[i].X - expected[i].X) <= 2.5 && Math.Abs(s.Corners[i].Y - expected[i].Y) <= 2.5,
                            "corner " + i + ": " + s.Corners[i] + " against " + expected[i]);
            Expect.True(Math.Min(s.Angle, 360 - s.Angle) < 3, "angle " + s.Angle);
        }

        static void ReaderRefusals()
        {
            var pixels = new byte[400];
            var e = Expect.Throws<CodeOneReadException>(() => CodeOneReader.Read(pixels, 0, 10, 10, CodeOnePixelFormat.Grey8), "no width");
            Expect.Equal(KvRead.KV_READ_ERR_WIDTH, e.Code, "status");
            Expect.True(e.Message.StartsWith("KvReadImage returned KV_READ_ERR_WIDTH (21): "), e.Message);
            e = Expect.Throws<CodeOneReadException>(() => CodeOneReader.Read(pixels, 10, 10, 9, CodeOnePixelFormat.Grey8), "stride");
            Expect.Equal(KvRead.KV_READ_ERR_STRIDE, e.Code, "stride status");
            e = Expect.Throws<CodeOneReadException>(() => CodeOneReader.Read(pixels, 10, 10, 10, (CodeOnePixelFormat)9), "format");
            Expect.Equal(KvRead.KV_READ_ERR_FORMAT, e.Code, "format status");
            Expect.True(e is CodeOneException, "a CodeOneException too");
            Expect.Throws<ArgumentException>(() => CodeOneReader.Read(pixels, 10, 41, 10, CodeOnePixelFormat.Grey8), "rows past the array");
            Expect.Throws<ArgumentException>(() => CodeOneReader.Read(pixels, 10, 10, 30, CodeOnePixelFormat.Rgb24, 0, 120), "offset");
            Expect.Throws<ArgumentNullException>(() => CodeOneReader.Read((byte[])null, 10, 10, 10, CodeOnePixelFormat.Grey8), "null");
        }

        static void Gs1HumanFormBothWays()
        {
            byte[] elements = CodeOneGs1.Parse("[01]09501101530003[10]AB-123[21]X");
            Expect.Bytes(Encoding.ASCII.GetBytes("0109501101530003" + "10AB-123\u001d21X"), elements, "element string");
            CodeOneSymbol s = CodeOneReader.Read(CodeOne.Paint(elements, 24, new CodeOneSettings { Gs1 = true }))[0];
            Expect.True(s.Gs1, "GS1 flag");
            Expect.Bytes(elements, s.Message, "message");
            Expect.Equal("(01)09501101530003(10)AB-123(21)X", s.Text, "human form");
            Expect.Equal("(01)09501101530003(10)AB-123(21)X", CodeOneGs1.HumanForm(elements), "HumanForm");
            var e = Expect.Throws<CodeOneGs1Exception>(() => CodeOneGs1.Parse("[01]09501101530004"), "check digit");
            Expect.Equal("GS1 element [01]: the check digit is 4, it should be 3", e.Message, "the parser's words");
            Expect.True(e is FormatException, "a FormatException");
            Expect.Throws<CodeOneGs1Exception>(() => CodeOneGs1.HumanForm(Encoding.ASCII.GetBytes("10A\u001d")), "split");
        }

        static void EciNumberWritesOneSegment()
        {
            byte[] cafe = Encoding.UTF8.GetBytes("caf\u00e9 \\000003");
            CodeOneSymbol s = CodeOneReader.Read(CodeOne.Paint(cafe, 24, new CodeOneSettings { EciNumber = 26 }))[0];
            Expect.Equal(1, s.Eci.Count, "one segment");
            Expect.Equal((int?)26, s.Eci[0].Eci, "ECI 26");
            Expect.Bytes(cafe, s.Eci[0].Data, "its bytes, the backslash the message's own");
            Expect.Equal("caf\u00e9 \\000003", s.Text, "text in UTF-8");
            s = CodeOneReader.Read(CodeOne.Paint(Encoding.ASCII.GetBytes("A\\000026B"), 24, new CodeOneSettings { Eci = true }))[0];
            Expect.Equal(2, s.Eci.Count, "escape form: two segments");
            Expect.Equal((int?)null, s.Eci[0].Eci, "before the first designation");
            Expect.Throws<ArgumentOutOfRangeException>(() => CodeOne.Paint(cafe, 24, new CodeOneSettings { EciNumber = 1000000 }), "range");
            Expect.Throws<ArgumentException>(() => CodeOne.Paint(cafe, 24, new CodeOneSettings { EciNumber = 3, Gs1 = true }), "with GS1");
        }

        static void ReadmeReadingExample()
        {
            var printed = new StringWriter();
            TextWriter before = Console.Out;
            Console.SetOut(printed);
            try
            {
                ReadmeExample.RunReading();
            }
            finally
            {
                Console.SetOut(before);
            }
            Expect.Equal("(01)09501101530003(10)AB-123\n26 caf\u00e9\n", printed.ToString().Replace("\r\n", "\n"), "printed");
        }

        // The SDK-style project compiles what the Mono assembly is built from.
        static void SdkProject(string path)
        {
            var project = new XmlDocument();
            project.Load(path);
            Expect.Equal("Microsoft.NET.Sdk", project.DocumentElement.GetAttribute("Sdk"), "SDK-style");
            string folder = Path.GetDirectoryName(path);
            var compiled = project.GetElementsByTagName("Compile").Cast<XmlElement>()
                                  .Select(c => c.GetAttribute("Include")).Where(i => i != "").ToList();
            var sources = new[] { "KvCodeOne.cs", "CodeOne.cs", "KvCodeOneRead.cs", "CodeOneReader.cs", "CodeOneGs1.cs", "CodeOneBitmap.cs" };
            foreach (string source in sources)
            {
                Expect.True(compiled.Contains(source), "the project compiles " + source);
                Expect.True(File.Exists(Path.Combine(folder, source)), source + " is there");
            }
            Expect.Equal(sources.Length, compiled.Count, "and nothing else");
            string version = project.GetElementsByTagName("Version").Cast<XmlElement>().Single().InnerText;
            Expect.Equal(string.Format("{0}.{1}.0", CodeOne.LibraryVersion >> 16, CodeOne.LibraryVersion & 0xFFFF), version, "version");
        }
    }
}
