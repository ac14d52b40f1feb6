#pragma once

// Streaming raw-deflate compression (zlib, window bits -15, memory level 8,
// default strategy): source blocks go in as they are read, compressed blocks
// come out through a callback, so no file is ever held whole in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class TZipDeflater
{
public:
    // The block may be changed in place (encrypted) before it is written.
    using TOutput = std::function<void(std::span<std::uint8_t>)>;

    // Level 1 to 9 (0 gives deflate's stored blocks). Returns false from
    // IsReady when zlib refuses the level.
    explicit TZipDeflater(int level);
    ~TZipDeflater();
    TZipDeflater(const TZipDeflater &) = delete;
    TZipDeflater &operator=(const TZipDeflater &) = delete;

    bool IsReady() const;
    // Starts a new deflate stream with the same level, keeping the memory.
    bool Reset();
    // Compresses `input`; output comes whenever the output block is full.
    // False when zlib reports an error.
    bool Feed(std::span<const std::uint8_t> input, const TOutput &output);
    // Flushes everything and ends the deflate stream.
    bool Finish(const TOutput &output);

private:
    bool Run(int flush, const TOutput &output);

    struct TState;
    std::unique_ptr<TState> m_state;
};
