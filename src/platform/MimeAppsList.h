#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The key file form that the desktop's lists of applications per MIME type
// share (mimeapps.list, mimeinfo.cache): groups of "type=id;id;" lines, each
// id a desktop file ID. A change touches only the lines it must, so every
// other line, comment and group of the user's file stays as it was.
class TMimeAppsList
{
public:
    explicit TMimeAppsList(const QByteArray &text);

    // The desktop file IDs that the group lists for the type, in order; a
    // later line for the same type wins, as the desktop reads it.
    QStringList Applications(const QString &group, const QString &mimeType) const;

    // Puts the ID first in the group's list for the type and keeps the other
    // IDs after it; the line, or the group, is added where missing.
    void PutFirst(const QString &group, const QString &mimeType, const QString &desktopId);

    QByteArray Text() const;

private:
    QList<QByteArray> m_lines;
};

} // namespace platform
