// The shared records' few functions.
#include "src/read/types.h"

#include "src/symbol/version_table.h"

namespace kvcodeone::reader {

const char* ReadStatusName(ReadStatus status) {
    switch (status) {
        case ReadStatus::kOk: return "ok";
        case ReadStatus::kNotFound: return "not found";
        case ReadStatus::kUncorrectable: return "uncorrectable";
        case ReadStatus::kBadData: return "bad data";
    }
    // Reached only by a value outside the four enumerators. With no default in the switch, a
    // compiler can warn of a status left without a name.
    return "unknown";
}

// versionValue indexes VersionTable unchecked, so it must be a valid index.
void ModuleMatrix::Resize(int32_t versionValue) {
    version = versionValue;
    columns = VersionTable[versionValue].columns;
    rows = VersionTable[versionValue].rows;
    dark.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
}

}  // namespace kvcodeone::reader
