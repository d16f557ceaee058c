// Packed DIBs through CodeOne.WriteDib, and GDI bitmap handles through the
// declaration of KvCodeOneWriteBitmap (on Linux the library's own stand-ins
// for CreateBitmap and GetBitmapBits make the handles).
using System;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;

namespace KvCodeOne.Tests
{
    static partial class Tests
    {
        static void AddDibTests(Runner runner)
        {
            runner.Add("Dib.RoundTripFormatsAndRowOrder", DibRoundTripFormatsAndRowOrder);
            runner.Add("Dib.OwnColourTable", DibOwnColourTable);
            runner.Add("Dib.RefusedHeaders", DibRefusedHeaders);
            runner.Add("Native.WriteBitmapHandle", WriteBitmapHandle);
        }

        // A packed DIB with a 40-byte header (or a 12-byte one), colours as (r, g, b) for the table.
        static byte[] NewDib(int width, int height, int bitCount, bool topDown, int[][] colours, out int pixelsAt,
                             out int rowBytes, bool core = false)
        {
            int entries = colours != null ? colours.Length : 0;
            int header = core ? 12 : 40, entrySize = core ? 3 : 4;
            rowBytes = (width * bitCount + 31) / 32 * 4;
            pixelsAt = header + entries * entrySize;
            var dib = new byte[pixelsAt + rowBytes * height];
            BitConverter.GetBytes(header).CopyTo(dib, 0);
            if (core)
            {
                BitConverter.GetBytes((ushort)width).CopyTo(dib, 4);
                BitConverter.GetBytes((ushort)height).CopyTo(dib, 6);
                BitConverter.GetBytes((ushort)1).CopyTo(dib, 8);
                BitConverter.GetBytes((ushort)bitCount).CopyTo(dib, 10);
            }
            else
            {
                BitConverter.GetBytes(width).CopyTo(dib, 4);
                BitConverter.GetBytes(topDown ? -height : height).CopyTo(dib, 8);
                BitConverter.GetBytes((ushort)1).CopyTo(dib, 12);
                BitConverter.GetBytes((ushort)bitCount).CopyTo(dib, 14);
                BitConverter.GetBytes(entries).CopyTo(dib, 32);
            }
            for (int i = 0; i < entries; i++)
            {
                dib[header + i * entrySize] = (byte)colours[i][2];      // blue
                dib[header + i * entrySize + 1] = (byte)colours[i][1];  // green
                dib[header + i * entrySize + 2] = (byte)colours[i][0];  // red
            }
            return dib;
        }

        static readonly int[] Black = { 0, 0, 0 }, White = { 255, 255, 255 };

        static ReadBack ReadDib(byte[] dib, int pixelsAt, int rowBytes, int width, int height, int bitCount, bool topDown)
        {
            return topDown ? Helper.Read(dib, width, height, rowBytes, bitCount, 0, pixelsAt)
                           : Helper.Read(dib, width, height, -rowBytes, bitCount, 0, pixelsAt + (height - 1) * rowBytes);
        }

        static void DibRoundTripFormatsAndRowOrder()
        {
            byte[] message = Encoding.ASCII.GetBytes("DIB 0123456789");
            foreach (int bpp in new[] { 1, 4, 8, 16, 24, 32 })
                foreach (bool topDown in new[] { false, true })
                {
                    int[][] table = bpp == 1 ? new[] { Black, White }
                                  : bpp <= 8 ? Enumerable.Range(0, 1 << bpp).Select(i => new[] { i * 255 / ((1 << bpp) - 1), i * 255 / ((1 << bpp) - 1), i * 255 / ((1 << bpp) - 1) }).ToArray()
                                  : null;
                    int pixelsAt, rowBytes;
                    byte[] dib = NewDib(200, 180, bpp, topDown, table, out pixelsAt, out rowBytes);
                    CodeOne.WriteDib(message, dib, new CodeOneSettings { Top = 3 });
                    ReadBack read = ReadDib(dib, pixelsAt, rowBytes, 200, 180, bpp, topDown);
                    string what = bpp + " bpp " + (topDown ? "top-down" : "bottom-up");
                    Expect.Equal(0, read.Status, what + ": read");
                    Expect.Bytes(message, read.Message, what + ": message");
                    Expect.Equal(3, read.Info.top, what + ": row 0 is the picture's top");
                }

            // A 12-byte header: always bottom-up, RGBTRIPLE colours; inside a larger array.
            {
                int pixelsAt, rowBytes;
                byte[] dib = NewDib(150, 140, 1, false, new[] { White, Black }, out pixelsAt, out rowBytes, true);
                var file = new byte[14 + dib.Length];
                dib.CopyTo(file, 14);
                CodeOne.WriteDib(message, file, null, 14);
                Expect.Bytes(message, ReadDib(file, 14 + pixelsAt, rowBytes, 150, 140, 1, false).Message, "core header");
            }
        }

