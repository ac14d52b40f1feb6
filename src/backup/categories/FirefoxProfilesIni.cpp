/*
 * Reads Firefox's profiles.ini text into the profile folders it names. ParseSections decodes the
 * text as UTF-8 and splits it into sections of key/value pairs, keeping the first occurrence of
 * each section and key. ReadFirefoxProfilesIni takes the Profile sections from that result and
 * resolves each Path into a folder.
 */
#include "backup/categories/FirefoxProfilesIni.h"

#include "functions/ZqFileFunctions.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// Keys are kept in file order, and Value returns the first match, ignoring case.
struct IniSection
{
    QString Name;
    std::vector<std::pair<QString, QString>> Values;

    std::optional<QString> Value(const QString &name) const
    {
        for (const auto &[key, value] : Values)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }
};

// A value in matching quotes loses them, as Windows reads it.
QString Unquoted(const QString &value)
{
    // "\"C:\\x\"" gives C:\x. A value like "'a\"" or a lone quote is kept as written.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

std::vector<IniSection> ParseSections(const QByteArray &text)
{
    QString decoded = QString::fromUtf8(text);
    // The byte-order mark is dropped so that a first line such as "[General]" is still seen as a
    // section.
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    std::vector<IniSection> sections;
    std::optional<std::size_t> current;
    for (const QString &rawLine : decoded.split(u'\n')) {
        // Splitting at "\n" leaves "\r" on CRLF lines, and trimming removes it.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            // The name runs up to the first "]": "[Profile0]" gives "Profile0". Without a "]", the
            // rest of the line is the name, so "[Profile1" gives "Profile1".
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            const auto known = std::find_if(sections.begin(), sections.end(), [&name](const IniSection &section) {
                return section.Name.compare(name, Qt::CaseInsensitive) == 0;
            });
            // A repeated header reopens the existing section, so its new keys are added while the
            // earlier values win.
            current = std::size_t(known - sections.begin());
            if (known == sections.end())
                sections.push_back(IniSection{name, {}});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines before the first section, and lines whose "=" is missing or comes first, carry no
        // key and are skipped.
        if (!current || equals <= 0)
            continue;
        IniSection &section = sections[*current];
        const QString key = line.left(equals).trimmed();
        if (!section.Value(key))
            section.Values.emplace_back(key, Unquoted(line.mid(equals + 1).trimmed()));
    }
    return sections;
}

// An integer value read as Windows programs read a Boolean: not 0 is true;
// missing or not a number gives the default.
bool BoolValue(const IniSection &section, const QString &name, bool defaultValue)
{
    bool isNumber = false;
    // "IsRelative=0" gives false, "IsRelative=yes" gives the default, and a missing key reads as
    // an empty text that is not a number.
    const int number = section.Value(name).value_or(QString()).toInt(&isNumber);
    return isNumber ? number != 0 : defaultValue;
}

} // namespace

std::vector<TFirefoxProfileFolder> ReadFirefoxProfilesIni(const QByteArray &text, const QString &firefoxFolder)
{
    std::vector<TFirefoxProfileFolder> profiles;
    for (const IniSection &section : ParseSections(text)) {
        // The prefix test is case-sensitive, so "[profile0]" is skipped.
        if (!section.Name.startsWith(QLatin1String("Profile")))
            continue;
        QString path = section.Value(QStringLiteral("Path")).value_or(QString());
        if (path.isEmpty())
            continue;
        if (BoolValue(section, QStringLiteral("IsRelative"), true))
            path = AddTrailingBackslash(firefoxFolder) + path.replace(u'/', u'\\');
        // A section without "Name" gives an empty name. The folder always gets a trailing
        // backslash.
        profiles.push_back({section.Value(QStringLiteral("Name")).value_or(QString()), AddTrailingBackslash(path)});
    }
    return profiles;
}
