#pragma once

// The readers under test read files, so each fuzz input is written to one first.

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// Writes the input to the path; false when the file cannot be written.
inline bool WriteInput(const QString &path, const std::uint8_t *data, std::size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) ==
           static_cast<qint64>(size);
}

} // namespace fuzzing
