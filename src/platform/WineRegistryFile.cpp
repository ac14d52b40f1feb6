/*
 * Reads Wine's text registry files into a RegistryHive and writes them back. Parsing keeps the
 * header lines up to the first key line. Each key line is decoded with ReadEscaped; each following
 * logical line is built by TakeLogicalLine and tried as a value through ParseValueLine and
 * ParseData. Lines that are not understood stay verbatim in the key's otherLines, so they survive
 * a round trip. Formatting walks the tree with VisitSubtree and writes each section through
 * FormatSection, which uses FormatName, FormatData and Escape. TouchKey stamps a key with the
 * current time in both of Wine's forms.
 */
#include "platform/WineRegistryFile.h"

#include <QDateTime>

#include <vector>

namespace platform {

namespace {

// The first line must equal this after trimming, or the content is rejected.
const QString kSignature = QStringLiteral("WINE REGISTRY Version 2");
// A hex list breaks after a comma once the output column passes this.
constexpr int kHexWrapColumn = 76;

bool IsOctal(QChar c) { return c >= u'0' && c <= u'7'; }

int HexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Reads Wine's escaped text from pos up to the unescaped terminator; pos ends
// after the terminator. Nothing when the terminator never comes.
std::optional<QString> ReadEscaped(QStringView line, qsizetype &pos, QChar terminator)
{
    QString text;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c == terminator)
            return text;
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (pos >= line.size())
            return std::nullopt;
        const QChar e = line[pos++];
        switch (e.unicode()) {
        case u'n': text += QChar(u'\n'); break;
        case u'r': text += QChar(u'\r'); break;
        case u't': text += QChar(u'\t'); break;
        case u'a': text += QChar(7); break;
        case u'b': text += QChar(8); break;
        case u'e': text += QChar(27); break;
        case u'f': text += QChar(12); break;
        case u'v': text += QChar(11); break;
        // \x takes up to four hex digits, so "\x41z" gives 'A' then 'z'. With no digit after it,
        // the 'x' itself is kept.
        case u'x': {
            int value = 0;
            int digits = 0;
            while (digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0) {
                value = value * 16 + HexDigit(line[pos++]);
                ++digits;
            }
            if (digits == 0)
                text += e;
            else
                text += QChar(char16_t(value));
            break;
        }
        default:
            // Up to three octal digits: "\101" gives 'A', and "\0" before a non-octal character
            // gives NUL.
            if (IsOctal(e)) {
                int value = e.unicode() - u'0';
                for (int digits = 1; digits < 3 && pos < line.size() && IsOctal(line[pos]); ++digits)
                    value = value * 8 + (line[pos++].unicode() - u'0');
                text += QChar(char16_t(value));
            } else {
                // Any other escaped character stands for itself, which covers "\\", "\"" and "\]".
                text += e;
            }
        }
    }
    return std::nullopt;
}

// Key names also escape the closing bracket that ends the key line.
enum class EscapeFor { Value, KeyName };

QString Escape(QStringView text, EscapeFor target = EscapeFor::Value)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            // NUL is written as \0 only when no octal digit follows, since the reader would take
            // that digit into the escape. Otherwise, and for control, ']' in key names and
            // non-ASCII characters, exactly four hex digits are written, so a following hex digit
            // is never absorbed.
            if (c == 0 && !(i + 1 < text.size() && IsOctal(text[i + 1])))
                out += QLatin1String("\\0");
            else if (c < 0x20 || c >= 0x7f || (c == u']' && target == EscapeFor::KeyName))
                out += QStringLiteral("\\x%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            else
                out += QChar(c);
        }
    }
    return out;
}

// Splits comma-separated bytes and skips empty items, so a trailing comma or empty text is
// accepted. Each item must be at most two hex digits: "0a, ff," gives two bytes, while "100"
// fails.
std::optional<QByteArray> ParseHexBytes(QStringView text)
{
    QByteArray bytes;
    for (QStringView item : text.split(u',')) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        bool ok = false;
        const uint byte = item.toUInt(&ok, 16);
        if (!ok || byte > 0xff || item.size() > 2)
            return std::nullopt;
        bytes += char(byte);
    }
    return bytes;
}

