/*
 * Reads and edits key files of the mimeapps.list form line by line. The text is kept as a list of
 * raw lines, and group headers and key lines are recognised as the lines are walked. Applications
 * scans every line while tracking which group it is in. PutFirst builds the new list through
 * Applications, then rewrites the matching lines in every occurrence of the group, or inserts one
 * line. Text joins the lines back together with a final line break.
 */
#include "platform/MimeAppsList.h"

#include <optional>

namespace platform {

namespace {

// A header is a trimmed line of the form "[name]"; "[]" gives an empty name.
std::optional<QByteArray> GroupName(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return std::nullopt;
    return trimmed.mid(1, trimmed.size() - 2);
}

// The value of a "key=value" line for the key; blanks around "=" do not count.
std::optional<QByteArray> ValueFor(const QByteArray &line, const QByteArray &key)
{
    // Comment lines and lines without "=" never match, and the key is compared exactly, so case
    // matters.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || line.trimmed().startsWith('#') || line.left(equals).trimmed() != key)
        return std::nullopt;
    return line.mid(equals + 1).trimmed();
}

// Empty items between semicolons, such as the one after a trailing ";", are dropped, so
// "a.desktop;;b.desktop;" gives two IDs.
QStringList DesktopIds(const QByteArray &value)
{
    QStringList ids;
    for (const QByteArray &id : value.split(';'))
        if (!id.trimmed().isEmpty())
            ids << QString::fromUtf8(id.trimmed());
    return ids;
}

} // namespace

// Empty text splits into one empty line, which the check below removes, leaving no lines at all.
TMimeAppsList::TMimeAppsList(const QByteArray &text) : m_lines(text.split('\n'))
{
    // The line break that ends the last line leaves no line of its own.
    if (m_lines.last().isEmpty())
        m_lines.removeLast();
}

QStringList TMimeAppsList::Applications(const QString &group, const QString &mimeType) const
{
    const QByteArray groupName = group.toUtf8();
    const QByteArray key = mimeType.toUtf8();
    QStringList ids;
    bool inGroup = false;
    // A group name that appears again later is entered again, and each key line in any occurrence
    // replaces what the earlier lines gave.
    for (const QByteArray &line : m_lines) {
        if (const std::optional<QByteArray> name = GroupName(line))
            inGroup = *name == groupName;
        else if (const std::optional<QByteArray> value = inGroup ? ValueFor(line, key) : std::nullopt)
            ids = DesktopIds(*value);
    }
    return ids;
}

void TMimeAppsList::PutFirst(const QString &group, const QString &mimeType, const QString &desktopId)
{
    QStringList ids = Applications(group, mimeType);
    ids.removeAll(desktopId);
    ids.prepend(desktopId);
    const QByteArray key = mimeType.toUtf8();
    // Example: with "b.desktop;a.desktop;" listed, putting a.desktop first gives
    // "text/plain=a.desktop;b.desktop;".
    const QByteArray entry = key + '=' + ids.join(u';').toUtf8() + ';';

    const QByteArray groupName = group.toUtf8();
    bool inGroup = false;
    bool inFirstOccurrence = false;
    bool replaced = false;
    std::optional<qsizetype> endOfFirstOccurrence; // after its last line that is not blank
    // Every line for the key in any occurrence of the group gets the entry, so a reader that takes
    // the last line still sees the new list. endOfFirstOccurrence marks where to insert when no
    // line exists.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (const std::optional<QByteArray> name = GroupName(m_lines[i])) {
            inGroup = *name == groupName;
            inFirstOccurrence = inGroup && !endOfFirstOccurrence;
            if (inFirstOccurrence)
                endOfFirstOccurrence = i + 1;
            continue;
        }
        if (inGroup && ValueFor(m_lines[i], key)) {
            m_lines[i] = entry;
            replaced = true;
        }
        // Blank lines that trail the group are left out, so an inserted line sits right after the
        // group's last entry.
        if (inFirstOccurrence && !m_lines[i].trimmed().isEmpty())
            endOfFirstOccurrence = i + 1;
    }
    if (replaced)
        return;
    if (endOfFirstOccurrence) {
        m_lines.insert(*endOfFirstOccurrence, entry);
        return;
    }
    // A new group is set off by a blank line when the last line has text.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines << QByteArray();
    m_lines << '[' + groupName + ']' << entry;
}

QByteArray TMimeAppsList::Text() const
{
    // No lines give empty text rather than a lone line break.
    return m_lines.isEmpty() ? QByteArray() : m_lines.join('\n') + '\n';
}

} // namespace platform
