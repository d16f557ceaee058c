// CodeOneGs1.cs - GS1 element strings from their human form and back, by
// libkvcodeone_gs1: the checks the command's --gs1 makes, for C# hosts.
using System;
using System.Text;

namespace KvCodeOne
{
    /// <summary>Text that is not GS1 data; the message names the element and the problem.</summary>
    public class CodeOneGs1Exception : FormatException
    {
        public CodeOneGs1Exception(string message) : base(message) { }
    }

    public static class CodeOneGs1
    {
        /// <summary>The element string of GS1 data in human form, "[01]09501101530003[10]AB-123" or with
        /// parentheses: the AIs and their data, with a GS byte (0x1D) after each variable-length element that
        /// another follows. Paint it with CodeOneSettings.Gs1. Throws CodeOneGs1Exception for text that is
        /// not GS1 data.</summary>
        public static byte[] Parse(string human)
        {
            if (human == null) throw new ArgumentNullException("human");
            byte[] text = Encoding.UTF8.GetBytes(human);
            var output = new byte[KvRead.KV_GS1_MAX_ELEMENT_STRING];
            var error = new byte[KvRead.KV_GS1_ERROR_CAPACITY];
            int length;
            int status = KvGs1Native.KvGs1Parse(text, text.Length, output, output.Length, out length, error, error.Length);
            if (status == KvRead.KV_GS1_ERR_INVALID)
                throw new CodeOneGs1Exception(Encoding.ASCII.GetString(error, 0, Array.IndexOf(error, (byte)0)));
            if (status != KvRead.KV_GS1_OK) throw new InvalidOperationException("KvGs1Parse returned status " + status);
            var elementString = new byte[length];
            Array.Copy(output, elementString, length);
            return elementString;
        }

        /// <summary>The human form in parentheses of an element string, as a reader prints it:
        /// "(01)09501101530003(10)AB-123". Throws CodeOneGs1Exception when it cannot be split into elements.</summary>
        public static string HumanForm(byte[] elementString)
        {
            if (elementString == null) throw new ArgumentNullException("elementString");
            var output = new byte[2 * elementString.Length + 1];
            int length;
            int status = KvGs1Native.KvGs1HumanForm(elementString, elementString.Length, output, output.Length, out length);
            if (status == KvRead.KV_GS1_ERR_INVALID)
                throw new CodeOneGs1Exception("not a GS1 element string: it cannot be split into AIs and their data");
            if (status != KvRead.KV_GS1_OK) throw new InvalidOperationException("KvGs1HumanForm returned status " + status);
            return Encoding.ASCII.GetString(output, 0, length);
        }
    }
}
