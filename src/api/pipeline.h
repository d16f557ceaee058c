// The write pipeline shared by the drawing calls and the size query.
#pragma once

#include <cstdint>

#include "src/api/call_context.h"

namespace kvcodeone {

// After a successful ValidateTarget: encodes the message, chooses and fits
// the version under automatic choice, and with draw set adds the check
// codewords and paints. Returns KV_OK, KV_ERR_TOOLONG, KV_ERR_FITX or
// KV_ERR_FITY; paints only when it returns KV_OK.
int32_t RunPipeline(CallContext& ctx, bool draw);

// Unlocks the pixel handle and then the message handle, each only when this
// call locked it.
void ReleaseHandles(CallContext& ctx);

}  // namespace kvcodeone
