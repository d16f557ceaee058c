// The host's options record as far as it reaches. The host says in size how
// many bytes it provides; nothing beyond them is read, and a field that they
// do not wholly hold takes its default, the value KvCodeOneWriteInit writes.
#pragma once

#include <cstddef>

#include "kvcodeone.h"

namespace kvcodeone {

// The record KvCodeOneWriteInit copies: size sizeof(KvCodeOneOptions),
// backColor 0xFFFFFFFF, everything else 0.
constexpr KvCodeOneOptions DefaultOptionsRecord() {
    KvCodeOneOptions o{};
    o.size = sizeof(KvCodeOneOptions);
    o.backColor = 0xFFFFFFFFu;
    return o;
}

// Whether a record of size bytes wholly holds the field at offset of length bytes.
constexpr bool OptionsCover(DWORD size, size_t offset, size_t length) { return size >= offset + length; }

// A copy of the host's record: every field that host.size wholly covers is
// the host's, every other one its default; size is the host's value. Reads
// size and then only covered bytes.
KvCodeOneOptions CoveredOptions(const KvCodeOneOptions& host);

}  // namespace kvcodeone
