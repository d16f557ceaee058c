// CodeOneBitmap.cs - CodeOne.Write into a System.Drawing.Bitmap, and
// CodeOneReader.Read from one. Add this
// file to a project only where System.Drawing is available (on Mono it needs
// libgdiplus); CodeOne.cs and KvCodeOne.cs do not depend on it.
//
// The bitmap's bits are locked and painted in place through KvCodeOneWrite.
// The library speaks in Windows colour values and its own default palettes,
// so the colours are turned into what each pixel format stores: indexed
// formats get the bitmap's own palette entry nearest to each colour, 16-bit
// formats their 5-5-5 or 5-6-5 values, 32-bit formats opaque B, G, R, A bytes.
using System;
using System.Collections.Generic;
using System.Drawing;
using System.Drawing.Imaging;

namespace KvCodeOne
{
    public static partial class CodeOne
    {
        /// <summary>Paints the symbol into the bitmap, at the bitmap's own resolution, with the
        /// placement box of the settings. Formats: 1, 4 and 8 bits indexed, 16 bits 5-5-5, 5-6-5 and
        /// 1-5-5-5, 24 bits RGB, 32 bits RGB, ARGB and PARGB.</summary>
        public static void Write(byte[] message, Bitmap bitmap, CodeOneSettings settings = null)
        {
            if (bitmap == null) throw new ArgumentNullException("bitmap");
            settings = settings ?? new CodeOneSettings();
            uint fore = settings.ForeColor ?? 0x00000000u;
            uint back = settings.BackColor ?? 0x00FFFFFFu;
            var rules = new SurfaceRules
            {
                DpiX = (int)Math.Round(bitmap.HorizontalResolution),
                DpiY = (int)Math.Round(bitmap.VerticalResolution),
            };
            int bitsPerPixel;
            PixelFormat format = bitmap.PixelFormat;
            switch (format)
            {
                case PixelFormat.Format1bppIndexed:
                    bitsPerPixel = 1;
                    // Dark modules take the entry nearest the fore colour.
                    rules.MonoPolarity = (byte)(NearestEntry(bitmap.Palette, 2, fore) == 1 ? 0 : 1);
                    break;
                case PixelFormat.Format4bppIndexed:
                case PixelFormat.Format8bppIndexed:
                    bitsPerPixel = format == PixelFormat.Format4bppIndexed ? 4 : 8;
                    // The library looks colours up in its default palette: hand it that palette's
                    // colour at the index wanted, which it matches exactly.
                    rules.ForePixelColor = DefaultPaletteColor(bitsPerPixel, NearestEntry(bitmap.Palette, 1 << bitsPerPixel, fore));
                    rules.BackPixelColor = DefaultPaletteColor(bitsPerPixel, NearestEntry(bitmap.Palette, 1 << bitsPerPixel, back));
                    break;
                case PixelFormat.Format16bppRgb555:
                case PixelFormat.Format16bppRgb565:
                case PixelFormat.Format16bppArgb1555:
                    // At 16 bits the library stores the colour value's low 16 bits unchanged.
                    bitsPerPixel = 16;
                    rules.ForePixelColor = Pixel16(format, fore);
                    rules.BackPixelColor = Pixel16(format, back);
                    break;
                case PixelFormat.Format24bppRgb:
                    // Stored as blue, green, red bytes: the library's own 24-bit order.
                    bitsPerPixel = 24;
                    rules.ForePixelColor = fore & 0x00FFFFFFu;
                    rules.BackPixelColor = back & 0x00FFFFFFu;
                    break;
                case PixelFormat.Format32bppRgb:
                case PixelFormat.Format32bppArgb:
                case PixelFormat.Format32bppPArgb:
                    // At 32 bits the value is stored unchanged: 0xAARRGGBB gives B, G, R, A bytes.
                    bitsPerPixel = 32;
                    rules.ForePixelColor = Pixel32(fore);
                    rules.BackPixelColor = Pixel32(back);
                    break;
                default:
                    throw new NotSupportedException("CodeOne cannot paint into a bitmap of format " + format);
            }

            var whole = new Rectangle(0, 0, bitmap.Width, bitmap.Height);
            BitmapData locked = bitmap.LockBits(whole, ImageLockMode.ReadWrite, format);
            try
            {
                WriteInto(message, locked.Scan0, locked.Width, locked.Height, locked.Stride, bitsPerPixel, settings, rules);
            }
            finally
            {
                bitmap.UnlockBits(locked);
            }
        }