std::optional<RegistryValue> ParseData(QStringView data)
{
    if (data.startsWith(u'"') || data.startsWith(u"str(")) {
        RegistryType type = RegSz;
        // For str(N):"...", N is the type in hex. close + 2 points at the opening quote, which the
        // read below skips with pos 1.
        if (data.startsWith(u"str(")) {
            const qsizetype close = data.indexOf(u"):\"");
            if (close < 0)
                return std::nullopt;
            bool ok = false;
            type = data.mid(4, close - 4).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            data = data.mid(close + 2);
        }
        qsizetype pos = 1;
        const std::optional<QString> text = ReadEscaped(data, pos, u'"');
        // Only whitespace may follow the closing quote.
        if (!text || !data.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        return RegistryValue::FromString(*text, type);
    }
    if (data.startsWith(u"dword:")) {
        const QStringView digits = data.mid(6).trimmed();
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        // At most eight hex digits, so the number fits a 32-bit dword.
        if (!ok || digits.size() > 8)
            return std::nullopt;
        return RegistryValue::FromDword(number);
    }
    if (data.startsWith(u"hex")) {
        RegistryType type = RegBinary;
        qsizetype colon = 3;
        if (data.mid(3).startsWith(u'(')) {
            const qsizetype close = data.indexOf(u')');
            bool ok = false;
            // Without ')', ok stays false and the line is rejected. "hex(7):41,00" gives type 7
            // with two bytes.
            type = close < 0 ? 0 : data.mid(4, close - 4).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            colon = close + 1;
        }
        if (data.mid(colon, 1) != u":")
            return std::nullopt;
        const std::optional<QByteArray> bytes = ParseHexBytes(data.mid(colon + 1));
        if (!bytes)
            return std::nullopt;
        return RegistryValue{type, *bytes};
    }
    return std::nullopt;
}

struct ParsedValue
{
    QString name;
    RegistryValue value;
};

std::optional<ParsedValue> ParseValueLine(QStringView line)
{
    ParsedValue parsed;
    qsizetype pos = 0;
    // "@=" names the default value with an empty name, and pos 1 lands on '='. Otherwise the name
    // is read after the opening quote, and pos then ends just past the closing quote.
    if (line.startsWith(u"@=")) {
        pos = 1;
    } else {
        pos = 1;
        const std::optional<QString> name = ReadEscaped(line, pos, u'"');
        if (!name)
            return std::nullopt;
        parsed.name = *name;
    }
    if (line.mid(pos, 1) != u"=")
        return std::nullopt;
    const std::optional<RegistryValue> value = ParseData(line.mid(pos + 1));
    if (!value)
        return std::nullopt;
    parsed.value = *value;
    return parsed;
}

// Joins a line with its continuation lines (a trailing backslash continues;
// a blank line never does).
QString TakeLogicalLine(const QStringList &lines, qsizetype &index, QStringList &rawLines)
{
    QString logical = lines[index];
    rawLines << lines[index];
    ++index;
    while (logical.endsWith(u'\\') && index < lines.size() && !lines[index].trimmed().isEmpty()) {
        logical.chop(1);
        // Continuation lines are trimmed, so the two-space indent that FormatData writes after a
        // wrap disappears along with the backslash. rawLines keeps the original text in case the
        // line is not a value.
        logical += lines[index].trimmed();
        rawLines << lines[index];
        ++index;
    }
    return logical;
}

bool IsStringType(const RegistryValue &value)
{
    if (value.type != RegSz && value.type != RegExpandSz && value.type != RegMultiSz)
        return false;
    // String data must be whole UTF-16 ending in a two-byte NUL. Anything else is written as hex,
    // so no bytes are lost.
    return value.data.size() >= 2 && value.data.size() % 2 == 0 && value.data.endsWith(QByteArray(2, '\0'));
}

QString FormatData(const RegistryValue &value, qsizetype column)
{
    if (IsStringType(value)) {
        const QString text = FromUtf16LeBytes(value.data.left(value.data.size() - 2));
        // REG_SZ is written as a plain quoted string; the other string types get a str(<hex
        // type>): prefix, which ParseData reads back.
        const QString prefix = value.type == RegSz ? QString() : QStringLiteral("str(%1):").arg(value.type, 0, 16);
        return prefix + u'"' + Escape(text) + u'"';
    }
    // Only exactly four bytes are written as dword, zero-padded to eight digits; other sizes fall
    // through to hex.
    if (value.type == RegDword && value.data.size() == 4)
        return QStringLiteral("dword:%1").arg(*value.ToDword(), 8, 16, QLatin1Char('0'));
    QString out = value.type == RegBinary ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(value.type, 0, 16);
    column += out.size();
    for (qsizetype i = 0; i < value.data.size(); ++i) {
        out += QStringLiteral("%1").arg(uchar(value.data[i]), 2, 16, QLatin1Char('0'));
        column += 2;
        if (i + 1 < value.data.size()) {
            out += u',';
            ++column;
            // column starts at the length of the name and "=". Past column 76 the text breaks with
            // backslash, newline and two spaces, and counting resumes at 2. TakeLogicalLine joins
            // these pieces again.
            if (column > kHexWrapColumn) {
                out += QLatin1String("\\\n  ");
                column = 2;
            }
        }
    }
    return out;
}

QString FormatName(const QString &name)
{
    // An empty name is the default value, written as @.
    return name.isEmpty() ? QStringLiteral("@") : u'"' + Escape(name) + u'"';
}

void FormatSection(const RegistryKey &key, const QString &path, QString &out)
{
    // A key is written if it had a section, holds values or other lines, or has no subkeys. So an
    // empty leaf key still appears in the file, while an empty inner key is implied by its
    // children's paths.
    const bool writeSection = key.hasSection || !key.Values().empty() || !key.otherLines.isEmpty()
                              || key.Subkeys().empty();
    if (!writeSection)
        return;
    // lineSuffix, such as the timestamp after ']', is written back unchanged.
    out += QLatin1String("\n[") + path + u']' + key.lineSuffix + u'\n';
    for (const QString &lines : key.otherLines) {
        out += lines + u'\n';
        // A blank line keeps a trailing backslash from joining what follows.
        if (lines.endsWith(u'\\'))
            out += u'\n';
    }
    for (const RegistryKey::NamedValue &named : key.Values()) {
        const QString start = FormatName(named.name) + u'=';
        out += start + FormatData(named.value, start.size()) + u'\n';
    }
}

} // namespace

