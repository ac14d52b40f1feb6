/*
 * Turns REGEDIT4 value lines of type hex(2) or hex(7) into version 5 form. NameEnd locates the
 * name, HexBytes gathers the bytes across continuation lines, FromAnsi decodes them, and HexLines
 * writes the UTF-16 bytes back, wrapped.
 */
#include "functions/RegTextForms.h"

#include "functions/AnsiCodePage.h"
#include "functions/ZqCommonFunctions.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype kLineWidth = 80;

// The end of the value's name ("=" follows it); -1 for a line that is no value.
qsizetype NameEnd(const QString &line)
{
    if (line.startsWith(QLatin1Char('@')))
        return 1;
    if (!line.startsWith(QLatin1Char('"')))
        return -1;
    // Searching from the second character, the result equals the closing quote's index:
    // "ab"=hex(2):… gives 3, so "=" is at 4. A result of 0 means there is no closing quote.
    const int closingQuote = PosUnescaped(QStringLiteral("\""), line, 2, QLatin1Char('\\'));
    return closingQuote == 0 ? -1 : closingQuote + 1;
}

QByteArray HexBytes(const QString &data)
{
    QByteArray bytes;
    for (QString token : data.split(QLatin1Char(','))) {
        token.remove(QLatin1Char('\\'));
        token = token.trimmed();
        bool ok = false;
        const uint value = token.toUInt(&ok, 16);
        // Only tokens of exactly two hex digits count. The "\" of a continuation and the
        // surrounding blanks are removed first, and anything else is skipped.
        if (ok && token.size() == 2)
            bytes.append(char(value));
    }
    return bytes;
}

// "prefix" followed by the bytes, wrapped as the export tools wrap them.
QStringList HexLines(const QString &prefix, const QByteArray &bytes)
{
    QStringList lines;
    QString current = prefix;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString token = QString::fromLatin1(bytes.mid(i, 1).toHex()) + (i + 1 < bytes.size() ? QStringLiteral(",") : QString());
        // Wraps before a token that would pass 78 characters, ending the line with "\" and
        // indenting the next line by two spaces; the last byte never starts a new line.
        if (current.size() + token.size() > kLineWidth - 2 && i + 1 < bytes.size()) {
            lines << current + QLatin1Char('\\');
            current = QStringLiteral("  ");
        }
        current += token;
    }
    lines << current;
    return lines;
}

} // namespace

QStringList Regedit4LinesAsVersion5(const QStringList &lines)
{
    static const QRegularExpression stringHex(QStringLiteral("^=hex\\(([27])\\):"));
    QStringList result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const qsizetype nameEnd = NameEnd(line);
        const QRegularExpressionMatch match = nameEnd < 0 ? QRegularExpressionMatch() : stringHex.match(line.mid(nameEnd));
        if (!match.hasMatch()) {
            result << line;
            continue;
        }
        QString data = line.mid(nameEnd + match.capturedLength());
        // Consumes the following lines while the data ends in "\", so the loop does not emit them
        // again.
        while (data.trimmed().endsWith(QLatin1Char('\\')) && i + 1 < lines.size())
            data += lines[++i];
        const QString text = FromAnsi(HexBytes(data));
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        result << HexLines(line.left(nameEnd) + QStringLiteral("=hex(") + match.captured(1) + QStringLiteral("):"), utf16);
    }
    return result;
}
