#include "src/api/pipeline.h"

#include <cstring>

#include "src/api/drawing.h"
#include "src/api/validate.h"
#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/encode/small_reed_solomon.h"

namespace kvcodeone {
namespace {

// Encoded against the automatic capacity, a message never runs out of room,
// so its count includes what a symbol filled to its last codeword leaves
// out: the final unlatch of C40, Text or EDI, or a closing Decimal
// codeword. Such a message, at most two codewords over the capacity of the
// next smaller version, may still fit that version exactly; the smaller
// symbol is then taken, its codewords encoded for it.
int32_t TightenVersion(CallContext& ctx, int32_t version, int32_t count) {
    if (version <= kFirstVersion || (ctx.flags & KV_BYTES_ONLY)) return version;
    const int32_t smaller = version - 1;
    if (count > VersionTable[smaller].dataCapacity + 2) return version;
    uint8_t trial[kCodewordBufferSize] = {};
    int32_t trialCount = 0;
    if (EncodeMessage(trial, ctx.data, smaller, ctx.dataLength, ctx.flags, ctx.append, trialCount) != KV_OK)
        return version;
    std::memcpy(ctx.codewords, trial, sizeof trial);
    return smaller;
}

}  // namespace

int32_t RunPipeline(CallContext& ctx, bool draw) {
    // The encoder writes every data codeword up to the capacity it encodes
    // for (the chosen version's, or the automatic 1480), and the check
    // codewords follow them: nothing behind is painted, so the buffer is
    // not cleared first.
    int32_t count = 0;
    int32_t status = EncodeMessage(ctx.codewords, ctx.data, ctx.version, ctx.dataLength, ctx.flags,
                                   ctx.append, count);
    int32_t version = ctx.version;
    if (version == kVersionAuto) {
        if (status != KV_OK) return status;
        version = ChooseVersion(count);
        if (version == 0) return KV_ERR_TOOLONG;
        version = TightenVersion(ctx, version, count);
        status = FitSymbol(ctx, version);
    }

    if (draw && status == KV_OK) {
        if (IsSmallVersion(version))
            AddSmallCheckCodewords(ctx.codewords, version);
        else
            AddCheckCodewords(ctx.codewords, VersionTable[version].checkCase);
        DrawSymbol(ctx, ctx.codewords, version);
    }
    return status;
}

void ReleaseHandles(CallContext& ctx) {
    if (ctx.lockedBitsHandle) GlobalUnlock(ctx.lockedBitsHandle);
    if (ctx.lockedDataHandle) GlobalUnlock(ctx.lockedDataHandle);
    ctx.lockedBitsHandle = nullptr;
    ctx.lockedDataHandle = nullptr;
}

}  // namespace kvcodeone
