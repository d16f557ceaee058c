// CodeOne.Write into System.Drawing bitmaps, compiled where that assembly
// (and on Mono, libgdiplus) is available.
#if KVCODEONE_DRAWING
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Drawing.Imaging;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;

namespace KvCodeOne.Tests
{
    static partial class Tests
    {
        static partial void AddDrawingTests(Runner runner)
        {
            runner.Add("Bitmap.RoundTripEveryFormat", BitmapRoundTripEveryFormat);
            runner.Add("Bitmap.ColoursAndResolution", BitmapColoursAndResolution);
            runner.Add("Bitmap.StatusesAndFormats", BitmapStatusesAndFormats);
            runner.Add("Bitmap.ReadBack", BitmapReadBack);
        }

        // CodeOneReader.Read of bitmaps in several formats, GS1 in human form painted into them.
        static void BitmapReadBack()
        {
            byte[] elements = CodeOneGs1.Parse("(01)09501101530003(17)140704(10)AB-123");
            var settings = new CodeOneSettings { Gs1 = true, ForeColor = 0x00933A1Fu, BackColor = 0x00F0F0F0u };
            foreach (PixelFormat format in new[] { PixelFormat.Format24bppRgb, PixelFormat.Format32bppArgb,
                                                   PixelFormat.Format8bppIndexed, PixelFormat.Format1bppIndexed })
            {
                using (Bitmap bitmap = CodeOne.PaintBitmap(elements, settings, format))
                {
                    IList<CodeOneSymbol> found = CodeOneReader.Read(bitmap);
                    Expect.Equal(1, found.Count, format + ": symbols");
                    Expect.Equal("(01)09501101530003(17)140704(10)AB-123", found[0].Text, format + ": text");
                }
            }
            using (var blank = new Bitmap(120, 90))
                Expect.Equal(0, CodeOneReader.Read(blank).Count, "a blank bitmap");
        }

        // The bitmap's locked pixels, copied out.
        static byte[] Bits(Bitmap bitmap, out int stride)
        {
            BitmapData d = bitmap.LockBits(new Rectangle(0, 0, bitmap.Width, bitmap.Height), ImageLockMode.ReadOnly, bitmap.PixelFormat);
            try
            {
                stride = Math.Abs(d.Stride);
                var bytes = new byte[stride * d.Height];
                for (int y = 0; y < d.Height; y++)
                    Marshal.Copy(new IntPtr(d.Scan0.ToInt64() + (long)y * d.Stride), bytes, y * stride, stride);
                return bytes;
            }
            finally
            {
                bitmap.UnlockBits(d);
            }
        }

        static int BitsPerPixel(PixelFormat format)
        {
            return Image.GetPixelFormatSize(format);
        }

        static readonly PixelFormat[] BitmapFormats =
        {
            PixelFormat.Format1bppIndexed, PixelFormat.Format4bppIndexed, PixelFormat.Format8bppIndexed,
            PixelFormat.Format16bppRgb555, PixelFormat.Format16bppRgb565, PixelFormat.Format16bppArgb1555,
            PixelFormat.Format24bppRgb, PixelFormat.Format32bppRgb, PixelFormat.Format32bppArgb, PixelFormat.Format32bppPArgb,
        };

        static void BitmapRoundTripEveryFormat()
        {
            byte[] message = Encoding.ASCII.GetBytes("Bitmap, 1234567890");
            int painted = 0;
            foreach (PixelFormat format in BitmapFormats)
            {
                using (Bitmap bitmap = NewBitmap(260, 240, format))
                {
                    if (bitmap == null) continue;
                    painted++;
                    CodeOne.Write(message, bitmap, new CodeOneSettings { Left = 7, Top = 5, ModuleSize = 20 });
                    int stride;
                    byte[] bits = Bits(bitmap, out stride);
                    ReadBack read = Helper.Read(bits, bitmap.Width, bitmap.Height, stride, BitsPerPixel(format));
                    Expect.Equal(0, read.Status, format + ": read");
                    Expect.Bytes(message, read.Message, format + ": message");
                    Expect.Equal(7, read.Info.left, format + ": left");
                    // A new bitmap is at 96 dpi: 20 thousandths of an inch is 2 pixels, so 5.
                    Expect.Equal(5, read.Info.moduleSize, format + ": module size");

                    // Dark modules are the palette's black, light ones its white.
                    if (format != PixelFormat.Format16bppArgb1555)
                    {
                        Color quiet = bitmap.GetPixel(7, 5), dark = bitmap.GetPixel(7 + 10 + 5 * 4, 5 + 10 + 5 * 6);
                        Expect.Equal(Color.White.ToArgb(), quiet.ToArgb(), format + ": quiet zone");
                        int rows = CodeOne.GetSize(message, new CodeOneSettings { ModuleSize = 20, DpiX = 96 }).Height;
                        Expect.Equal(0, Enumerable.Range(5, rows).Count(y => bitmap.GetPixel(7 + 12, y).ToArgb() != Color.Black.ToArgb() &&
                                                                                 bitmap.GetPixel(7 + 12, y).ToArgb() != Color.White.ToArgb()),
                                     format + ": only black and white");
                        Expect.True(dark.ToArgb() == Color.Black.ToArgb() || dark.ToArgb() == Color.White.ToArgb(), format + ": module colour");
                    }
                }
            }
            Expect.True(painted >= 7, "the indexed, 24-bit and 32-bit formats are all available");
        }

