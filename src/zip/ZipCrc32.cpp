#include "zip/ZipCrc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zip {

namespace {

using TCrc32Function = std::uint32_t (*)(std::uint32_t, std::span<const std::uint8_t>);

std::uint32_t PortableCrc32(std::uint32_t crc, std::span<const std::uint8_t> data)
{
    // zlib answers its initial value 0 for a null buffer; an empty span may have one.
    if (data.empty())
        return crc;
    return static_cast<std::uint32_t>(crc32_z(crc, data.data(), data.size()));
}

#if defined(__x86_64__)

// Folding: a 128-bit block read little-endian holds 128 message bits, the
// first one as the highest power: bit k stands for x^(127-k), so lane 0 holds
// the higher half. Multiplying a block by x^n mod P moves it n bits further
// along the message without changing the remainder, so blocks far apart are
// folded onto later ones and only the last is reduced to 32 bits.

// The reflected polynomial: bit i of a 32-bit remainder holds x^(31-i).
constexpr std::uint32_t kPolynomial = 0xEDB88320;

// x^n mod P as a factor for PCLMULQDQ: reflected and shifted left by one, so
// bit j holds x^(32-j); a 64-bit lane times this lines up with the data
// without a further shift.
constexpr std::uint64_t XPowerModP(unsigned n)
{
    std::uint32_t remainder = 0x80000000; // x^0
    for (; n > 0; --n)
        remainder = (remainder >> 1) ^ ((remainder & 1) != 0 ? kPolynomial : 0);
    return std::uint64_t{remainder} << 1;
}

// P itself in the same order, with x^32 at bit 0.
constexpr std::uint64_t kFullPolynomial = (std::uint64_t{kPolynomial} << 1) | 1;

// floor(x^64 / P) in the same order, for the Barrett reduction.
constexpr std::uint64_t BarrettQuotient()
{
    // Long division with x^d at bit d, one coefficient of x^64 at a time.
    std::uint64_t divisor = std::uint64_t{1} << 32;
    for (int i = 0; i < 32; ++i) {
        if ((kPolynomial >> i & 1) != 0)
            divisor |= std::uint64_t{1} << (31 - i);
    }
    std::uint64_t remainder = 0;
    std::uint64_t quotient = 0;
    for (int degree = 64; degree >= 0; --degree) {
        remainder = (remainder << 1) | (degree == 64 ? 1 : 0);
        if ((remainder >> 32 & 1) != 0) {
            remainder ^= divisor;
            quotient |= std::uint64_t{1} << (32 - degree);
        }
    }
    return quotient;
}

// Factors that move a block `bits` further: the higher lane by x^(bits+32),
// the lower one by x^(bits-32) (the 32 of the factor's shifted order).
struct TFold
{
    std::uint64_t high;
    std::uint64_t low;
};

constexpr TFold FoldBy(unsigned bits)
{
    return {XPowerModP(bits + 32), XPowerModP(bits - 32)};
}

constexpr TFold kFold128 = FoldBy(128);
constexpr TFold kFold512 = FoldBy(512);
constexpr TFold kFold2048 = FoldBy(2048);
constexpr std::uint64_t kX96 = XPowerModP(96);
constexpr std::uint64_t kX64 = XPowerModP(64);
constexpr std::uint64_t kBarrettQuotient = BarrettQuotient();

// Below one block zlib's table is all there is; the wide path needs four
// registers of four blocks to pay for its setup.
constexpr std::size_t kMinFolded = 16;
constexpr std::size_t kMinChained = 64;
constexpr std::size_t kMinWideFolded = 256;

#define SERRAVEL_CLMUL __attribute__((target("pclmul,sse4.1")))
#define SERRAVEL_WIDE_CLMUL __attribute__((target("vpclmulqdq,avx512f,pclmul,sse4.1")))

SERRAVEL_CLMUL inline __m128i Load(const std::uint8_t *data)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
}

SERRAVEL_CLMUL inline __m128i Factors(TFold fold)
{
    return _mm_set_epi64x(static_cast<long long>(fold.low), static_cast<long long>(fold.high));
}