        /// <summary>A new bitmap of exactly the symbol's size (the settings' box ignored), at the
        /// settings' resolution, painted in the given format (24-bit RGB by default).</summary>
        public static Bitmap PaintBitmap(byte[] message, CodeOneSettings settings = null,
                                         PixelFormat format = PixelFormat.Format24bppRgb)
        {
            settings = settings ?? new CodeOneSettings();
            var whole = settings.Clone();
            whole.Units = CodeOneUnits.Pixels;
            whole.Left = whole.Top = whole.Width = whole.Height = 0;
            CodeOneSize size = GetSize(message, whole);
            var bitmap = new Bitmap(size.Width, size.Height, format);
            try
            {
                bitmap.SetResolution(settings.DpiX, settings.DpiY != 0 ? settings.DpiY : settings.DpiX);
                Write(message, bitmap, whole);
                return bitmap;
            }
            catch
            {
                bitmap.Dispose();
                throw;
            }
        }

        // The lowest index among the palette's first entries nearest the colour (0x00BBGGRR).
        static int NearestEntry(ColorPalette palette, int count, uint color)
        {
            Color[] entries = palette != null ? palette.Entries : new Color[0];
            if (entries.Length == 0) return (color & 0xFFFFFF) == 0 ? 0 : count - 1;
            int r = (int)(color & 0xFF), g = (int)((color >> 8) & 0xFF), b = (int)((color >> 16) & 0xFF);
            int best = 0;
            long bestDistance = long.MaxValue;
            for (int i = 0; i < Math.Min(count, entries.Length); i++)
            {
                long dr = entries[i].R - r, dg = entries[i].G - g, db = entries[i].B - b;
                long distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance)
                {
                    best = i;
                    bestDistance = distance;
                }
            }
            return best;
        }

        // The colour value (0x00BBGGRR) of entry index of the library's default palette.
        static uint DefaultPaletteColor(int bitsPerPixel, int index)
        {
            uint r, g, b;
            if (bitsPerPixel == 4)
            {
                uint rgb = Palette16[index];
                r = rgb >> 16;
                g = (rgb >> 8) & 0xFF;
                b = rgb & 0xFF;
            }
            else
            {
                r = Levels8[index >> 5];
                g = Levels8[(index >> 2) & 7];
                b = Levels4[index & 3];
            }
            return r | (g << 8) | (b << 16);
        }

        static readonly uint[] Palette16 =
        {
            0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
        };
        static readonly uint[] Levels8 = { 0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xFF };
        static readonly uint[] Levels4 = { 0x00, 0x40, 0x80, 0xFF };

        static uint Pixel16(PixelFormat format, uint color)
        {
            uint r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
            if (format == PixelFormat.Format16bppRgb565) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            uint value = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            return format == PixelFormat.Format16bppArgb1555 ? value | 0x8000 : value;
        }

        static uint Pixel32(uint color)
        {
            uint r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
            return 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }

    public static partial class CodeOneReader
    {
        /// <summary>Every symbol in a bitmap of any format (its pixels taken as 32-bit ARGB, which GDI+
        /// converts them to); at most maxSymbols (0: up to 64).</summary>
        public static IList<CodeOneSymbol> Read(Bitmap bitmap, int maxSymbols = 0)
        {
            if (bitmap == null) throw new ArgumentNullException("bitmap");
            var whole = new Rectangle(0, 0, bitmap.Width, bitmap.Height);
            BitmapData locked = bitmap.LockBits(whole, ImageLockMode.ReadOnly, PixelFormat.Format32bppArgb);
            try
            {
                return Read(locked.Scan0, locked.Width, locked.Height, locked.Stride, CodeOnePixelFormat.Bgra32,
                            maxSymbols);
            }
            finally
            {
                bitmap.UnlockBits(locked);
            }
        }
    }
}
