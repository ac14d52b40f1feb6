#pragma once

#include "zip/ZipExceptions.h"
#include "zip/ZipTexts.h"

#include <QtGlobal>

namespace zip {

// Adds a size that an archive declares to a total of such sizes. No real
// archive declares more than a 64-bit total holds, so sizes that pass it, or
// one beyond 2^63 - 1 (which reads as negative), mark the archive as damaged
// (EBadZipFile); the total is then left as it was.
inline void AddDeclaredSize(qint64 &total, qint64 size)
{
    qint64 sum = 0;
    if (size < 0 || __builtin_add_overflow(total, size, &sum))
        throw EBadZipFile(ZipText(ZS_NotAValidZip));
    total = sum;
}

} // namespace zip
