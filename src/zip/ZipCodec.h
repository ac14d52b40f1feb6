#pragma once

// The libraries behind raw deflate and inflate. Where the build has ISA-L,
// its igzip deflates the fast levels 1 to 3 and inflates every deflated
// entry, several times faster than zlib; zlib deflates levels 4 to 9 (and 0)
// and is the whole codec of a build without ISA-L. Both write standard
// deflate data, so the choice never shows in an archive's format.

#include <cstdint>
#include <memory>
#include <span>

namespace zip {

enum class TCodecLibrary { Zlib, Isal };

// Whether this build was made with ISA-L.
bool HasIsal();

// Switches ISA-L off (or on again, where built in) for the whole process.
// The program never does; the tests run the engine over both libraries.
void UseIsal(bool use);

// The library that deflates at a ZIP level, and the one that inflates.
TCodecLibrary DeflateLibrary(int level);
TCodecLibrary InflateLibrary();

// One raw deflate stream (no zlib or gzip wrapper, 32 KiB window).
class TRawDeflate
{
public:
    enum class TFlush {
        None,   // compress what fits; the library may keep input back
        Sync,   // and end on a byte boundary with all input written out
        Finish, // and end the deflate stream
    };

    virtual ~TRawDeflate() = default;

    // Starts a new stream at the same level, keeping the memory.
    virtual bool Reset() = 0;
    // Primes the stream just after Reset with the data that precedes it.
    virtual bool SetDictionary(std::span<const std::uint8_t> dictionary) = 0;
    // Takes from the front of `input` and fills `output` from its front; both
    // are shortened by what was used. Sets `complete` once the flush asked
    // for has been carried out (then `input` is empty). False on an error.
    virtual bool Deflate(std::span<const std::uint8_t> &input, std::span<std::uint8_t> &output,
                         TFlush flush, bool &complete) = 0;
    // Room that one flushed block of `length` bytes needs at most.
    virtual std::size_t Bound(std::size_t length) const = 0;
};

// One raw inflate stream.
class TRawInflate
{
public:
    enum class TResult { Ok, End, Error };

    virtual ~TRawInflate() = default;

    // Starts a new stream, keeping the memory.
    virtual void Reset() = 0;

    // Takes from the front of `input` and fills `output` from its front, as
    // far as either goes; End once the deflate stream's last block is out.
    virtual TResult Inflate(std::span<const std::uint8_t> &input, std::span<std::uint8_t> &output) = 0;
};

// A deflate stream of the library that DeflateLibrary names for `level`;
// null when that library refuses the level.
std::unique_ptr<TRawDeflate> MakeRawDeflate(int level);
std::unique_ptr<TRawInflate> MakeRawInflate();

} // namespace zip
