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
//   threshold.cpp, candidates.cpp, geometry.cpp, locate.cpp  grey images as
//                scans and photos give them: a local threshold, the centre
//                pattern found at any angle, modules sampled through a
//                perspective transform
//
// Unlike the library proper the reader allocates (std::vector); it still
// keeps no state between calls and throws nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/render/surface.h"
#include "src/simd/isa.h"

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

// Samples the centre pixel of every module of the placed symbol, in its
// rotation and mirroring. False when the symbol proper lies outside the
// surface, its modules would be smaller than a pixel, or the placement names
// no version or rotation.
bool SampleModules(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                   const PixelRule& rule, ModuleMatrix& matrix);

// The search for symbols in a clean, axis-aligned image. A light value is
// taken from the surface's corners and the most common values along its
// edges; the bounding box of the pixels that differ from it is the symbol
// proper (or a painted quiet zone, inside which the search looks again),
// whose proportions name the version and whose width the module pitch, whole
// or not. The modules are taken first between the module edges the image
// shows (where dark meets light in some row or column of the box), which
// follows a rescaled image whose modules are one pixel here and two there,
// then at the even pitch. A candidate must show the version's fixed
// patterns. Every light value and box is tried upright first, then in the
// seven other orientations. The quiet zone may be missing: the symbol may touch the
// surface's edges.
//
// Next yields the candidates one by one, with the light value the modules
// are to be compared with and the modules as sampled; false when none is
// left. The search reads only inside the surface and works on its own
// memory.
class SymbolSearch {
public:
    SymbolSearch(const Surface& surface, int32_t width);
    bool Next(SymbolPlacement& placement, uint32_t& lightPixel, ModuleMatrix& matrix);

    // Pixels read so far to look over the boxes and find their module
    // edges: the part of the search that grows with the image. For the tests.
    int64_t PixelsExamined() const { return examined_; }

private:
    struct Box {
        int64_t left, top, right, bottom;  // half-open
        uint32_t light;
        // Pixel columns and rows, box ends included, where some dark module
        // meets a light one: the module edges as the image has them. Found
        // when the box is first tried.
        bool edgesFound = false;
        std::vector<int64_t> columnEdges, rowEdges;
        // Whether a grid over the box shows both dark and light pixels, as
        // every symbol's box does; looked at when the box is first tried.
        bool looked = false;
        bool mixed = false;
    };
    struct FixedModule {
        int32_t column, row;
        bool dark;
    };
    bool Try(Box& box, int32_t orientation, int32_t version, bool byEdges, SymbolPlacement& placement,
             ModuleMatrix& matrix);
    void LookOver(Box& box);
    void FindEdges(Box& box);
    const std::vector<FixedModule>& Fixed(int32_t version);

    Surface surface_;
    int32_t width_;
    std::vector<Box> boxes_;
    std::vector<FixedModule> fixed_[11];  // by version, built when first needed
    int64_t step_ = 0;                    // candidates tried so far
    int64_t examined_ = 0;                // see PixelsExamined
};

// The first candidate of a SymbolSearch.
bool LocateSymbol(const Surface& surface, int32_t width, SymbolPlacement& placement,
                  uint32_t& lightPixel);

// ---- threshold.cpp, locate.cpp ----

// An 8-bit grey image the caller owns; row y starts at pixels + y * stride.
struct GreyImage {
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int64_t stride = 0;
};

