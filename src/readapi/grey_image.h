// The host's image description checked and made an 8-bit grey image for the
// reader.
#pragma once

#include <cstdint>
#include <vector>

#include "kvcodeone_read.h"
#include "src/read/reader.h"

namespace kvcodeone::readapi {

// Checks the description (its statuses and their order are those of
// KvReadImage after the results pointer). KV_READ_OK when the image can be
// read.
LONG CheckImage(const KvReadImageDesc* image);

// The checked image as grey: the host's own rows when they are grey and top
// down, else a copy into storage, converted (may throw std::bad_alloc).
reader::GreyImage MakeGrey(const KvReadImageDesc& image, std::vector<uint8_t>& storage);

}  // namespace kvcodeone::readapi
