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

} // namespace deflatedata
