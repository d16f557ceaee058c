// The six exported operations. Each builds its own call context, validates,
// resolves colours, runs the pipeline and releases what it locked; nothing
// survives the call.
#include <cstddef>
#include <cstring>

#include "kvcodeone.h"
#include "src/api/adapters.h"
#include "src/api/call_context.h"
#include "src/api/colors.h"
#include "src/api/options.h"
#include "src/api/pipeline.h"
#include "src/api/validate.h"

namespace kvcodeone {
namespace {

constexpr DWORD kLibraryVersion = (DWORD{2} << 16) | 24;

}  // namespace
}  // namespace kvcodeone

using namespace kvcodeone;

extern "C" {

KV_EXPORT DWORD KV_API KvCodeOneWriteGetVersion(void) { return kLibraryVersion; }

KV_EXPORT LONG KV_API KvCodeOneWriteInit(KvCodeOneOptions* options, DWORD length) {
    if (!options) return KV_ERR_NOOPTIONS;
    const DWORD n = length < sizeof(KvCodeOneOptions) ? length : DWORD{sizeof(KvCodeOneOptions)};
    const KvCodeOneOptions defaults = DefaultOptionsRecord();
    // Byte-wise, so that a partial record is filled exactly up to n.
    std::memcpy(options, &defaults, n);
    if (n >= sizeof(DWORD)) {
        const DWORD size = n;
        std::memcpy(&options->size, &size, sizeof size);
    }
    return KV_OK;
}

KV_EXPORT LONG KV_API KvCodeOneWrite(const KvCodeOneTarget* target, const KvCodeOneOptions* options) {
    if (!target) return KV_ERR_NOTARGET;
    CallContext ctx;
    ctx.workTarget = *target;
    int32_t status = ValidateTarget(ctx, options);
    if (status == KV_OK) {
        ResolveBufferColors(ctx);
        status = RunPipeline(ctx, true);
    }
    ReleaseHandles(ctx);
    return status;
}

KV_EXPORT LONG KV_API KvCodeOneWriteBitmap(const KvCodeOneTarget* target, const KvCodeOneOptions* options,
                                           HBITMAP bitmap) {
    return WriteBitmap(target, options, bitmap);
}

KV_EXPORT LONG KV_API KvCodeOneWriteDIB(const KvCodeOneTarget* target, const KvCodeOneOptions* options,
                                        const void* header) {
    return WriteDIB(target, options, header);
}

KV_EXPORT LONG KV_API KvCodeOneWriteGetSize(const KvCodeOneTarget* target, KvCodeOneOptions* options) {
    if (!target) return KV_ERR_NOTARGET;
    CallContext ctx;
    // A surface that is never painted: large enough for every version at any
    // sensible module size; bmBits only has to be non-null.
    uint8_t placeholder = 0;
    KvCodeOneTarget& t = ctx.workTarget;
    t.bmType = 0;
    t.bmWidth = 65535;
    t.bmHeight = 65535;
    t.bmWidthBytes = 8192;
    t.bmPlanes = 1;
    t.bmBitsPixel = 1;
    t.bmBits = &placeholder;
    t.rowCount = 65535;
    t.dpiX = target->dpiX;
    t.dpiY = target->dpiY != 0 ? target->dpiY : target->dpiX;
    t.recordSize = sizeof(KvCodeOneTarget);
    t.bitsHandle = nullptr;
    t.bitOrder = 0;
    t.monoPolarity = 0;

    int32_t status = ValidateTarget(ctx, options);
    if (status == KV_OK && ctx.version == kVersionAuto) status = RunPipeline(ctx, false);
    if (status == KV_OK) {
        int32_t width = 0;
        int32_t height = 0;
        SymbolSizeInUnits(ctx, CoveredOptions(*options).units, width, height);
        // A record too short for width and height holds no message either,
        // so validation has refused it; the answer still goes only where the
        // record reaches.
        static_assert(offsetof(KvCodeOneOptions, data) >= offsetof(KvCodeOneOptions, height) + sizeof(LONG));
        if (OptionsCover(options->size, offsetof(KvCodeOneOptions, width), sizeof(LONG))) options->width = width;
        if (OptionsCover(options->size, offsetof(KvCodeOneOptions, height), sizeof(LONG))) options->height = height;
    }
    ReleaseHandles(ctx);
    return status;
}

}  // extern "C"
