/*
 * Computes a stream's CRC-32 in parallel. The stream is cut into 1 MiB stripes, and worker threads
 * claim them from an atomic counter. Each worker reads its stripe with ReadAt in 256 KiB pieces
 * and stores that stripe's CRC and length. After all workers have joined, the stripe CRCs are
 * chained in order with zlib's crc32_combine. The first exception from any worker stops the
 * claiming and is rethrown to the caller.
 */
#include "zip/ZipStreamCrc.h"

#include "zip/ZipCrc32.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zip {

namespace {

constexpr qint64 kStripeLength = 1024 * 1024;
// A piece stays in the reading core's cache between the copy and the CRC.
constexpr qint64 kPieceLength = 256 * 1024;

} // namespace

std::optional<TStreamCrc> ParallelStreamCrc(TStream &source, int threads)
{
    if (!source.ReadsAtPositions())
        return std::nullopt;
    // The stripe count rounds up, so 2.5 MiB gives 3 stripes. An empty stream gives none and
    // yields crc 0 with length 0.
    const qint64 stripes = (source.Size() + kStripeLength - 1) / kStripeLength;
    std::vector<std::uint32_t> crcs(static_cast<std::size_t>(stripes));
    std::vector<qint64> lengths(static_cast<std::size_t>(stripes));
    std::atomic<qint64> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&] {
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(kPieceLength));
        try {
            // The post-increment on the atomic hands each stripe index to exactly one worker.
            for (qint64 stripe; (stripe = next++) < stripes;) {
                std::uint32_t crc = 0;
                qint64 done = 0;
                // A stripe ends at its full length or at the first ReadAt returning 0, which is
                // where the stream ended.
                for (qint64 got; done < kStripeLength
                                 && (got = source.ReadAt(stripe * kStripeLength + done, piece.data(),
                                                         std::min(kPieceLength, kStripeLength - done)))
                                        > 0;
                     done += got)
                    crc = Crc32(crc, {piece.data(), static_cast<std::size_t>(got)});
                crcs[static_cast<std::size_t>(stripe)] = crc;
                lengths[static_cast<std::size_t>(stripe)] = done;
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            // Setting next to the stripe count makes the other workers stop once their current
            // stripe is done.
            next = stripes;
        }
    };
    {
        // jthreads join when this block closes, so all writes to crcs, lengths and failure are
        // finished before they are read below.
        std::vector<std::jthread> workers;
        // At least one worker runs, even for a zero or negative thread count.
        for (int i = 0; i < std::max(1, threads); ++i)
            workers.emplace_back(work);
    }
    if (failure)
        std::rethrow_exception(failure);
    TStreamCrc whole;
    for (std::size_t stripe = 0; stripe < crcs.size(); ++stripe) {
        // crc32_combine needs the length of the stripe being appended, and that may be shorter
        // than a full stripe.
        whole.crc = static_cast<std::uint32_t>(crc32_combine(whole.crc, crcs[stripe], static_cast<z_off_t>(lengths[stripe])));
        whole.length += lengths[stripe];
        // A short stripe marks where the data ended, so stripes after it are not chained. For
        // example, with lengths of 1 MiB, 0.4 MiB and 0, the total length is 1.4 MiB.
        if (lengths[stripe] < kStripeLength)
            break;
    }
    return whole;
}

} // namespace zip