        // A bitmap whose pixels can be locked in that format, or null where this
        // System.Drawing has no such bitmaps (libgdiplus has no 16-bit ones).
        static Bitmap NewBitmap(int width, int height, PixelFormat format)
        {
            Bitmap bitmap = null;
            try
            {
                bitmap = new Bitmap(width, height, format);
                bitmap.UnlockBits(bitmap.LockBits(new Rectangle(0, 0, width, height), ImageLockMode.ReadWrite, format));
                return bitmap;
            }
            catch (Exception e) when (e is NotImplementedException || e is ArgumentException)
            {
                if (bitmap != null) bitmap.Dispose();
                Console.WriteLine("(" + format + " bitmaps are not available here: " + e.Message + ")");
                return null;
            }
        }

        static void BitmapColoursAndResolution()
        {
            var settings = new CodeOneSettings
            {
                ForeColor = (uint)ColorTranslator.ToWin32(Color.FromArgb(0x10, 0x20, 0x80)),
                BackColor = (uint)ColorTranslator.ToWin32(Color.FromArgb(0xF0, 0xE0, 0xD0)),
                ModuleSize = 20,
                DpiX = 300,
            };
            foreach (PixelFormat format in new[] { PixelFormat.Format24bppRgb, PixelFormat.Format32bppArgb })
            {
                using (Bitmap bitmap = CodeOne.PaintBitmap(Hello, settings, format))
                {
                    Expect.Equal(300, (int)Math.Round(bitmap.HorizontalResolution), "resolution");
                    Expect.Equal(CodeOne.GetSize(Hello, settings), new CodeOneSize(bitmap.Width, bitmap.Height), "size");
                    Expect.Equal(Color.FromArgb(255, 0xF0, 0xE0, 0xD0).ToArgb(), bitmap.GetPixel(0, 0).ToArgb(), format + ": opaque back colour");
                    var seen = Enumerable.Range(0, bitmap.Height).Select(y => bitmap.GetPixel(bitmap.Width / 2, y).ToArgb()).Distinct().ToList();
                    Expect.True(seen.Contains(Color.FromArgb(255, 0x10, 0x20, 0x80).ToArgb()), format + ": opaque fore colour");
                    Expect.Equal(2, seen.Count, format + ": two colours");
                    int stride;
                    byte[] bits = Bits(bitmap, out stride);
                    ReadBack read = Helper.Read(bits, bitmap.Width, bitmap.Height, stride, BitsPerPixel(format));
                    Expect.Bytes(Hello, read.Message, format + ": message");
                    Expect.Equal(6, read.Info.moduleSize, format + ": 20 thousandths at 300 dpi");
                }
            }

            // Transparent light areas on a 32-bit ARGB bitmap stay as they were: clear.
            using (var bitmap = new Bitmap(200, 200, PixelFormat.Format32bppArgb))
            {
                CodeOne.Write(Hello, bitmap, new CodeOneSettings { Transparent = true });
                Expect.Equal(0, bitmap.GetPixel(0, 0).A, "quiet zone left clear");
                var alphas = Enumerable.Range(0, 200).Select(y => bitmap.GetPixel(40, y).A).Distinct().OrderBy(a => a).ToList();
                Expect.Equal("0 255", string.Join(" ", alphas), "dark modules opaque");
            }

            // A 1-bit bitmap whose palette has white first: dark modules are then 1 bits.
            using (var bitmap = new Bitmap(120, 120, PixelFormat.Format1bppIndexed))
            {
                ColorPalette palette = bitmap.Palette;
                palette.Entries[0] = Color.White;
                palette.Entries[1] = Color.Black;
                bitmap.Palette = palette;
                CodeOne.Write(Hello, bitmap);
                Expect.Equal(Color.White.ToArgb(), bitmap.GetPixel(0, 0).ToArgb(), "white quiet zone");
                int stride;
                byte[] bits = Bits(bitmap, out stride);
                Expect.Equal(0, bits[0] & 0x80, "white is index 0");
                Expect.Bytes(Hello, Helper.Read(bits, 120, 120, stride, 1).Message, "message");
            }
        }

        static void BitmapStatusesAndFormats()
        {
            using (var bitmap = new Bitmap(60, 60, PixelFormat.Format24bppRgb))
            {
                int stride;
                byte[] before = Bits(bitmap, out stride);
                Expect.Status(Kv.KV_ERR_FITX, () => CodeOne.Write(Hello, bitmap), "symbol wider than the bitmap");
                Expect.Status(Kv.KV_ERR_VERSION, () => CodeOne.Write(Hello, bitmap, new CodeOneSettings { Version = 17 }), "version 17");
                Expect.Bytes(before, Bits(bitmap, out stride), "nothing painted");
            }
            using (Bitmap bitmap = NewBitmap(20, 20, PixelFormat.Format48bppRgb))
                if (bitmap != null) Expect.Throws<NotSupportedException>(() => CodeOne.Write(Hello, bitmap), "48 bits per pixel");
            Expect.Throws<ArgumentNullException>(() => CodeOne.Write(Hello, (Bitmap)null), "no bitmap");
        }
    }
}
#endif
