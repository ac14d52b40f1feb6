/*
 * Parses .reg files into ordered RegistryChange lists and applies them to the registry store.
 * ParseRegFile decodes the bytes by their byte-order mark, checks the first line for a version 5
 * or REGEDIT4 header, and hands the text to Reader. Reader walks the remaining lines: key lines
 * set the current key and record a create or a delete, and value lines, with their backslash
 * continuations, record a set or a delete under that key. The first bad line stops parsing with
 * its line number. ImportRegFile reads the file and rejects any change outside what the prefix
 * keeps before anything is applied.
 */
#include "platform/RegFileImport.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace platform {

namespace {

const QString kVersion5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kVersion4 = QStringLiteral("REGEDIT4");

QString DecodeText(const QByteArray &content)
{
    // Files with a byte-order mark are UTF-16 or UTF-8. Without one, a REGEDIT4 file is read as
    // Windows-1252 and anything else as UTF-8.
    if (content.startsWith("\xff\xfe"))
        return QStringDecoder(QStringDecoder::Utf16LE)(content.mid(2));
    if (content.startsWith("\xfe\xff"))
        return QStringDecoder(QStringDecoder::Utf16BE)(content.mid(2));
    if (content.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(content.mid(3));
    if (content.startsWith(kVersion4.toLatin1()))
        return QStringDecoder("windows-1252")(content);
    return QString::fromUtf8(content);
}

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

class Reader
{
public:
    Reader(const QString &text, bool ansi)
        : m_lines(text.split(u'\n')), m_ansi(ansi)
    {
        // Splitting on LF and dropping a trailing CR accepts both CR LF and LF line ends.
        for (QString &line : m_lines)
            if (line.endsWith(u'\r'))
                line.chop(1);
    }

    std::optional<std::vector<RegistryChange>> Read(QString *error)
    {
        for (m_index = 1; m_index < m_lines.size(); ++m_index) {
            const QString line = m_lines[m_index].trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            // Lines are trimmed, so indented key and value lines are accepted; any other first
            // character fails.
            const bool ok = line.startsWith(u'[') ? ReadKeyLine(line)
                            : line.startsWith(u'"') || line.startsWith(u'@') ? ReadValueLine(line)
                                                                             : Fail(QStringLiteral("unknown line"));
            if (!ok) {
                // m_index is zero-based; after continuation lines it points at the last physical
                // line taken.
                if (error)
                    *error = QStringLiteral("line %1: %2").arg(m_index + 1).arg(m_error);
                return std::nullopt;
            }
        }
        return std::move(m_changes);
    }

private:
    bool Fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    bool ReadKeyLine(const QString &line)
    {
        if (!line.endsWith(u']'))
            return Fail(QStringLiteral("key line without closing bracket"));
        // Example: "[-HKEY_CURRENT_USER\Software\X]" gives a deletion of root HKEY_CURRENT_USER
        // with relative path "Software\X".
        QString path = line.mid(1, line.size() - 2).trimmed();
        if (path.contains(QChar(0)))
            return Fail(QStringLiteral("NUL character in the key name"));
        const bool deletion = path.startsWith(u'-');
        if (deletion)
            path = path.mid(1);
        QStringList components = SplitKeyPath(path);
        // An empty bracket gives no components and so fails as an unknown root.
        const std::optional<RootKey> root = components.isEmpty() ? std::nullopt : RootKeyFromName(components.first());
        if (!root)
            return Fail(QStringLiteral("unknown root key"));
        components.removeFirst();
        if (const QString limit = KeyPathLimitError(components); !limit.isEmpty())
            return Fail(limit);
        const QString relative = components.join(u'\\');
        if (deletion) {
            if (components.isEmpty())
                return Fail(QStringLiteral("a root key cannot be deleted"));
            m_changes.push_back({RegistryChange::Kind::DeleteKey, *root, relative, {}, {}});
            // With no current key, value lines that follow fail as "value outside a key" until the
            // next key line.
            m_current.reset();
            return true;
        }
        // A root alone is a CreateKey with an empty relative path.
        m_changes.push_back({RegistryChange::Kind::CreateKey, *root, relative, {}, {}});
        m_current = std::make_pair(*root, relative);
        return true;
    }

    // The value line with its continuation lines (a trailing backslash continues hex data).
    QString TakeLogicalLine(QString line)
    {
        // Example: "hex:01,\" followed by "  02" becomes "hex:01,02". At the end of the file the
        // backslash stays.
        while (line.endsWith(u'\\') && m_index + 1 < m_lines.size()) {
            line.chop(1);
            line += m_lines[++m_index].trimmed();
        }
        return line;
    }

    static std::optional<QString> ReadQuoted(QStringView line, qsizetype &pos)
    {
        QString text;
        for (++pos; pos < line.size(); ++pos) {
            const QChar c = line[pos];
            if (c == u'"') {
                ++pos;
                return text;
            }
            if (c == u'\\' && pos + 1 < line.size()) {
                const QChar e = line[++pos];
                text += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e == u'0' ? QChar(0) : e;
                continue;
            }
            text += c;
        }
        return std::nullopt;
    }

    static bool IsEndOfData(QStringView rest)
    {
        rest = rest.trimmed();
        // Only whitespace or a ";" comment may follow a closing quote.
        return rest.isEmpty() || rest.startsWith(u';');
    }

    bool ReadValueLine(const QString &first)
    {
        if (!m_current)
            return Fail(QStringLiteral("value outside a key"));
        const QString line = TakeLogicalLine(first);
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            // "@" is the default value, kept as an empty name.
            pos = 1;
        } else {
            const std::optional<QString> quoted = ReadQuoted(line, pos);
            if (!quoted)
                return Fail(QStringLiteral("value name without closing quote"));
            name = *quoted;
            if (name.contains(QChar(0)))
                return Fail(QStringLiteral("NUL character in the value name"));
            if (const QString limit = ValueNameLimitError(name); !limit.isEmpty())
                return Fail(limit);
        }
        // Spaces may stand between the name and "=".
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        if (pos >= line.size() || line[pos] != u'=')
            return Fail(QStringLiteral("value without \"=\""));
        QStringView data = QStringView(line).mid(pos + 1).trimmed();

        RegistryChange change{RegistryChange::Kind::SetValue, m_current->first, m_current->second, name, {}};
        // "-" alone deletes the value.
        if (data == u"-") {
            change.kind = RegistryChange::Kind::DeleteValue;
        } else if (data.startsWith(u'"')) {
            qsizetype end = 0;
            const std::optional<QString> text = ReadQuoted(data, end);
            if (!text || !IsEndOfData(data.mid(end)))
                return Fail(QStringLiteral("string without closing quote"));
            change.value = RegistryValue::FromString(*text);
        } else if (data.startsWith(u"dword:", Qt::CaseInsensitive)) {
            // One to eight hex digits and nothing else: no "0x", no sign.
            const QStringView digits = data.mid(6).trimmed();
            // toUInt alone would accept forms such as "0x", which allHex rejects. The size test
            // caps at eight digits, so "0000ff" gives 255 but "000000001" fails.
            const bool allHex = std::all_of(digits.begin(), digits.end(), IsHexDigit);
            bool ok = false;
            const uint number = digits.toUInt(&ok, 16);
            if (!ok || !allHex || digits.isEmpty() || digits.size() > 8)
                return Fail(QStringLiteral("bad dword"));
            change.value = RegistryValue::FromDword(number);
        } else if (data.startsWith(u"hex", Qt::CaseInsensitive)) {
            // ReadHex sets its own error message, so false is passed on as is.
            if (!ReadHex(data.mid(3), change.value))
                return false;
        } else {
            return Fail(QStringLiteral("unknown value form"));
        }
        m_changes.push_back(change);
        return true;
    }

    bool ReadHex(QStringView data, RegistryValue &value)
    {
        // Plain "hex:" is binary, and "hex(N):" takes N as a hex type number. Without ")", ok
        // stays false and the type is refused.
        value.type = RegBinary;
        if (data.startsWith(u'(')) {
            const qsizetype close = data.indexOf(u')');
            bool ok = false;
            value.type = close < 0 ? 0 : data.mid(1, close - 1).toUInt(&ok, 16);
            if (!ok)
                return Fail(QStringLiteral("bad value type"));
            data = data.mid(close + 1);
        }
        if (!data.startsWith(u':'))
            return Fail(QStringLiteral("hex data without \":\""));
        data = data.mid(1);
        // On the joined line, everything after ";" is a comment.
        const qsizetype comment = data.indexOf(u';');
        if (comment >= 0)
            data = data.left(comment);
        for (QStringView item : data.split(u',')) {
            item = item.trimmed();
            // Empty items are skipped, so a trailing comma is accepted and "hex:" alone gives
            // empty data.
            if (item.isEmpty())
                continue;
            bool ok = false;
            const uint byte = item.toUInt(&ok, 16);
            // Items longer than two digits, such as "100", are refused even though they parse.
            if (!ok || item.size() > 2)
                return Fail(QStringLiteral("bad hex byte"));
            value.data += char(byte);
        }
        // Version 4 files hold the bytes of string types in the ANSI code page,
        // unless they were carried over from a version 5 export (a merged file).
        if (m_ansi && (value.type == RegSz || value.type == RegExpandSz || value.type == RegMultiSz)
            && !IsUtf16String(value))
            value.data = Utf16LeBytes(QString(QStringDecoder("windows-1252")(value.data)));
        return true;
    }

    // UTF-16 string data: read as ANSI it would end before its last byte (a NUL
    // inside a string, an empty string inside a list), which ANSI data never does.
    static bool IsUtf16String(const RegistryValue &value)
    {
        const QByteArray &bytes = value.data;
        // Example: UTF-16 "A" is 41 00 00 00, whose first NUL, at index 1, comes before the last
        // byte, so it is UTF-16. Odd sizes are always ANSI.
        if (bytes.size() < 2 || bytes.size() % 2 != 0 || !bytes.endsWith(QByteArray(2, '\0')))
            return false;
        if (value.type == RegMultiSz)
            return bytes.indexOf(QByteArray(2, '\0')) < bytes.size() - 2;
        return bytes.indexOf('\0') < bytes.size() - 1;
    }

    QStringList m_lines;
    bool m_ansi;
    // Shared by Read and TakeLogicalLine, which moves it past continuation lines.
    qsizetype m_index = 0;
    // The key that value lines belong to; empty before the first key line and after a deletion.
    std::optional<std::pair<RootKey, QString>> m_current;
    std::vector<RegistryChange> m_changes;
    QString m_error;
};

} // namespace

