/*
 * Turns a write setup into a painted surface and a decoded result, so a test can compare what went
 * in with what comes out. WriteAndRead sizes the surface, snapshots its memory, fills the target
 * and options records, calls the writer and, only on KV_OK, hands the pixels to the reader.
 * ModulePixels must agree with the writer's own rounding, since both the default surface size and
 * the corner placement rest on it. The two message functions skip the painting and read a surface
 * the caller already has.
 */
#include "support/read_back.h"

#include <algorithm>

#include "src/read/grid.h"
#include "src/read/placement.h"
#include "src/read/sample.h"
#include "src/symbol/version_table.h"

namespace kvtest {

namespace rd = kvcodeone::reader;

int32_t ModulePixels(const WriteSetup& setup) {
    const int64_t product = int64_t{setup.moduleSize} * setup.dpi;
    // Adding 500 rounds halves up: 25 thousandths at 300 dpi gives 7500, then 8000 / 1000 = 8
    // pixels. A size of 0 comes out as 0 and is raised to 5 below.
    const int64_t pixels = (product + 500) / 1000;  // non-negative inputs in the tests
    return static_cast<int32_t>(std::max<int64_t>(pixels, 5));
}

namespace {

// The symbol at the box's corner: every version whose fixed patterns are
// there, the one that reads cleanly first.
rd::ReadResult ReadAtCorner(const kvcodeone::Surface& s, int32_t width, int32_t left, int32_t top,
                            int32_t module) {
    // Keeps the earliest candidate that passed the fixed patterns but failed or needed
    // corrections, so the caller still sees its status. If no version passes, this default result
    // is returned.
    rd::ReadResult first;
    bool haveFirst = false;
    for (int32_t version = kvcodeone::kFirstVersion; version <= kvcodeone::kLastSmallVersion; ++version) {
        const rd::SymbolPlacement placement{left, top, module, version};
        rd::ModuleMatrix matrix;
        if (!rd::SampleModules(s, width, placement, rd::PixelRule{}, matrix)) continue;
        if (rd::FixedPatternMismatches(matrix) != 0) continue;
        rd::ReadResult result = rd::ReadMatrix(matrix);
        result.placement = placement;
        if (result.status == rd::ReadStatus::kOk && result.corrected == 0) return result;
        if (!haveFirst) {
            first = result;
            haveFirst = true;
        }
    }
    return first;
}

}  // namespace

RoundTrip WriteAndRead(const std::vector<uint8_t>& message, const WriteSetup& setup) {
    const int32_t module = ModulePixels(setup);
    const kvcodeone::VersionInfo& h = kvcodeone::VersionTable[kvcodeone::kLastVersion];
    SurfaceShape shape;
    shape.width = setup.surfaceWidth > 0 ? setup.surfaceWidth : setup.left + h.totalColumns * module;
    shape.rows = setup.surfaceRows > 0 ? setup.surfaceRows : setup.top + h.totalRows * module;
    shape.bitsPerPixel = setup.bitsPerPixel;
    shape.bitOrder = setup.bitOrder;
    shape.bottomUp = setup.bottomUp;
    GuardedSurface surface(shape, setup.initial);
    // A copy, guard bytes included, because the writer paints into the surface's own memory.
    const std::vector<uint8_t> before = surface.memory();

    KvCodeOneTarget target{};
    target.bmWidth = shape.width;
    target.bmHeight = shape.rows;
    target.bmWidthBytes = surface.stride();
    target.bmPlanes = 1;
    target.bmBitsPixel = shape.bitsPerPixel;
    target.bmBits = surface.bits();
    target.dpiX = setup.dpi;
    target.recordSize = sizeof target;
    target.bitOrder = setup.bitOrder;
    target.monoPolarity = setup.monoPolarity;

    KvCodeOneOptions options;
    KvCodeOneWriteInit(&options, sizeof options);
    // An empty vector's data() may be null, so an empty message gets a real pointer with length 0.
    static const BYTE kEmpty[1] = {0};
    options.data = message.empty() ? kEmpty : message.data();
    options.dataLength = static_cast<LONG>(message.size());
    options.left = setup.left;
    options.top = setup.top;
    options.moduleSize = setup.moduleSize;
    options.version = setup.version;
    options.flags = setup.flags;
    options.append = setup.append;
    if (setup.useColors) {
        options.flags |= KV_COLORS;
        options.foreColor = setup.foreColor;
        options.backColor = setup.backColor;
    }

    RoundTrip trip;
    trip.status = KvCodeOneWrite(&target, &options);
    // Both checks come before the status test, so they also hold for a refused call, where read
    // keeps its defaults.
    trip.untouched = surface.memory() == before;
    trip.guardsIntact = surface.GuardsIntact();
    if (trip.status != KV_OK) return trip;

    const kvcodeone::Surface s = surface.surface();
    trip.read = setup.locate ? rd::FindAndReadSymbol(s, shape.width)
                             : ReadAtCorner(s, shape.width, setup.left, setup.top, module);
    return trip;
}

std::string FoundMessage(const kvcodeone::Surface& surface, int32_t width) {
    const rd::ReadResult r = rd::FindAndReadSymbol(surface, width);
    if (r.status != rd::ReadStatus::kOk) {
        std::string failure = "no message: ";
        failure += rd::ReadStatusName(r.status);
        return failure;
    }
    return std::string(r.message.bytes.begin(), r.message.bytes.end());
}

std::string VersionAMessageAtOrigin(const kvcodeone::Surface& surface, int32_t width) {
    rd::SymbolPlacement placement;
    // 110 by 100 pixels at 5 per module is 22 by 20 modules.
    if (!rd::PlacementFromRect(0, 0, 110, 100, 5, placement)) return "no version A";
    const rd::ReadResult r = rd::ReadSymbol(surface, width, placement);
    if (r.status != rd::ReadStatus::kOk) return "no message";
    return std::string(r.message.bytes.begin(), r.message.bytes.end());
}

}  // namespace kvtest
