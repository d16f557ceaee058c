// Target and options validation, placement geometry and the fit of a
// symbol into its box.
#pragma once

#include <cstdint>

#include "src/api/call_context.h"

namespace kvcodeone {

// Checks ctx.workTarget and the host's options in a fixed order (the first
// failure decides), locks memory given by handle (recording it in
// ctx.lockedBitsHandle / lockedDataHandle), and fills the call context: the
// surface, the message, flags, colours, the module size and the placement
// box in pixels. For a fixed version the symbol is fitted too. Returns KV_OK
// or 10, 21-27, 41, 44, 45, 53, 92. The caller runs ReleaseHandles whatever
// the result.
int32_t ValidateTarget(CallContext& ctx, const KvCodeOneOptions* options);

// Fits the symbol of version (3 to 10) into the drawing rectangle and aligns
// it by the flags. On KV_OK the rectangle is exactly the symbol with its
// quiet zone; otherwise KV_ERR_FITX or KV_ERR_FITY and nothing changes.
int32_t FitSymbol(CallContext& ctx, int32_t version);

// The fitted symbol's width and height in the options' units.
void SymbolSizeInUnits(const CallContext& ctx, int32_t units, int32_t& width, int32_t& height);

}  // namespace kvcodeone
