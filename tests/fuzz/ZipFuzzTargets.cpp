// The ZIP engine's fuzz targets, run against the engine built with the
// standard library's assertions.
#include "FuzzRegression.h"

extern "C" int FuzzZipDirectory(const std::uint8_t *data, std::size_t size);
extern "C" int FuzzEntryDecoder(const std::uint8_t *data, std::size_t size);
extern "C" int FuzzZipExtract(const std::uint8_t *data, std::size_t size);

namespace fuzzing {

namespace {

const FuzzTarget ZipTargets[] = {
    {"fuzz_zip_directory", FuzzZipDirectory},
    {"fuzz_entry_decoder", FuzzEntryDecoder},
    {"fuzz_zip_extract", FuzzZipExtract},
};

INSTANTIATE_TEST_SUITE_P(Zip, FuzzRegression, testing::ValuesIn(ZipTargets), FuzzTargetName);

} // namespace

} // namespace fuzzing
