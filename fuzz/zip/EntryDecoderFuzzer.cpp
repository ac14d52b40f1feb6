// Runs arbitrary entry data through the extraction data path. The first 13
// bytes describe the entry (method, cipher, flags, CRC, declared sizes), the
// rest is what follows the local header. The declared compressed size may
// exceed the bytes present or fall short of them (the next entry's bytes
// follow then): nothing may be read past the declared end, nothing written
// beyond the declared size, and an entry reported good must match its
// stored CRC and size.
#include "zip/ZipEntryDecoder.h"

#include <QtEndian>

#include <cstdlib>

using namespace zip;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    constexpr std::size_t kDescription = 13;
    if (size < kDescription)
        return 0;
    TEntryData entry;
    entry.method = data[0] == 0 ? 0 : data[0] == 1 ? 8 : data[0];
    entry.aesStrength = data[1] % 5 >= 2 ? data[1] % 5 - 1 : 0;
    entry.flags = qFromLittleEndian<std::uint16_t>(data + 2) | (data[1] % 5 != 0 ? 1 : 0);
    entry.crc = qFromLittleEndian<std::uint32_t>(data + 4);
    entry.uncompressedSize = qFromLittleEndian<std::uint16_t>(data + 8) * 16u;
    const std::size_t stored = size - kDescription;
    // The directory may declare more than the archive holds, or less.
    const std::size_t shortBy = std::min<std::size_t>(stored, data[10] >> 4);
    entry.compressedSize = stored - shortBy + (data[10] & 0x0F);
    const std::size_t declaredEnd = kDescription + entry.compressedSize;
    entry.dosDateTime = qFromLittleEndian<std::uint16_t>(data + 11);

    std::size_t position = kDescription;
    const auto read = [&](std::span<std::uint8_t> target) {
        if (position + target.size() > declaredEnd)
            std::abort();
        const std::size_t count = std::min(target.size(), size - position);
        std::copy_n(data + position, count, target.begin());
        position += count;
        return count;
    };
    TEntryDecoder decoder(entry);
    if (entry.IsEncrypted() && decoder.CheckPassword("pw", read) != TPasswordCheck::Passed)
        return 0;
    std::uint64_t written = 0;
    const TEntryResult result = decoder.Decode(read, [&](std::span<const std::uint8_t> block) {
        written += block.size();
    });
    if (written > entry.uncompressedSize || written != result.written)
        std::abort();
    if (result.outcome == TEntryOutcome::Ok
        && ((entry.crc != 0 && result.computedCrc != entry.crc) || written != entry.uncompressedSize))
        std::abort();
    return 0;
}