std::optional<std::vector<RegistryChange>> ParseRegFile(const QByteArray &content, QString *error)
{
    const QString text = DecodeText(content);
    // The header is the first line, trimmed; the decoder has already removed any byte-order mark.
    const QString header = text.section(u'\n', 0, 0).trimmed();
    if (header != kVersion5 && header != kVersion4) {
        if (error)
            *error = QStringLiteral("not a registry file");
        return std::nullopt;
    }
    // REGEDIT4 turns on the ANSI conversion of string hex data.
    return Reader(text, header == kVersion4).Read(error);
}

bool ImportRegFile(const QString &hostPath, QString *error)
{
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(hostPath, file.errorString());
        return false;
    }
    QString reason;
    // The parse reason is taken apart so the message can name the file.
    const std::optional<std::vector<RegistryChange>> changes = ParseRegFile(file.readAll(), &reason);
    if (!changes) {
        if (error)
            *error = QStringLiteral("Cannot import %1: %2").arg(hostPath, reason);
        return false;
    }
    RegistryStore &store = RegistryStore::Instance();
    // Wine keeps only the current user's key below HKEY_USERS in its files;
    // whatever went elsewhere would be reported as imported and never be there.
    for (const RegistryChange &change : *changes) {
        if (!store.IsKeptInPrefix(change.root, change.path)) {
            if (error)
                *error = QStringLiteral("Cannot import %1: %2\\%3 is not kept in the registry of the Wine prefix; "
                                        "below HKEY_USERS only the current user's key can be imported")
                             .arg(hostPath, RootKeyName(change.root), change.path);
            return false;
        }
    }
    // On failure, the store's own message is passed on.
    if (!store.Apply(*changes)) {
        if (error)
            *error = store.LastError();
        return false;
    }
    return true;
}

} // namespace platform
