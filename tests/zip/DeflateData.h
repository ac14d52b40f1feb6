#pragma once

// Data and feeding for the tests of the deflaters.

#include "zip/ZipParallelDeflate.h"

#include <cstdint>
#include <vector>

namespace deflatedata {

using Bytes = std::vector<std::uint8_t>;

// Mail-like data: text lines that repeat across block borders, mixed with
// stretches of random bytes as in attachments.
Bytes MixedData(std::size_t size);

// Pushes all of the data through the deflater; Finish's result.
bool Feed(TZipParallelDeflater &deflater, const Bytes &data, const TZipParallelDeflater::TOutput &output);

// Lets the deflater's reading thread take the data in whole blocks; the
// progress reports are appended to `progress`. Compress's result.
bool ReadIn(TZipParallelDeflater &deflater, const Bytes &data, const TZipParallelDeflater::TOutput &output,
            std::vector<std::uint64_t> &progress);

} // namespace deflatedata
