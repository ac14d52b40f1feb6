#pragma once

// Streaming raw-deflate decompression (ISA-L where built in, else zlib;
// window bits -15): compressed blocks go in as they come, decompressed blocks
// of at most 32768 bytes come out through a callback, so no entry is ever
// held whole in memory.

#include "zip/ZipCodec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace zip {

class TZipInflater
{
public:
    enum class TStatus { NeedMore, End, Error };
    using TOutput = std::function<void(std::span<const std::uint8_t>)>;

    TZipInflater();
    ~TZipInflater();
    TZipInflater(const TZipInflater &) = delete;
    TZipInflater &operator=(const TZipInflater &) = delete;

    // Starts a new deflate stream with the library that inflates now.
    void Reset();

    // Decompresses `input` completely or up to the end of the deflate
    // stream; input after the end is ignored. Error means damaged data.
    TStatus Feed(std::span<const std::uint8_t> input, const TOutput &output);

private:
    std::unique_ptr<TRawInflate> m_inflate;
    TCodecLibrary m_library;
    TStatus m_status = TStatus::NeedMore;
};

} // namespace zip