std::optional<RegistryHive> ParseWineRegistry(const QByteArray &content, QString *error)
{
    // Wine ends lines with LF alone; a CR is kept as part of its line.
    const QStringList lines = QString::fromUtf8(content).split(u'\n');
    if (lines.isEmpty() || lines.first().trimmed() != kSignature) {
        if (error)
            *error = QStringLiteral("not a Wine registry file");
        return std::nullopt;
    }

    RegistryHive hive;
    qsizetype index = 0;
    while (index < lines.size() && !lines[index].startsWith(u'['))
        hive.headerLines << lines[index++];
    // Trailing blank header lines are dropped because each section is written after a blank line;
    // keeping them would add a blank line on every round trip.
    while (!hive.headerLines.isEmpty() && hive.headerLines.last().trimmed().isEmpty())
        hive.headerLines.removeLast();

    RegistryKey *key = nullptr;
    while (index < lines.size()) {
        const QString &line = lines[index];
        if (line.startsWith(u'[')) {
            qsizetype pos = 1;
            // The key path runs up to the first unescaped ']'. The rest of the line becomes
            // lineSuffix, and error messages count lines from 1.
            const std::optional<QString> path = ReadEscaped(line, pos, u']');
            if (!path) {
                if (error)
                    *error = QStringLiteral("bad key line %1").arg(index + 1);
                return std::nullopt;
            }
            const QStringList components = SplitKeyPath(*path);
            if (const QString limit = KeyPathLimitError(components); !limit.isEmpty()) {
                if (error)
                    *error = QStringLiteral("line %1: %2").arg(index + 1).arg(limit);
                return std::nullopt;
            }
            key = &hive.root.Force(components);
            key->hasSection = true;
            key->lineSuffix = line.mid(pos);
            ++index;
            continue;
        }
        // Blank lines are dropped; FormatSection writes its own separators.
        if (line.trimmed().isEmpty() || !key) {
            ++index;
            continue;
        }
        QStringList rawLines;
        const QString logical = TakeLogicalLine(lines, index, rawLines);
        // Only lines starting with '"' or '@' are tried as values. Others, such as #time= lines,
        // are kept with their continuation lines joined by newlines, so they are written back as
        // they were.
        const std::optional<ParsedValue> parsed =
            logical.startsWith(u'"') || logical.startsWith(u'@') ? ParseValueLine(logical) : std::nullopt;
        if (parsed)
            key->SetValue(parsed->name, parsed->value);
        else
            key->otherLines << rawLines.join(u'\n');
    }
    return hive;
}

