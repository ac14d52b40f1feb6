#include "platform/AtomicFile.h"

#include <QSaveFile>

#include <unistd.h>

namespace platform {

bool WriteFileAtomically(const QString &path, const QByteArray &content, QString *error)
{
    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(content) != content.size() || !file.flush())
        return fail();
    if (::fsync(file.handle()) != 0)
        return fail();
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace platform
