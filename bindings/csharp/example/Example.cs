// A console host of kvcodeone in C#: paints a message into a managed buffer
// and shows the symbol as text, one character per module; with a second
// argument it also stores the symbol as a 24-bit .bmp file.
//
//   mcs -out:example.exe Example.cs ../CodeOne.cs ../KvCodeOne.cs
//   mono example.exe "HELLO" [hello.bmp]
using System;
using System.IO;
using System.Text;
using KvCodeOne;

static class Example
{
    static int Main(string[] args)
    {
        byte[] message = Encoding.UTF8.GetBytes(args.Length > 0 ? args[0] : "HELLO");
        var settings = new CodeOneSettings { ModuleSize = 20, DpiX = 300 };  // 0.020 inch: 6 pixels at 300 dpi
        CodeOneImage image;
        try
        {
            image = CodeOne.Paint(message, 24, settings);
        }
        catch (CodeOneException e)
        {
            Console.Error.WriteLine("example: " + e.Message);
            return 1;
        }

        // One character per module: the centre pixel of each.
        const int module = 6;
        for (int y = module / 2; y < image.Height; y += module)
        {
            var line = new StringBuilder();
            for (int x = module / 2; x < image.Width; x += module)
                line.Append(image.Pixels[y * image.Stride + x * 3] == 0 ? "##" : "  ");
            Console.WriteLine(line.ToString().TrimEnd());
        }
        Console.WriteLine("{0} x {1} pixels, library version {2:X8}", image.Width, image.Height, CodeOne.LibraryVersion);

        if (args.Length > 1) WriteBmp(args[1], image);
        return 0;
    }

    // A bottom-up 24-bit BMP: the rows of the image in reverse order.
    static void WriteBmp(string path, CodeOneImage image)
    {
        int imageBytes = image.Stride * image.Height;
        using (var file = new BinaryWriter(File.Create(path)))
        {
            file.Write((byte)'B');
            file.Write((byte)'M');
            file.Write(54 + imageBytes);
            file.Write(0);
            file.Write(54);
            file.Write(40);
            file.Write(image.Width);
            file.Write(image.Height);
            file.Write((short)1);
            file.Write((short)24);
            file.Write(0);
            file.Write(imageBytes);
            file.Write(11811);  // 300 dpi in pixels per metre
            file.Write(11811);
            file.Write(0);
            file.Write(0);
            for (int y = image.Height - 1; y >= 0; y--) file.Write(image.Pixels, y * image.Stride, image.Stride);
        }
        Console.WriteLine("wrote " + path);
    }
}