QByteArray FormatWineRegistry(const RegistryHive &hive)
{
    // Each section begins with a newline, which leaves one blank line after the header.
    QString out = hive.headerLines.join(u'\n') + u'\n';
    // One path buffer, cut back to the parent's length for each key: the
    // work grows with the text written, not with the square of the depth.
    QString path;
    std::vector<qsizetype> pathLengths;
    VisitSubtree(hive.root, [&](const RegistryKey &key, qsizetype depth) {
        // The hive's own key is written as "[]" when the file gave it a section.
        if (depth == 0) {
            // The root has no leaf rule, so a hive with nothing at its top writes no "[]" section.
            if (key.hasSection || !key.Values().empty() || !key.otherLines.isEmpty())
                FormatSection(key, QString(), out);
            return;
        }
        pathLengths.resize(depth);
        // Reuses the length stored for the key visited last at the level above. For example,
        // "Software" gives length 8, and "Wine" below it makes "Software\\\\Wine", with the
        // separator doubled as in the file. A sibling at depth 1 starts again from length 0.
        path.truncate(depth == 1 ? 0 : pathLengths[depth - 2]);
        if (depth > 1)
            path += QLatin1String("\\\\");
        path += Escape(key.Name(), EscapeFor::KeyName);
        pathLengths[depth - 1] = path.size();
        FormatSection(key, path, out);
    });
    return out.toUtf8();
}

RegistryHive NewWineHive(const QString &relativeRoot)
{
    RegistryHive hive;
    QString escapedRoot = relativeRoot;
    // Backslashes are doubled, so "Software\Foo" appears as "Software\\Foo" in the comment line.
    escapedRoot.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    hive.headerLines = {kSignature, QStringLiteral(";; All keys relative to ") + escapedRoot, QString(),
                        QStringLiteral("#arch=win64")};
    return hive;
}

void TouchKey(RegistryKey &key)
{
    key.hasSection = true;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // FILETIME: 100 ns units since 1601-01-01.
    const quint64 fileTime = quint64(now.toMSecsSinceEpoch() + 11644473600000LL) * 10000ULL;
    key.lineSuffix = QStringLiteral(" %1").arg(now.toSecsSinceEpoch());
    const QString timeLine = QStringLiteral("#time=%1").arg(fileTime, 0, 16);
    // The first #time= line is replaced in place. Without one, the new line is prepended so it
    // leads the section's other lines.
    for (QString &line : key.otherLines) {
        if (line.startsWith(QLatin1String("#time="))) {
            line = timeLine;
            return;
        }
    }
    key.otherLines.prepend(timeLine);
}

} // namespace platform
