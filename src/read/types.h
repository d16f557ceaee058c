// What the reader's stages hand one another: where a symbol lies, its
// modules, what its codewords said, and the result of a read.
//
// Unlike the library proper the reader allocates (std::vector); it still
// keeps no state between calls and throws nothing but std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvcodeone::reader {

// Light modules around the symbol proper on every side, as the painter
// leaves them.
constexpr int32_t kQuietModules = 2;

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
    int32_t moduleSize = 0;  // pixels per module, both directions (rounded when found at a fractional pitch)
    int32_t version = 0;     // 3 (A) to 10 (H)
    // How the symbol lies: mirrored left to right when mirrored is set, then
    // turned clockwise by rotation degrees (0, 90, 180 or 270). At 90 and 270
    // the symbol's columns run down the surface.
    int32_t rotation = 0;
    bool mirrored = false;
    // The symbol proper, quiet zone excluded, in pixels. When symbolWidth and
    // symbolHeight are positive they place the modules, at a pitch of
    // symbolWidth / (modules across) that need not be whole; otherwise left,
    // top and moduleSize do. (A symbol the search read between the edges its
    // image shows may need those edges again: at pitches under about two
    // pixels the even pitch can miss a module that is a single pixel wide.)
    int32_t symbolLeft = 0;
    int32_t symbolTop = 0;
    int32_t symbolWidth = 0;
    int32_t symbolHeight = 0;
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

// Where an ECI segment of a message begins, and its ECI (-1: none
// designated, as for the bytes before the first designation).
struct EciSegment {
    int32_t eci = -1;
    std::size_t begin = 0;  // in DecodedMessage::bytes
};

// What the header codewords said, and the message after them.
struct DecodedMessage {
    // The message: for GS1 the element string, GS (0x1D) at each separator
    // and no leading FNC1; with ECI the bytes of every segment, escapes
    // resolved.
    std::vector<uint8_t> bytes;
    bool append = false;         // a structured-append header was present
    int32_t appendPosition = 0;  // 1 and up; both 0 for the marker 233 alone
    int32_t appendTotal = 0;
    bool program = false;        // the reader-programming codeword 234
    bool gs1 = false;            // FNC1 in first position: a GS1 element string
    bool eci = false;            // the ECI flag: segments below, at least one
    std::vector<EciSegment> eciSegments;
};

struct ReadResult {
    ReadStatus status = ReadStatus::kNotFound;
    SymbolPlacement placement;
    int32_t corrected = 0;            // codewords the Reed-Solomon decoding changed
    int32_t erasures = 0;             // of them, codewords read as unsure and mended as erasures
    // The corners of the symbol proper (quiet zone excluded) in image pixels,
    // x then y, in the symbol's own order: top left, top right, bottom right,
    // bottom left as the symbol stands upright. A symbol seen mirrored has
    // them counter-clockwise on the image.
    double corners[8] = {};
    // The angle of the symbol's top edge, left to right, in degrees clockwise
    // from the image's x axis (0 up to 360).
    double angle = 0;
    std::vector<uint8_t> codewords;   // all of the version's codewords, as read (corrected on success)
    DecodedMessage message;
};

}  // namespace kvcodeone::reader