// The grey of a colour, as the reader takes every colour image:
// (299 R + 587 G + 114 B) / 1000, rounded.
inline uint8_t GreyOf(uint32_t red, uint32_t green, uint32_t blue) {
    return static_cast<uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

// The image told dark and light by a threshold of its own neighbourhood:
// square blocks, each with the level halfway between the lowest and highest
// values of the 3 x 3 blocks around it (of the 5 x 5 where those are of
// about one shade), so that uneven light, low contrast and blur still give
// clean modules. Where that neighbourhood has almost one value the level of
// the blocks above and left carries over (a large dark or light area has no
// contrast of its own).
struct Threshold {
    int32_t blockShift = 3;  // blocks of 1 << blockShift pixels a side
    int32_t blocksAcross = 0;
    int32_t blocksDown = 0;
    std::vector<uint8_t> level;  // by block, row by row: dark at or below it

    int32_t LevelAt(int64_t x, int64_t y) const {
        const int64_t bx = std::min<int64_t>(std::max<int64_t>(x, 0) >> blockShift, blocksAcross - 1);
        const int64_t by = std::min<int64_t>(std::max<int64_t>(y, 0) >> blockShift, blocksDown - 1);
        return level[static_cast<std::size_t>(by * blocksAcross + bx)];
    }
};

// The lowest and highest value of each block of 1 << shift pixels a side,
// block rows top first, with the kernels of level (the plain form below
// SSE2); every level gives the same values.
void BlockExtremes(const GreyImage& image, int32_t shift, simd::Level level, std::vector<uint8_t>& low,
                   std::vector<uint8_t>& high);

#if defined(KVCODEONE_HAVE_SSE2)
// threshold_sse2.cpp, called at the SSE2 level or wider: a row of width
// pixels folded into the lowest (lo) and highest (hi) value of each column
// so far, sixteen columns at a time.
void FoldColumnsSse2(const uint8_t* row, int32_t width, uint8_t* lo, uint8_t* hi);
#endif

// Fills threshold for the image (which must hold a pixel at least). Pixel
// (x, y) is dark when it is at or below level[(y >> blockShift) *
// blocksAcross + (x >> blockShift)].
void ThresholdImage(const GreyImage& image, Threshold& threshold);

// Every symbol the image shows, each once, those that read first; at most
// maxSymbols of them. Only symbols whose check codewords verify and whose
// codewords decode completely are reported. The image is read, never
// written; any size within int32 is accepted (an empty one finds nothing).
// The search reads a bounded number of grey values beyond the one pass
// over the image (a few per pixel): an image full of marks that look like
// symbols costs a few times a blank one, not more. samplesRead, when given,
// receives how many it read, for the tests.
std::vector<ReadResult> ReadImage(const GreyImage& image, std::size_t maxSymbols = 64,
                                  int64_t* samplesRead = nullptr);

// What ReadImage reads at most beyond its pass over an image of pixels
// pixels, give or take the work of one candidate.
int64_t ReadImageSampleBudget(int64_t pixels);

// ---- grid.cpp ----

// Codewords of the matrix's version in placement order (the version's
// codewords in all), bit by bit from the modules the painter would use.
std::vector<uint8_t> ReadCodewords(const ModuleMatrix& matrix);

// Modules of the fixed patterns (bars, box, reference bars, companion and
// extra modules, the light modules among them) that differ from what the
// version paints; -1 for a matrix of no version. fixedModules, when given,
// receives how many modules the fixed patterns hold.
int32_t FixedPatternMismatches(const ModuleMatrix& matrix, int32_t* fixedModules = nullptr);

// How the fixed patterns of a sampled matrix lie where its version puts
// them: the worst row of the centre pattern (the rows made of fixed modules
// only) and the vertical reference bars, each as the share of its modules
// that differ. A placement some rows off its symbol's keeps most bars on
// bars, but puts a row of data on a row of the centre pattern; one some
// columns off puts data on the reference bars.
struct FixedPatternFit {
    double worstCentreRow = 0;
    double referenceBars = 0;
};
FixedPatternFit FitOfFixedPatterns(const ModuleMatrix& matrix);

// The fixed patterns alone, as the painter draws them with no codeword bit set;
// mask receives 1 for every module that is not a codeword module.
void FixedPatterns(int32_t version, ModuleMatrix& pattern, ModuleMatrix& mask);

// ---- correct.cpp ----

// Mends one block, codewords highest power first (data then check), with
// checkCount check codewords and roots alpha^0 .. alpha^(checkCount - 1):
// up to checkCount / 2 wrong codewords. Returns how many it changed, or -1
// when the errors are beyond repair (the block is then left as it was).
int32_t CorrectBlock(uint8_t* block, int32_t length, int32_t checkCount);

// CorrectBlock with the codewords at positions erased[0 .. erasures - 1]
// known to be unsure: each costs one check codeword instead of two. Only a
// block whose errors and erasures together leave no syndrome is changed.
int32_t CorrectBlockWithErasures(uint8_t* block, int32_t length, int32_t checkCount, const int32_t* erased,
                                 int32_t erasures);

// Mends every block of a version's codewords (codewords in all, interleaved
// as painted) in place. Returns the codewords changed, or -1 when any block
// is beyond repair.
int32_t CorrectCodewords(std::vector<uint8_t>& codewords, int32_t version);

// CorrectCodewords, where a block beyond repair is tried again with its
// least sure codewords erased (sureness by codeword, in placement order):
// up to a quarter, then up to half of its check codewords, always keeping
// two check codewords beyond what the errors and erasures take, so that a
// misread block is not mended into another valid one. erased receives the
// codewords mended as erasures.
int32_t CorrectCodewordsErasing(std::vector<uint8_t>& codewords, int32_t version,
                                const std::vector<double>& sureness, int32_t& erased);

// ---- decode.cpp ----

// Decodes data codewords (the version's data capacity of them) into the
// header and the message.
ReadStatus DecodeCodewords(const uint8_t* data, int32_t count, DecodedMessage& message);

// ---- reader.cpp ----

// Everything from the module matrix on. With sureness (by module, as the
// matrix's dark) unsure codewords may be erased.
ReadResult ReadMatrix(const ModuleMatrix& matrix, const std::vector<double>* sureness = nullptr);

// A symbol at a known place.
ReadResult ReadSymbol(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                      const PixelRule& rule = {});

// The corners of a placed symbol proper in ReadResult's order (top left,
// top right, bottom right, bottom left of the upright symbol), on the pixel
// edges: the image's top left pixel spans 0 to 1 across and down. All 0 for
// a placement of no version.
void PlacementCorners(const SymbolPlacement& placement, double corners[8]);

// The angle of the top edge of corners in that order, left to right, in
// degrees clockwise from the x axis, 0 up to 360.
double CornersAngle(const double corners[8]);

// A symbol found in the image first: the first candidate of a SymbolSearch
// whose codewords verify and decode, else what the first candidate gave
// (kNotFound when there was none).
ReadResult FindAndReadSymbol(const Surface& surface, int32_t width);

}  // namespace kvcodeone::reader
