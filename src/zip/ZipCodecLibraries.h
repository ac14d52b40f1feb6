#pragma once

// The codec's libraries, each behind the interfaces of ZipCodec.h.

#include "zip/ZipCodec.h"

namespace zip {

std::unique_ptr<TRawDeflate> MakeZlibDeflate(int level);
std::unique_ptr<TRawInflate> MakeZlibInflate();

#ifdef SERRAVEL_HAVE_ISAL
// Levels 1 to 3 of igzip.
std::unique_ptr<TRawDeflate> MakeIsalDeflate(int level);
std::unique_ptr<TRawInflate> MakeIsalInflate();
#endif

} // namespace zip
