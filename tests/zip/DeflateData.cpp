/*
 * Produces repeatable test input and drives a TZipParallelDeflater with it in two ways. Feed
 * pushes the data into the buffers the deflater hands out and then finishes. ReadIn lets Compress
 * pull the data through a read callback and records each progress report.
 */
#include "zip/DeflateData.h"

#include <QRandomGenerator>

#include <algorithm>
#include <string>

namespace deflatedata {

Bytes MixedData(std::size_t size)
{
    Bytes data;
    data.reserve(size);
    // The fixed seed 11 makes every call yield the same bytes for the same size.
    QRandomGenerator generator(11);
    for (int line = 0; data.size() < size; ++line) {
        // Line numbers wrap at 5000, so the same lines recur later in the data.
        const std::string text = "Subject: message " + std::to_string(line % 5000) + " of the mailbox\r\n";
        data.insert(data.end(), text.begin(), text.end());
        if (line % 97 == 0) {
            for (int i = 0; i < 3000; ++i)
                data.push_back(static_cast<std::uint8_t>(generator.bounded(256)));
        }
    }
    // The last line or random run usually overshoots, and resize cuts the data to exactly size.
    data.resize(size);
    return data;
}

bool Feed(TZipParallelDeflater &deflater, const Bytes &data, const TZipParallelDeflater::TOutput &output)
{
    // Each pass copies as much as the offered buffer holds. On empty data no input is requested
    // and only Finish runs.
    for (std::size_t done = 0; done < data.size();) {
        const std::span<std::uint8_t> input = deflater.NextInput(output);
        const std::size_t length = std::min(input.size(), data.size() - done);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), length, input.begin());
        deflater.Push(length, output);
        done += length;
    }
    return deflater.Finish(output);
}

bool ReadIn(TZipParallelDeflater &deflater, const Bytes &data, const TZipParallelDeflater::TOutput &output,
            std::vector<std::uint64_t> &progress)
{
    std::size_t done = 0;
    const auto read = [&](std::span<std::uint8_t> block) {
        // Returns less than the block at the end, and 0 once all the data has been taken.
        const std::size_t length = std::min(block.size(), data.size() - done);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(done), length, block.begin());
        done += length;
        return length;
    };
    return deflater.Compress(read, output, [&](std::uint64_t passedOn) { progress.push_back(passedOn); });
}

} // namespace deflatedata
