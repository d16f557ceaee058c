// The reader: a painted Code One symbol back to its message. Internal to the
// library (not exported); the tests and the command-line program use it.
//
// Stages, one file each:
//   sample.cpp   pixels -> module matrix (and finding the symbol in a clean,
//                axis-aligned image)
//   grid.cpp     module matrix -> codewords, through the painter's own grid
//                walk, and the check of the fixed patterns
//   correct.cpp  Reed-Solomon decoding of every block, de-interleaving
//   decode.cpp   data codewords -> header and message bytes, all six modes
//   reader.cpp   the stages in a row
//
// Unlike the library proper the reader allocates (std::vector); it still
// keeps no state between calls and throws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/render/surface.h"

namespace kvcodeone::reader {

enum class ReadStatus : int32_t {
    kOk = 0,
    kNotFound,       // no symbol of any version at the given or found place
    kUncorrectable,  // a block has more errors than its check codewords mend
    kBadData,        // the codewords do not form a valid message
};

const char* ReadStatusName(ReadStatus status);

// Where a symbol lies on a surface.
struct SymbolPlacement {
    int32_t left = 0;        // pixel of the symbol's rectangle, quiet zone included
    int32_t top = 0;
    int32_t moduleSize = 0;  // pixels per module, both directions
    int32_t version = 0;     // 3 (A) to 10 (H)
};

// How a module's centre pixel is told dark or light. Without either value the
// light value is the pixel at the top left of the quiet zone.
struct PixelRule {
    bool hasForePixel = false;  // dark exactly where the pixel equals forePixel
    uint32_t forePixel = 0;
    bool hasBackPixel = false;  // else dark wherever the pixel differs from backPixel
    uint32_t backPixel = 0;
};

// Dark (1) and light (0) modules of the symbol proper, quiet zone excluded,
// row by row from the top left.
struct ModuleMatrix {
    int32_t version = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<uint8_t> dark;

    void Resize(int32_t versionValue);  // clears every module; columns and rows of the version
    bool IsDark(int32_t column, int32_t row) const {
        return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(column)] != 0;
    }
    void Set(int32_t column, int32_t row, bool isDark) {
        dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)] =
            isDark ? 1 : 0;
    }
};

// What the header codewords said, and the message after them.
struct DecodedMessage {
    std::vector<uint8_t> bytes;
    bool append = false;         // a structured-append header was present
    int32_t appendPosition = 0;  // 1 and up; both 0 for the marker 233 alone
    int32_t appendTotal = 0;
    bool program = false;        // the reader-programming codeword 234
};

struct ReadResult {
    ReadStatus status = ReadStatus::kNotFound;
    SymbolPlacement placement;
    int32_t corrected = 0;            // codewords the Reed-Solomon decoding changed
    std::vector<uint8_t> codewords;   // all of the version's codewords, as read (corrected on success)
    DecodedMessage message;
};

// ---- sample.cpp ----

// The pixel value at (x, y) of a surface in any of the six formats (1, 4, 8,
// 16, 24, 32 bits per pixel; the bit order at 1 and 4). 0 outside 0 .. width - 1
// and 0 .. rows - 1 or for any other format.
uint32_t ReadPixel(const Surface& surface, int32_t width, int64_t x, int64_t y);

// The placement of a symbol whose rectangle (quiet zone included) and module
// size are known: the version follows from the size. False when no version
// has that size.
bool PlacementFromRect(int32_t left, int32_t top, int32_t width, int32_t height,
                       int32_t moduleSize, SymbolPlacement& placement);

// Samples the centre pixel of every module of the placed symbol. False when
// the placement lies outside the surface or names no version.
bool SampleModules(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                   const PixelRule& rule, ModuleMatrix& matrix);

// Finds one symbol in a clean, axis-aligned image: the bounding box of the
// pixels that differ from the background gives the symbol proper, whose
// proportions name the version and whose width the module size. The
// candidate must show the version's fixed patterns. lightPixel receives the
// background value the modules are to be compared with.
bool LocateSymbol(const Surface& surface, int32_t width, SymbolPlacement& placement,
                  uint32_t& lightPixel);

// ---- grid.cpp ----

// Codewords of the matrix's version in placement order (the version's
// codewords in all), bit by bit from the modules the painter would use.
std::vector<uint8_t> ReadCodewords(const ModuleMatrix& matrix);

// Modules of the fixed patterns (bars, box, reference bars, companion and
// extra modules, the light modules among them) that differ from what the
// version paints; -1 for a matrix of no version. fixedModules, when given,
// receives how many modules the fixed patterns hold.
int32_t FixedPatternMismatches(const ModuleMatrix& matrix, int32_t* fixedModules = nullptr);

// The fixed patterns alone, as the painter draws them with no codeword bit set;
// mask receives 1 for every module that is not a codeword module.
void FixedPatterns(int32_t version, ModuleMatrix& pattern, ModuleMatrix& mask);

// ---- correct.cpp ----

// Mends one block, codewords highest power first (data then check), with
// checkCount check codewords and roots alpha^0 .. alpha^(checkCount - 1):
// up to checkCount / 2 wrong codewords. Returns how many it changed, or -1
// when the errors are beyond repair (the block is then left as it was).
int32_t CorrectBlock(uint8_t* block, int32_t length, int32_t checkCount);

// Mends every block of a version's codewords (codewords in all, interleaved
// as painted) in place. Returns the codewords changed, or -1 when any block
// is beyond repair.
int32_t CorrectCodewords(std::vector<uint8_t>& codewords, int32_t version);

// ---- decode.cpp ----

// Decodes data codewords (the version's data capacity of them) into the
// header and the message.
ReadStatus DecodeCodewords(const uint8_t* data, int32_t count, DecodedMessage& message);

// ---- reader.cpp ----

// Everything from the module matrix on.
ReadResult ReadMatrix(const ModuleMatrix& matrix);

// A symbol at a known place.
ReadResult ReadSymbol(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                      const PixelRule& rule = {});

// A symbol found in the image first (LocateSymbol).
ReadResult FindAndReadSymbol(const Surface& surface, int32_t width);

}  // namespace kvcodeone::reader
