// Round trips through the public interface: paint a message with
// KvCodeOneWrite into a guarded surface, then read it back with the reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvcodeone.h"
#include "src/read/reader.h"
#include "support/pixel_surface.h"

namespace kvtest {

struct WriteSetup {
    // The surface.
    uint16_t bitsPerPixel = 8;
    uint8_t bitOrder = 0;
    uint8_t monoPolarity = 0;
    bool bottomUp = false;     // rows bottom-up in memory: a negative stride
    int32_t surfaceWidth = 0;  // 0: room for version H at the module size, box offset included
    int32_t surfaceRows = 0;
    uint8_t initial = 0x00;    // every byte before painting
    int32_t dpi = 300;
    // The options.
    int32_t version = KV_VERSION_AUTO;
    uint32_t flags = 0;        // KV_ flags (colours and transparency need useColors)
    uint32_t append = 0;
    int32_t left = 0;          // placement box in pixels
    int32_t top = 0;
    int32_t moduleSize = 0;    // thousandths of an inch; 0 gives 5 pixels
    bool useColors = false;
    uint32_t foreColor = 0x000000;
    uint32_t backColor = 0xFFFFFF;
    // Reading: find the symbol in the image rather than at the box's corner.
    bool locate = false;
};

struct RoundTrip {
    int32_t status = -1;        // what KvCodeOneWrite returned
    bool untouched = false;     // the surface is byte for byte as before
    bool guardsIntact = false;  // nothing written outside the surface's rows
    kvcodeone::reader::ReadResult read;  // only when status is KV_OK
};

// Module size in pixels the library derives: MulDiv(moduleSize, dpi, 1000), at least 5.
int32_t ModulePixels(const WriteSetup& setup);

// Paints message (which may hold zero bytes; an empty one is passed as a
// zero-terminated empty string) and reads the symbol back: at the box's top
// left corner, trying every version there, or found in the image.
RoundTrip WriteAndRead(const std::vector<uint8_t>& message, const WriteSetup& setup);

// The message of the symbol found on a surface painted by any entry point,
// or "no message: " and the reader's status.
std::string FoundMessage(const kvcodeone::Surface& surface, int32_t width);

// The message of a symbol of version A with 5-pixel modules whose quiet zone
// starts at the surface's top left corner, or "no message".
std::string VersionAMessageAtOrigin(const kvcodeone::Surface& surface, int32_t width);

}  // namespace kvtest
