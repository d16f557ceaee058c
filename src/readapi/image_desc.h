// The host's image description checked, and the image it describes as the
// reader takes it.
#pragma once

#include <cstdint>

#include "kvcodeone_read.h"
#include "src/read/image.h"

namespace kvcodeone::readapi {

// Checks the description (its statuses and their order are those of
// KvReadImage after the results pointer). KV_READ_OK when the image can be
// read.
LONG CheckImage(const KvReadImageDesc* image);

// The checked image as the reader takes it: the host's own pixels, in
// their format and row order.
reader::ImageView ViewOf(const KvReadImageDesc& image);

}  // namespace kvcodeone::readapi
