// The --help texts of the command and of each of its commands.
#pragma once

namespace kvcodeone::cli {

// The message's form, for write and size; -e is resolved before it.
#define KVCODEONE_FORM_HELP                                                                       \
    "      --gs1              the message is GS1 data in human form, [01]09501101530003[10]AB-123\n" \
    "                         or (01)...(10)...; the symbol holds its element string\n"            \
    "      --eci=N            the message is in ECI N (0 to 999999), its bytes as they are\n"       \
    "      --eci-escapes      the message is in ECI protocol form: \\NNNNNN (six digits) begins\n"  \
    "                         a segment in ECI NNNNNN, \\\\ is one backslash\n"                     \
    "                         (--gs1 takes neither --eci nor --bytes-only)\n"                     \
    "      --binary           the message's bytes as given; without it a message given as an\n"   \
    "                         argument is text: ISO 8859-1 where that holds it, else UTF-8 in\n"  \
    "                         ECI 26 (a note says so); --file and standard input are bytes\n"

// A macro and not a char array, because only literals side by side are joined by the compiler. The
// four texts below each end with a newline literal followed by this name, which prints a blank
// line and then the table, so one edit here changes all four. Every line but the last needs its
// backslash as the final character, and there is no semicolon because the declarations supply it.
// kWriteHelp and kReadHelp lean on these numbers when they promise the worst status of a batch or
// of several files, and kReadHelp names 3 outright, so renumbering has to reach those lines too.
#define KVCODEONE_EXIT_HELP                                                                     \
    "Exit status:\n"                                                                            \
    "  0  success\n"                                                                            \
    "  1  the library refused the request (the message names its status), or memory ran out\n"  \
    "  2  usage error: unknown or bad option, option without effect, bad escape, bad GS1 or\n"  \
    "     ECI form of the message\n"                                                            \
    "  3  an input file cannot be read, is no image, is too large, or holds no symbol\n"        \
    "  4  the message is too long for the version asked for (or for any version)\n"             \
    "  5  the symbol does not fit the canvas or its placement box, or the image is too large\n"  \
    "  6  the output cannot be written (nothing is left behind under its name)\n"

// Being inline, the array is one object however many source files include the header. The text
// holds percent signs, as in label-%04d.pdf, so it has to be printed as a plain string: used as a
// printf format it would ask for an argument that is not there. Backslashes are doubled for the
// compiler, so the second example shows \000\377 to the user, whose shell printf turns it into two
// bytes, seven with the word before them. The literals have no commas between them, and each row
// carries its own \n; without it two rows would run together.
inline constexpr char kMainHelp[] =
    "Usage: kvcodeone COMMAND [OPTION]... [ARGUMENT]...\n"
    "Write, measure and read Code One symbols (versions A to H, S and T).\n"
    "\n"
    "Commands:\n"
    "  write [OPTION]... [MESSAGE] [OUTPUT]   paint a symbol into a PNG, BMP, TIFF, GIF, SVG, EPS, PDF,\n"
    "                                         text, terminal or raw file; --batch: one for each line\n"
    "  size  [OPTION]... [MESSAGE]            print the symbol's width, height, unit and version\n"
    "  read  [OPTION]... [FILE]...            print the message of a symbol in a PNG, JPEG, BMP, TIFF,\n"
    "                                         GIF or PNM image\n"
    "\n"
    "  -h, --help       this help; 'kvcodeone COMMAND --help' for the options of a command\n"
    "  -V, --version    the program's and the library's version\n"
    "Each option may be given once: a repeat is a usage error.\n"
    "\n"
    "Examples:\n"
    "  kvcodeone write 'HELLO' hello.png\n"
    "  printf 'bytes\\000\\377' | kvcodeone write -s C -o symbol.bmp\n"
    "  kvcodeone write -t svg -o - --module 20 'HELLO' > hello.svg\n"
    "  kvcodeone read hello.png > message.bin\n"
    "  kvcodeone write --gs1 '[01]09501101530003[10]AB-123' gs1.png\n"
    "  kvcodeone read --gs1 gs1.png\n"
    "  kvcodeone write --scale 1 --quiet 1 'HELLO' web.png\n"
    "  kvcodeone write -t utf8 'HELLO' -\n"
    "  kvcodeone write --batch labels.txt -o 'label-%04d.pdf'\n"
    "  kvcodeone read *.png\n"
    "\n" KVCODEONE_EXIT_HELP;

// KVCODEONE_FORM_HELP is spliced in among the message options and ends with its own newline, so
// the row for -- follows directly; kSizeHelp uses the same macro, and a change to those options
// shows in both. The -f and -e rows are written out in each text and have to be kept in step by
// hand. The double percent sign is meant to be seen as two, since that is what the user types. As
// a check on the --module row: at the default 300 dots per inch, 20 thousandths are 20 * 300 /
// 1000 = 6 pixels, while 10 would be 3 and so falls under the enlargement to 5.
inline constexpr char kWriteHelp[] =
    "Usage: kvcodeone write [OPTION]... [MESSAGE] [OUTPUT]\n"
    "Paint MESSAGE as a Code One symbol into OUTPUT. Without MESSAGE (and without\n"
    "--file) the message is read from standard input. The extension of OUTPUT\n"
    "(.png, .bmp, .tiff, .gif, .svg, .eps, .pdf, .txt, .raw, any case) chooses the\n"
    "format; '-' is standard output, in the format of --type (PNG when none is\n"
    "given). The file is replaced only when it was written completely.\n"
    "\n"
    "Message:\n"
    "  -f, --file=PATH        take the message's bytes from PATH ('-': standard input)\n"
    "  -e, --escapes          read \\xNN, \\\\, \\n, \\r, \\t and \\0 in the message as bytes\n"
    KVCODEONE_FORM_HELP
    "      --                 end of options: a message may then begin with '-'\n"
    "Batches:\n"
    "      --batch=FILE       one symbol for each line of FILE ('-': standard input), each\n"
    "                         line's bytes as given, written to names made from OUTPUT with\n"
    "                         the line number: -o 'label-%04d.png' (%% for a percent sign);\n"
    "                         a progress bar on a terminal; the exit status is the worst\n"
    "      --batch-nul=FILE   the same with messages ended by NUL bytes (binary messages)\n"
    "Output:\n"
    "  -o, --output=FILE      the output file ('-': standard output); else the last operand\n"
    "  -t, --type=TYPE        png, bmp, tiff, gif, svg, eps, pdf, txt (modules as 1 and 0),\n"
    "                         utf8 (half blocks for a terminal, dark modules drawn), ansi\n"
    "                         (terminal colours) or raw (the painted bytes); any case\n"
    "  -b, --bpp=N            bits per pixel, 1, 4, 8, 16, 24 or 32 (default 24; PNG and TIFF\n"
    "                         have no 16; 1 is black and white; 4 and 8 use the library's\n"
    "                         palettes; GIF takes the colours as they are)\n"
    "      --fore=RRGGBB      colour of the dark modules (default 000000; '#' allowed)\n"
    "      --back=RRGGBB      colour of the light modules and quiet zone (default FFFFFF)\n"
    "      --transparent      leave the light modules unpainted (PNG and TIFF at 32 bits, GIF,\n"
    "                         SVG, EPS, PDF)\n"
    "      --dark-bit=0|1     at 1 bit per pixel, BMP or raw: the bit of dark modules (default 0)\n"
    "      --bit-order=msb|lsb  raw at 1 and 4 bits: leftmost pixel in the high or low bits\n"
    "Symbol:\n"
    "  -s, --symbol-version=V A to H, or auto (default: the smallest that holds the message);\n"
    "                         S-10, S-20, S-30 (digits only), T-16, T-32, T-48, or S or T for\n"
    "                         the smallest of the kind that holds it\n"
    "  -m, --module=N         module width in thousandths of an inch (default: 5 pixels;\n"
    "                         below 5 pixels it is enlarged to 5, with a warning)\n"
    "      --scale=N          module width in whole pixels instead, 1 and up, exactly\n"
    "  -d, --dpi=N[,M]        resolution in dots per inch, across and down (default 300);\n"
    "                         recorded in PNG, BMP and TIFF files, and the physical size of\n"
    "                         SVG, EPS and PDF; modules are as tall on paper as they are wide\n"
    "      --quiet=N          the quiet zone in modules on every side (default 2; txt 0)\n"
    "      --rotate=DEGREES   turn the symbol 90, 180 or 270 degrees clockwise\n"
    "  -a, --append=P/T       structured append: symbol P of T (T up to 128)\n"
    "  -p, --program          add the reader-programming codeword\n"
    "      --bytes-only       encode the whole message in Byte mode\n"
    "      --smallest         the fewest codewords of any choice of modes (always so\n"
    "                         for --gs1 and ECI messages)\n"
    "Placement (PNG, BMP, TIFF, GIF, raw; not with --quiet, --rotate, --scale below 5):\n"
    "      --canvas=WxH       an image of this size instead of the symbol's own\n"
    "      --box=L,T[,W,H]    the placement box on the canvas (W, H 0: to the edge)\n"
    "      --align=H[,V]      left, center or right, and top, middle or bottom in the box\n"
    "  -u, --units=U          px, in100 (1/100 inch) or mm, for --canvas and --box (default px)\n"
    "\n" KVCODEONE_EXIT_HELP;

// The sample line follows from the defaults and has to change with them: version A is 18 modules
// wide and 16 high, a quiet zone of 2 on every side makes that 22 by 20, and 5 pixels a module
// give 110 by 100. Because the text promises to refuse what write refuses, the options that affect
// the symbol's size or version are repeated from kWriteHelp, while those for colour, file type and
// placement are absent. The units differ on purpose from write's: inches are offered here as well,
// and results other than pixels have two decimals.
inline constexpr char kSizeHelp[] =
    "Usage: kvcodeone size [OPTION]... [MESSAGE]\n"
    "Print the width and height of the symbol for MESSAGE (quiet zone included), the\n"
    "unit and the version chosen, as in '110 100 px A'. Refuses what write refuses.\n"
    "\n"
    "  -f, --file=PATH        take the message from PATH ('-': standard input)\n"
    "  -e, --escapes          read \\xNN, \\\\, \\n, \\r, \\t and \\0 in the message as bytes\n"
    KVCODEONE_FORM_HELP
    "  -u, --units=U          px, in100 (1/100 inch), in or mm (default px; the others to two\n"
    "                         decimals)\n"
    "  -s, --symbol-version=V A to H, S-10 to T-48, S, T, or auto\n"
    "  -m, --module=N         module width in thousandths of an inch\n"
    "      --scale=N          module width in whole pixels\n"
    "  -d, --dpi=N[,M]        resolution in dots per inch (default 300)\n"
    "      --quiet=N          the quiet zone in modules (default 2)\n"
    "      --rotate=DEGREES   90, 180 or 270 degrees clockwise\n"
    "  -a, --append=P/T       structured append: symbol P of T\n"
    "  -p, --program          add the reader-programming codeword\n"
    "      --bytes-only       encode the whole message in Byte mode\n"
    "      --smallest         the fewest codewords of any choice of modes (always so\n"
    "                         for --gs1 and ECI messages)\n"
    "\n" KVCODEONE_EXIT_HELP;

// Here -e prints escapes, where in write and size it reads them; the set is the same, so a change
// to one text concerns the others. The default output adds nothing to the message's bytes, which
// is why --all and several files switch to one escaped line each: raw messages could not be told
// apart. In the sample 'eci: 3 at 0, 26 at 5', bytes 0 to 4 are in ECI 3 and those from byte 5 on
// in ECI 26. The corners are listed in the order AnnotateImage takes them, top left first, so the
// blue mark of --annotate is the first pair printed by --info.
inline constexpr char kReadHelp[] =
    "Usage: kvcodeone read [OPTION]... [FILE]...\n"
    "Find the Code One symbols in the PNG, JPEG, BMP, TIFF, GIF or PNM (P1 to P6)\n"
    "image FILE (standard input when FILE is missing or '-') and write the first\n"
    "one's message's bytes to standard output exactly, nothing added. Images as\n"
    "writers paint them are read exactly, in any colours; scans and photos through\n"
    "their grey. With several files each is read in turn, and each line printed\n"
    "begins with its file's name and ': ' (messages then as -e prints them); the\n"
    "exit status is the worst of the files.\n"
    "\n"
    "  -a, --all              every symbol of the image, in the order found, each once:\n"
    "                         one line each, as --text prints it (raw bytes have no\n"
    "                         separator), or --gs1's line, or with --info a block\n"
    "                         headed 'symbol: K of N', the blocks apart by a blank line\n"
    "  -e, --escapes          print the message as one line of text: \\\\, \\n, \\r, \\t, \\0\n"
    "                         and \\xNN for bytes that are not printable ASCII\n"
    "      --text             print the message as one line of UTF-8 text, converted by its\n"
    "                         ECI segments (ISO 8859-1 where it has none; 3, 26, 27, 25 and 33),\n"
    "                         control characters and backslashes escaped as -e escapes them\n"
    "      --annotate=OUT     write a PNG copy of the image to OUT, each symbol found outlined\n"
    "                         in red and its first corner (top left) marked in blue\n"
    "  -i, --info             print version, structured append, reader programming,\n"
    "                         orientation, the corners of the symbol in pixels ('corners:\n"
    "                         x,y x,y x,y x,y', top left, top right, bottom right and\n"
    "                         bottom left of the upright symbol), the angle of its top\n"
    "                         edge in degrees clockwise, the codewords read as unsure\n"
    "                         (erasures) and those corrected, 'gs1: yes' for GS1 data,\n"
    "                         the ECI segments ('eci: 3 at 0, 26 at 5': each ECI, or\n"
    "                         none, and the byte where it begins), then the message as text\n"
    "      --gs1              print the GS1 data in human form, (01)...(10)..., and a newline\n"
    "                         (exit 3 for a symbol without GS1 data, after the others with\n"
    "                         --all; not with --text or --info)\n"
    "\n" KVCODEONE_EXIT_HELP;

}  // namespace kvcodeone::cli
