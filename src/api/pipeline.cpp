#include "src/api/pipeline.h"

#include <cstring>

#include "src/api/validate.h"
#include "src/encode/encoder.h"
#include "src/encode/reed_solomon.h"
#include "src/render/layout.h"

namespace kvcodeone {

int32_t RunPipeline(CallContext& ctx, bool draw) {
    std::memset(ctx.codewords, 0, sizeof ctx.codewords);

    int32_t count = 0;
    int32_t status = EncodeMessage(ctx.codewords, ctx.data, ctx.version, ctx.dataLength, ctx.flags,
                                   ctx.append, count);
    int32_t version = ctx.version;
    if (version == kVersionAuto) {
        if (status != KV_OK) return status;
        version = ChooseVersion(count);
        if (version == 0) return KV_ERR_TOOLONG;
        status = FitSymbol(ctx, version);
    }

    if (draw && status == KV_OK) {
        AddCheckCodewords(ctx.gf, ctx.codewords, VersionTable[version].checkCase);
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