SERRAVEL_CLMUL inline __m128i Fold(__m128i block, __m128i factors, __m128i next)
{
    const __m128i high = _mm_clmulepi64_si128(block, factors, 0x00);
    const __m128i low = _mm_clmulepi64_si128(block, factors, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The CRC register for a message whose remainder so far is the block B:
// B * x^32 mod P, reduced 128 -> 96 -> 64 -> 32 bits.
SERRAVEL_CLMUL std::uint32_t Reduce(__m128i block)
{
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    // The higher lane times x^96 mod P; the lower lane is already in place.
    const __m128i bits96 = _mm_xor_si128(_mm_clmulepi64_si128(block, _mm_cvtsi64_si128(kX96), 0x00),
                                         _mm_srli_si128(block, 8));
    // Its top 32 bits times x^64 mod P.
    const __m128i bits64 = _mm_xor_si128(
        _mm_clmulepi64_si128(_mm_and_si128(bits96, low32), _mm_cvtsi64_si128(kX64), 0x00),
        _mm_srli_si128(bits96, 4));
    // Barrett: the quotient by P from the top 32 bits, then minus quotient * P.
    const __m128i quotient = _mm_and_si128(
        _mm_clmulepi64_si128(_mm_and_si128(bits64, low32), _mm_cvtsi64_si128(kBarrettQuotient), 0x00), low32);
    const __m128i remainder
        = _mm_xor_si128(bits64, _mm_clmulepi64_si128(quotient, _mm_cvtsi64_si128(kFullPolynomial), 0x00));
    return static_cast<std::uint32_t>(_mm_extract_epi32(remainder, 1));
}

// Folds the remaining whole blocks onto `block`, reduces, and leaves the last
// few bytes to zlib.
SERRAVEL_CLMUL std::uint32_t Finish(__m128i block, std::span<const std::uint8_t> rest)
{
    const __m128i by128 = Factors(kFold128);
    for (; rest.size() >= 16; rest = rest.subspan(16))
        block = Fold(block, by128, Load(rest.data()));
    return PortableCrc32(~Reduce(block), rest);
}

SERRAVEL_CLMUL std::uint32_t FoldedCrc32(std::uint32_t crc, std::span<const std::uint8_t> data)
{
    if (data.size() < kMinFolded)
        return PortableCrc32(crc, data);
    const std::uint8_t *next = data.data();
    // The register enters as the first 32 message bits, zlib's inversion undone.
    __m128i x0 = _mm_xor_si128(Load(next), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    if (data.size() < kMinChained)
        return Finish(x0, data.subspan(16));
    __m128i x1 = Load(next + 16);
    __m128i x2 = Load(next + 32);
    __m128i x3 = Load(next + 48);
    // Four independent chains keep the multipliers busy.
    const __m128i by512 = Factors(kFold512);
    const std::uint8_t *const end = data.data() + data.size();
    for (next += 64; end - next >= 64; next += 64) {
        x0 = Fold(x0, by512, Load(next));
        x1 = Fold(x1, by512, Load(next + 16));
        x2 = Fold(x2, by512, Load(next + 32));
        x3 = Fold(x3, by512, Load(next + 48));
    }
    const __m128i by128 = Factors(kFold128);
    return Finish(Fold(Fold(Fold(x0, by128, x1), by128, x2), by128, x3), {next, end});
}

// GCC 12's AVX-512 intrinsics start from an "undefined" vector that its own
// analysis then reports as maybe uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

SERRAVEL_WIDE_CLMUL inline __m512i Load512(const std::uint8_t *data)
{
    return _mm512_loadu_si512(data);
}

SERRAVEL_WIDE_CLMUL inline __m512i Factors512(TFold fold)
{
    return _mm512_broadcast_i32x4(Factors(fold));
}

SERRAVEL_WIDE_CLMUL inline __m512i Fold512(__m512i blocks, __m512i factors, __m512i next)
{
    constexpr int kXorOfThree = 0x96;
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(blocks, factors, 0x00),
                                     _mm512_clmulepi64_epi128(blocks, factors, 0x11), next, kXorOfThree);
}

// The same folding four blocks per instruction, sixteen blocks in flight.
SERRAVEL_WIDE_CLMUL std::uint32_t WideFoldedCrc32(std::uint32_t crc, std::span<const std::uint8_t> data)
{
    if (data.size() < kMinWideFolded)
        return FoldedCrc32(crc, data);
    const std::uint8_t *next = data.data();
    // The register enters as in the narrow path, in the first block.
    __m512i x0 = _mm512_xor_si512(Load512(next), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(~crc))));
    __m512i x1 = Load512(next + 64);
    __m512i x2 = Load512(next + 128);
    __m512i x3 = Load512(next + 192);
    const __m512i by2048 = Factors512(kFold2048);
    const std::uint8_t *const end = data.data() + data.size();
    for (next += 256; end - next >= 256; next += 256) {
        x0 = Fold512(x0, by2048, Load512(next));
        x1 = Fold512(x1, by2048, Load512(next + 64));
        x2 = Fold512(x2, by2048, Load512(next + 128));
        x3 = Fold512(x3, by2048, Load512(next + 192));
    }
    const __m512i by512 = Factors512(kFold512);
    __m512i x = Fold512(Fold512(Fold512(x0, by512, x1), by512, x2), by512, x3);
    for (; end - next >= 64; next += 64)
        x = Fold512(x, by512, Load512(next));
    const __m128i by128 = Factors(kFold128);
    const __m128i block = Fold(Fold(Fold(_mm512_castsi512_si128(x), by128, _mm512_extracti32x4_epi32(x, 1)), by128,
                                    _mm512_extracti32x4_epi32(x, 2)),
                               by128, _mm512_extracti32x4_epi32(x, 3));
    return Finish(block, {next, end});
}

#pragma GCC diagnostic pop

#endif

} // namespace

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data)
{
    static const TCrc32Function fastest = detail::AvailableCrc32Implementations().back().function;
    return fastest(crc, data);
}

namespace detail {

std::vector<TCrc32Implementation> AvailableCrc32Implementations()
{
    std::vector<TCrc32Implementation> implementations{{"Portable", PortableCrc32}};
#if defined(__x86_64__)
    // Detection may not have run yet when this is called from a static initialiser.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1")) {
        implementations.push_back({"Pclmul", FoldedCrc32});
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq"))
            implementations.push_back({"Vpclmul", WideFoldedCrc32});
    }
#endif
    return implementations;
}

} // namespace detail

} // namespace zip
