#pragma once

// The CRC-32 of a whole stream, read in stripes by several threads at once,
// each at its own position, for the ZIP 2.0 header that needs the CRC before
// the data.

#include "zip/ZipStream.h"

#include <cstdint>
#include <optional>

namespace zip {

struct TStreamCrc
{
    std::uint32_t crc = 0;
    qint64 length = 0;
};

// The CRC of the stream's bytes from its start up to its size; none when the
// stream cannot be read at positions. A stream that ends early (it shrank
// meanwhile) counts up to that end. Leaves the stream's position alone.
// Raises the stream's read errors.
std::optional<TStreamCrc> ParallelStreamCrc(TStream &source, int threads);

} // namespace zip
