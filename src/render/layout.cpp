#include "src/render/layout.h"

namespace kvcodeone {

void DrawSymbol(CallContext& ctx, const uint8_t* codewords, int32_t version) {
    DrawSymbolWith(ctx, codewords, version, ContextFill{ctx});
}

}  // namespace kvcodeone