        static void DibOwnColourTable()
        {
            // Black at index 7 and white at 200 of an otherwise red table.
            var table = Enumerable.Range(0, 256).Select(i => new[] { 255, 0, 0 }).ToArray();
            table[7] = Black;
            table[200] = White;
            table[201] = White;
            int pixelsAt, rowBytes;
            byte[] dib = NewDib(160, 160, 8, true, table, out pixelsAt, out rowBytes);
            CodeOne.WriteDib(Hello, dib);
            var values = dib.Skip(pixelsAt).Take(rowBytes * 100).Distinct().OrderBy(b => b).ToArray();
            Expect.Equal("0 7 200", string.Join(" ", values), "the table's black and (first) white, around untouched zeros");
            Expect.Bytes(Hello, ReadDib(dib, pixelsAt, rowBytes, 160, 160, 8, true).Message, "message");

            // 1 bit with white first: dark modules are 1 bits.
            dib = NewDib(120, 120, 1, true, new[] { White, Black }, out pixelsAt, out rowBytes);
            CodeOne.WriteDib(Hello, dib);
            Expect.Equal(0, dib[pixelsAt] & 0x80, "white quiet zone is 0 bits");
            Expect.Bytes(Hello, ReadDib(dib, pixelsAt, rowBytes, 120, 120, 1, true).Message, "1 bit");
        }

        static void DibRefusedHeaders()
        {
            int pixelsAt, rowBytes;
            byte[] dib = NewDib(120, 120, 8, true, new int[256][].Select(c => Black).ToArray(), out pixelsAt, out rowBytes);
            Expect.Throws<ArgumentException>(() => CodeOne.WriteDib(Hello, dib.Take(dib.Length - 1).ToArray()), "one byte short");
            Expect.Throws<ArgumentException>(() => CodeOne.WriteDib(Hello, dib.Take(40 + 255 * 4).ToArray()), "colour table cut short");
            Expect.Throws<ArgumentOutOfRangeException>(() => CodeOne.WriteDib(Hello, dib, null, dib.Length - 3), "offset at the end");

            byte[] v5 = (byte[])dib.Clone();
            BitConverter.GetBytes(124).CopyTo(v5, 0);
            Expect.Status(Kv.KV_ERR_BITMAP, () => CodeOne.WriteDib(Hello, v5), "a 124-byte header");
            byte[] core32 = NewDib(120, 120, 32, false, null, out pixelsAt, out rowBytes, true);
            Expect.Status(Kv.KV_ERR_FORMAT, () => CodeOne.WriteDib(Hello, core32), "a 12-byte header at 32 bpp");
            Expect.True(core32.Skip(12).All(b => b == 0), "nothing painted");
            byte[] small = NewDib(60, 60, 24, false, null, out pixelsAt, out rowBytes);
            Expect.Status(Kv.KV_ERR_FITX, () => CodeOne.WriteDib(Hello, small), "too small for the symbol");
        }

        // The library's stand-ins on Linux; gdi32 on Windows.
        const string Gdi = "kvcodeone";

        [DllImport(Gdi)]
        static extern IntPtr CreateBitmap(int width, int height, uint planes, uint bitCount, IntPtr bits);

        [DllImport(Gdi)]
        static extern int GetBitmapBits(IntPtr bitmap, int count, byte[] bits);

        [DllImport(Gdi)]
        static extern int DeleteObject(IntPtr bitmap);

        static void WriteBitmapHandle()
        {
            byte[] message = Encoding.ASCII.GetBytes("GDI bitmap");
            foreach (int bpp in new[] { 1, 8, 24, 32 })
            {
                IntPtr bitmap = CreateBitmap(170, 150, 1, (uint)bpp, IntPtr.Zero);
                Expect.True(bitmap != IntPtr.Zero, "CreateBitmap");
                try
                {
                    var target = new KvCodeOneTarget { dpiX = 300, recordSize = (uint)Marshal.SizeOf(typeof(KvCodeOneTarget)) };
                    var options = new KvCodeOneOptions();
                    KvNative.KvCodeOneWriteInit(ref options, (uint)Marshal.SizeOf(typeof(KvCodeOneOptions)));
                    var data = GCHandle.Alloc(message, GCHandleType.Pinned);
                    int status;
                    try
                    {
                        options.data = data.AddrOfPinnedObject();
                        options.dataLength = message.Length;
                        status = KvNative.KvCodeOneWriteBitmap(ref target, ref options, bitmap);
                    }
                    finally { data.Free(); }
                    Expect.Equal(KvStatus.KV_OK, (KvStatus)status, bpp + " bpp: KvCodeOneWriteBitmap");
                    // Rows as GetBitmapBits hands them out: padded to an even number of bytes.
                    int stride = (170 * bpp + 15) / 16 * 2;
                    var bits = new byte[stride * 150];
                    Expect.Equal(bits.Length, GetBitmapBits(bitmap, bits.Length, bits), "GetBitmapBits");
                    ReadBack read = Helper.Read(bits, 170, 150, stride, bpp);
                    Expect.Equal(0, read.Status, bpp + " bpp: read");
                    Expect.Bytes(message, read.Message, bpp + " bpp: message");
                    if (bpp == 1) Expect.Equal(0x80, bits[0] & 0x80, "1 bpp: light quiet zone is 1 bits");
                }
                finally
                {
                    DeleteObject(bitmap);
                }
            }
        }
    }
}
