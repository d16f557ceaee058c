// A small test runner and the C helper library the tests read symbols back
// with. The runner reports in GoogleTest's format, so that the project's test
// script counts its cases like those of the C++ suites.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace KvCodeOne.Tests
{
    sealed class TestFailure : Exception
    {
        public TestFailure(string message) : base(message) { }
    }

    static class Expect
    {
        public static void True(bool condition, string what)
        {
            if (!condition) throw new TestFailure(what);
        }

        public static void Equal<T>(T expected, T actual, string what)
        {
            if (!EqualityComparer<T>.Default.Equals(expected, actual))
                throw new TestFailure(string.Format("{0}: expected {1}, got {2}", what, expected, actual));
        }

        public static void Bytes(byte[] expected, byte[] actual, string what)
        {
            if (expected.Length != actual.Length)
                throw new TestFailure(string.Format("{0}: expected {1} bytes, got {2}", what, expected.Length, actual.Length));
            for (int i = 0; i < expected.Length; i++)
                if (expected[i] != actual[i])
                    throw new TestFailure(string.Format("{0}: byte {1} is {2}, expected {3}", what, i, actual[i], expected[i]));
        }

        public static TException Throws<TException>(Action action, string what) where TException : Exception
        {
            try
            {
                action();
            }
            catch (TException e)
            {
                return e;
            }
            catch (Exception e)
            {
                throw new TestFailure(string.Format("{0}: expected {1}, got {2}: {3}", what, typeof(TException).Name, e.GetType().Name, e.Message));
            }
            throw new TestFailure(string.Format("{0}: expected {1}, nothing was thrown", what, typeof(TException).Name));
        }

        // The wrapper's exception for a status, naming it.
        public static void Status(int expected, Action action, string what)
        {
            var e = Throws<CodeOneException>(action, what);
            Equal(expected, e.Code, what + ": status");
            Equal((KvStatus)expected, e.Status, what + ": KvStatus");
            True(e.Message.Contains(((KvStatus)expected).ToString()), what + ": the message names the status: " + e.Message);
        }
    }

    sealed class Runner
    {
        readonly List<KeyValuePair<string, Action>> tests = new List<KeyValuePair<string, Action>>();

        public void Add(string name, Action test) { tests.Add(new KeyValuePair<string, Action>(name, test)); }

        public int Run()
        {
            var failed = new List<string>();
            Console.WriteLine("[==========] Running {0} tests.", tests.Count);
            foreach (var test in tests)
            {
                Console.WriteLine("[ RUN      ] {0}", test.Key);
                try
                {
                    test.Value();
                    Console.WriteLine("[       OK ] {0}", test.Key);
                }
                catch (Exception e)
                {
                    Console.WriteLine(e is TestFailure ? "Failure: " + e.Message : "Unexpected exception: " + e);
                    Console.WriteLine("[  FAILED  ] {0}", test.Key);
                    failed.Add(test.Key);
                }
            }
            Console.WriteLine("[==========] {0} tests ran.", tests.Count);
            Console.WriteLine("[  PASSED  ] {0} tests.", tests.Count - failed.Count);
            if (failed.Count > 0)
            {
                Console.WriteLine("[  FAILED  ] {0} tests, listed below:", failed.Count);
                foreach (var name in failed) Console.WriteLine("[  FAILED  ] {0}", name);
            }
            return failed.Count == 0 ? 0 : 1;
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    struct ReadInfo
    {
        public int length, version, left, top, moduleSize, corrected, append, appendPosition, appendTotal, program;
    }

    // What a symbol read back to.
    sealed class ReadBack
    {
        public int Status;
        public byte[] Message;
        public ReadInfo Info;
    }

    static class Helper
    {
        const string Library = "kvcodeone_testing";

        [DllImport(Library)]
        public static extern int KvTestRecordSize(int record);

        [DllImport(Library)]
        public static extern int KvTestRecordField(int record, int index, out IntPtr name, out int offset, out int size, out byte kind);

        [DllImport(Library)]
        static extern int KvTestReadSymbol(IntPtr bits, int stride, int width, int rows, int bitsPerPixel, int bitOrder,
                                           byte[] message, int capacity, out ReadInfo info);

        public const int Options = 0, Target = 1;

        public struct Field
        {
            public string Name;
            public int Offset, Size;
            public char Kind;
        }

        public static List<Field> Fields(int record)
        {
            var fields = new List<Field>();
            IntPtr name;
            int offset, size;
            byte kind;
            for (int i = 0; KvTestRecordField(record, i, out name, out offset, out size, out kind) != 0; i++)
                fields.Add(new Field { Name = Marshal.PtrToStringAnsi(name), Offset = offset, Size = size, Kind = (char)kind });
            return fields;
        }

        // Reads the one symbol in pixels (top row at offset, rows stride bytes apart).
        public static ReadBack Read(byte[] pixels, int width, int height, int stride, int bitsPerPixel,
                                    int bitOrder = 0, int offset = 0)
        {
            var handle = GCHandle.Alloc(pixels, GCHandleType.Pinned);
            try
            {
                var top = new IntPtr(handle.AddrOfPinnedObject().ToInt64() + offset);
                var message = new byte[4096];
                var result = new ReadBack();
                result.Status = KvTestReadSymbol(top, stride, width, height, bitsPerPixel, bitOrder, message, message.Length, out result.Info);
                result.Message = new byte[Math.Max(0, Math.Min(result.Info.length, message.Length))];
                Array.Copy(message, result.Message, result.Message.Length);
                return result;
            }
            finally
            {
                handle.Free();
            }
        }

        // Paints message with the wrapper into a fresh buffer and reads it back.
        public static void ExpectRoundTrip(byte[] message, int bitsPerPixel, CodeOneSettings settings, string what)
        {
            CodeOneImage image = CodeOne.Paint(message, bitsPerPixel, settings);
            ReadBack read = Read(image.Pixels, image.Width, image.Height, image.Stride, bitsPerPixel,
                                 settings != null ? settings.BitOrder : 0);
            Expect.Equal(0, read.Status, what + ": read status");
            Expect.Bytes(message, read.Message, what + ": message read back");
        }
    }
}
