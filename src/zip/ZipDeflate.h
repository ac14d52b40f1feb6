#pragma once

// Streaming raw-deflate compression (window bits -15; ISA-L at the fast
// levels where built in, else zlib with memory level 8 and the default
// strategy): source blocks go in as they are read, compressed blocks come
// out through a callback, so no file is ever held whole in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace zip {
class TRawDeflate;
}

class TZipDeflater
{
public:
    // The block may be changed in place (encrypted) before it is written.
    using TOutput = std::function<void(std::span<std::uint8_t>)>;

    // Level 1 to 9 (0 gives deflate's stored blocks). Returns false from
    // IsReady when the library refuses the level.
    explicit TZipDeflater(int level);
    ~TZipDeflater();
    TZipDeflater(const TZipDeflater &) = delete;
    TZipDeflater &operator=(const TZipDeflater &) = delete;

    bool IsReady() const;
    // Starts a new deflate stream with the same level, keeping the memory.
    bool Reset();
    // Compresses `input`; output comes whenever the output block is full.
    // False when the library reports an error.
    bool Feed(std::span<const std::uint8_t> input, const TOutput &output);
    // Flushes everything and ends the deflate stream.
    bool Finish(const TOutput &output);

private:
    bool Run(std::span<const std::uint8_t> input, bool finish, const TOutput &output);

    std::unique_ptr<zip::TRawDeflate> m_deflate;
    std::vector<std::uint8_t> m_block;
    std::size_t m_filled = 0;
};
