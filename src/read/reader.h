// The reader: painted or photographed Code One symbols back to their
// messages. Internal to the library (not exported); the public interface
// (src/readapi/), the command and the tests use it.
//
// reader.cpp holds the read as a whole; each stage below it has a file and
// a header of its own:
//   image        the formats taken, and their grey
//   clean_search the exact search of clean images, on the pixel values
//   threshold    grey to dark and light, by each pixel's neighbourhood
//   candidates   the centre pattern's bars found along lines, chained and traced
//   fit          the versions the bars leave open, and the map of modules to
//                pixels fitted to what the image shows
//   sample       modules from pixels, at a placement or through a map
//   placement    placements, their module centres and corners
//   grid         modules to codewords, and the check of the fixed patterns
//   correct      Reed-Solomon decoding
//   decode       codewords to the message
// and geometry and view hold the finder's arithmetic and its reading of the
// grey image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/read/image.h"
#include "src/read/types.h"
#include "src/render/surface.h"

namespace kvcodeone::reader {

// Everything from the module matrix on: the fixed patterns checked, the
// codewords read and corrected, the message decoded. With sureness (by
// module, as the matrix's dark) unsure codewords may be erased.
ReadResult ReadMatrix(const ModuleMatrix& matrix, const std::vector<double>* sureness = nullptr);

// A symbol at a known place.
ReadResult ReadSymbol(const Surface& surface, int32_t width, const SymbolPlacement& placement,
                      const PixelRule& rule = {});

// A symbol found by the exact search of a clean image: the first candidate
// whose codewords verify and decode, else what the first candidate gave
// (kNotFound when there was none).
ReadResult FindAndReadSymbol(const Surface& surface, int32_t width);

// What a read of an image saw beside the symbols it reports.
struct ReadReport {
    // The exact search's first symbol, read or not: a clean image's symbol
    // that fails tells why here (kNotFound when the search saw none).
    ReadResult clean;
    // Grey values the finder read, for the tests of its budget.
    int64_t samplesRead = 0;
};

// Every symbol the image shows, each once, those that read first; at most
// maxSymbols of them. This is the one read of an image that the public
// interface and the command both make:
//   1. the exact search of a clean image, on the pixel values as they are
//      (so that a symbol in two colours of one grey still reads); asked for
//      one symbol, one it reads is the answer;
//   2. the finder, on the image's grey: any angle, perspective, blur, light
//      and clutter; symbols the first step read are not reported again.
// Only symbols whose check codewords verify and whose codewords decode
// completely are reported, each with its corners. The image is read, never
// written; any size within int32 is accepted (an empty one finds nothing).
// The finder reads a bounded number of grey values beyond the one pass over
// the image (a few per pixel): an image full of marks that look like
// symbols costs a few times a blank one, not more.
std::vector<ReadResult> ReadImage(const ImageView& image, std::size_t maxSymbols = 64, ReadReport* report = nullptr);

// The same read of a grey image; samplesRead, when given, receives the grey
// values the finder read.
std::vector<ReadResult> ReadImage(const GreyImage& image, std::size_t maxSymbols = 64,
                                  int64_t* samplesRead = nullptr);

// The finder alone, step 2 of ReadImage without the exact search: for the
// tests of what it reads on its own.
std::vector<ReadResult> FindInGrey(const GreyImage& image, std::size_t maxSymbols = 64,
                                   int64_t* samplesRead = nullptr);

// What the finder reads at most beyond its pass over an image of pixels
// pixels, give or take the work of one candidate.
int64_t ReadImageSampleBudget(int64_t pixels);

}  // namespace kvcodeone::reader
