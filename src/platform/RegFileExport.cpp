/*
 * Writes registry keys and change lists as .reg text in the version 5 form. FormatRegExport walks
 * a snapshot of each requested key with VisitSubtree and emits a bracketed section per key, with
 * one line per value. FormatRegChanges turns an ordered change list into key, key-deletion and
 * value lines. FormatValue picks each value's form: a quoted string when the REG_SZ text can
 * round-trip, "dword:" when ToDword gives a number, hex otherwise. The text is built with CR LF
 * line ends and encoded as UTF-16LE behind a byte-order mark.
 */
#include "platform/RegFileExport.h"

#include "platform/AtomicFile.h"

#include <optional>
#include <utility>

namespace platform {

namespace {

// A hex line breaks after the comma that takes it past column 76; continuation lines start with
// two spaces.
constexpr int kHexWrapColumn = 76;

const QString kVersion5Header = QStringLiteral("Windows Registry Editor Version 5.00\r\n");

// Quotes and backslashes escaped; line breaks, which only names can hold
// here, as "\n" and "\r" so that the line stays one line.
QString QuoteString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        // Line breaks become "\n" and "\r", which the reader's ReadQuoted turns back into the
        // characters.
        if (c == u'\n' || c == u'\r') {
            out += c == u'\n' ? QLatin1String("\\n") : QLatin1String("\\r");
            continue;
        }
        // Example: the text a"b\c becomes "a\"b\\c".
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

// A REG_SZ whose text can stand between quotes: terminated, no NUL or line
// break inside. Anything else is written as hex(1) so it comes back unchanged.
bool IsQuotableString(const RegistryValue &value)
{
    // The data must be whole UTF-16 units and hold at least the terminator; an empty string is the
    // two bytes 00 00.
    if (value.type != RegSz || value.data.size() < 2 || value.data.size() % 2 != 0)
        return false;
    const QString text = FromUtf16LeBytes(value.data);
    // A lone surrogate would not survive the file's UTF-16 text.
    if (!text.endsWith(QChar(0)) || !QStringView(text).isValidUtf16())
        return false;
    // The loop stops before the terminator; an earlier NUL, a tab or any other unit below 0x20
    // forces hex.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].unicode() < 0x20)
            return false;
    return true;
}

QString FormatHex(const QString &start, const RegistryValue &value)
{
    // Binary values use plain "hex:"; any other type names its number in hex, so type 7 gives
    // "hex(7):".
    QString line = start + (value.type == RegBinary ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(value.type, 0, 16));
    qsizetype column = line.size();
    for (qsizetype i = 0; i < value.data.size(); ++i) {
        line += QStringLiteral("%1").arg(uchar(value.data[i]), 2, 16, QLatin1Char('0'));
        column += 2;
        if (i + 1 < value.data.size()) {
            line += u',';
            ++column;
            // Each byte adds 2 and its comma 1, so a line passes 76 only right after a comma. The
            // last byte has no comma, so no trailing backslash is written.
            if (column > kHexWrapColumn) {
                line += QLatin1String("\\\r\n  ");
                column = 2;
            }
        }
    }
    return line;
}

QString ValueStart(const QString &name)
{
    return (name.isEmpty() ? QStringLiteral("@") : QuoteString(name)) + u'=';
}

QString FormatValue(const QString &name, const RegistryValue &value)
{
    const QString start = ValueStart(name);
    if (IsQuotableString(value))
        return start + QuoteString(value.ToString());
    // Example: 255 is written as dword:000000ff.
    if (const std::optional<quint32> number = value.ToDword())
        return start + QStringLiteral("dword:%1").arg(*number, 8, 16, QLatin1Char('0'));
    return FormatHex(start, value);
}

QString KeyName(RootKey root, const QString &path)
{
    // A root alone gives just its name, with no backslash.
    return RootKeyName(root) + (path.isEmpty() ? QString() : u'\\' + path);
}

QByteArray Utf16File(const QString &text)
{
    // FF FE is the UTF-16LE byte-order mark.
    return QByteArray("\xff\xfe", 2) + Utf16LeBytes(text);
}

// The sections of the key and its subtree; the path buffer is cut back to
// the parent's path for each key instead of copied.
void FormatKeys(const RegistryKey &top, QString path, QString &out)
{
    // pathLengths[d] is the length of the path at depth d. Cutting back to pathLengths[depth - 1]
    // gives the parent's path only when each key is visited after its parent, with depth one more
    // than the parent's.
    std::vector<qsizetype> pathLengths;
    VisitSubtree(top, [&](const RegistryKey &key, qsizetype depth) {
        pathLengths.resize(depth + 1);
        if (depth > 0) {
            path.truncate(pathLengths[depth - 1]);
            path += u'\\' + key.Name();
        }
        pathLengths[depth] = path.size();
        // Each section ends with a blank line, which separates it from the next.
        out += u'[' + path + QLatin1String("]\r\n");
        for (const RegistryKey::NamedValue &named : key.Values())
            out += FormatValue(named.name, named.value) + QLatin1String("\r\n");
        out += QLatin1String("\r\n");
    });
}

} // namespace

QByteArray FormatRegExport(RegistryStore &store, const std::vector<RegistryKeyPath> &keys)
{
    QString text = kVersion5Header + QLatin1String("\r\n");
    for (const RegistryKeyPath &key : keys) {
        // A missing key gives no snapshot and is skipped without an error.
        const std::unique_ptr<RegistryKey> snapshot = store.Snapshot(key.root, key.path);
        if (!snapshot)
            continue;
        const QStringList components = SplitKeyPath(key.path);
        // The section name is rebuilt from SplitKeyPath's components rather than from key.path as
        // given.
        const QString path = RootKeyName(key.root) + (components.isEmpty() ? QString() : u'\\' + components.join(u'\\'));
        FormatKeys(*snapshot, path, text);
    }
    return Utf16File(text);
}

QByteArray FormatRegChanges(const std::vector<RegistryChange> &changes)
{
    using Kind = RegistryChange::Kind;
    // No blank line follows the header here, because every key line starts with its own CR LF.
    QString text = kVersion5Header;
    // The key the value lines below stand in; none after a deletion.
    std::optional<std::pair<RootKey, QString>> current;
    const auto keyLine = [&](RootKey root, const QString &path, bool deletion) {
        text += (deletion ? QLatin1String("\r\n[-") : QLatin1String("\r\n[")) + KeyName(root, path)
                + QLatin1String("]\r\n");
        // After a deletion no key is current, so the next value change writes a key line first.
        current = deletion ? std::nullopt : std::optional(std::pair(root, path));
    };
    for (const RegistryChange &change : changes) {
        switch (change.kind) {
        case Kind::CreateKey:
        case Kind::DeleteKey:
            keyLine(change.root, change.path, change.kind == Kind::DeleteKey);
            continue;
        case Kind::SetValue:
        case Kind::DeleteValue: {
            // A value whose key differs from the last key line gets a fresh key line, so
            // ParseRegFile reads it under its own key.
            if (current != std::pair(change.root, change.path))
                keyLine(change.root, change.path, false);
            const RegValueText value = FormatRegValue(change);
            text += value.name + u'=' + value.data + QLatin1String("\r\n");
            continue;
        }
        }
    }
    return Utf16File(text);
}

RegValueText FormatRegValue(const RegistryChange &change)
{
    const QString start = ValueStart(change.name);
    const QString line = change.kind == RegistryChange::Kind::DeleteValue ? start + u'-' : FormatValue(change.name, change.value);
    // start ends with "=": the name drops it, and the data is what follows. Example: deleting "a"
    // gives {"\"a\"", "-"}.
    return {start.chopped(1), line.mid(start.size())};
}

bool ExportRegFile(const QString &hostPath, const std::vector<RegistryKeyPath> &keys, QString *error)
{
    RegistryStore &store = RegistryStore::Instance();
    bool anyExists = false;
    for (const RegistryKeyPath &key : keys)
        anyExists = anyExists || store.KeyExists(key.root, key.path);
    if (!anyExists) {
        if (error)
            *error = QStringLiteral("The registry key to export does not exist");
        return false;
    }
    return WriteFileAtomically(hostPath, FormatRegExport(store, keys), error);
}

} // namespace platform
