/*
 * Chooses zlib or ISA-L for raw deflate and inflate. useIsal starts from whether the build has
 * ISA-L, and UseIsal can only lower it in a build without it. The factories build from the library
 * that is named.
 */
#include "zip/ZipCodec.h"

#include "zip/ZipCodecLibraries.h"

#include <atomic>

namespace zip {

namespace {

#ifdef SERRAVEL_HAVE_ISAL
constexpr bool kBuiltWithIsal = true;
#else
constexpr bool kBuiltWithIsal = false;
#endif

constinit std::atomic<bool> useIsal{kBuiltWithIsal};

bool IsIsalLevel(int level)
{
    return level >= 1 && level <= 3;
}

} // namespace

bool HasIsal()
{
    return kBuiltWithIsal;
}

void UseIsal(bool use)
{
    useIsal = use && HasIsal();
}

TCodecLibrary DeflateLibrary(int level)
{
    // Example: level 6 always gets Zlib; level 2 gets Isal only while useIsal is set.
    return useIsal && IsIsalLevel(level) ? TCodecLibrary::Isal : TCodecLibrary::Zlib;
}

TCodecLibrary InflateLibrary()
{
    return useIsal ? TCodecLibrary::Isal : TCodecLibrary::Zlib;
}

std::unique_ptr<TRawDeflate> MakeRawDeflate(int level)
{
#ifdef SERRAVEL_HAVE_ISAL
    if (DeflateLibrary(level) == TCodecLibrary::Isal)
        return MakeIsalDeflate(level);
#endif
    return MakeZlibDeflate(level);
}

std::unique_ptr<TRawInflate> MakeRawInflate()
{
#ifdef SERRAVEL_HAVE_ISAL
    if (InflateLibrary() == TCodecLibrary::Isal)
        return MakeIsalInflate();
#endif
    return MakeZlibInflate();
}

} // namespace zip
