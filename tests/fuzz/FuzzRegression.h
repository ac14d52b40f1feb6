#pragma once

// The inputs that once crashed a fuzz target are kept in
// fuzz/regressions/<target>/ and run through the target's entry function by
// a plain test, so a fault that was mended cannot come back unseen.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace fuzzing {

struct FuzzTarget
{
    const char *name; // the fuzz target's name, and its folder of inputs
    int (*entry)(const std::uint8_t *data, std::size_t size);
};

inline void PrintTo(const FuzzTarget &target, std::ostream *os)
{
    *os << target.name;
}

inline std::string FuzzTargetName(const testing::TestParamInfo<FuzzTarget> &info)
{
    return info.param.name;
}

class FuzzRegression : public testing::TestWithParam<FuzzTarget>
{
};

} // namespace fuzzing
