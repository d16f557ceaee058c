// The working state of one library call. Created at entry, passed explicitly
// to every stage, discarded at return: nothing in it outlives the call.
#pragma once

#include <cstdint>

#include "kvcodeone.h"
#include "src/symbol/version_table.h"

namespace kvcodeone {

// Describes the target's pixel format for colour resolution.
struct HeaderWorkCopy {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

struct CallContext {
    KvCodeOneTarget workTarget{};  // the call's own target

    // Surface (set by validation).
    uint32_t surfaceWidth = 0;
    uint32_t surfaceHeight = 0;  // also the row count the fill clips to
    int32_t stride = 0;
    uint8_t* bits = nullptr;
    uint16_t bitsPerPixel = 0;
    uint8_t bitOrder = 0;
    int32_t dpiX = 0;
    int32_t dpiY = 0;

    // Drawing rectangle in pixels: the placement box after validation, the
    // symbol with its quiet zone after the fit.
    uint32_t rectLeft = 0;
    uint32_t rectTop = 0;
    uint32_t rectWidth = 0;
    uint32_t rectHeight = 0;
    int32_t moduleWidth = 0;
    int32_t moduleHeight = 0;

    // Message and options.
    uint32_t flags = 0;
    const uint8_t* data = nullptr;
    int32_t dataLength = 0;
    int32_t version = 0;
    uint32_t append = 0;

    // Colours (0x00BBGGRR, swapped by the entry point) and pixel values.
    uint32_t foreColor = 0;
    uint32_t backColor = 0;
    int32_t transparent = 0;
    uint32_t forePixel = 0;
    uint32_t backPixel = 0;

    // Not cleared here: each drawing call sets the header work copy's header
    // and the palette entries the colour search reads, and the encoder writes
    // every data codeword that the check codewords and the painter read (3 KB
    // that no call needs zeroed).
    HeaderWorkCopy header;
    uint8_t codewords[kCodewordBufferSize];

    HGLOBAL lockedBitsHandle = nullptr;
    HGLOBAL lockedDataHandle = nullptr;
};

}  // namespace kvcodeone
