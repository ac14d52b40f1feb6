/*
 * Parses the program's string table from UTF-8 source into ID-to-text entries. Unreadable lines
 * and repeated IDs are recorded in Problems instead of stopping the parse. Program parses the
 * embedded source once, on its first call.
 */
#include "functions/StringTable.h"

#include <cstddef>

extern const unsigned char kStringTableSource[];
extern const std::size_t kStringTableSourceSize;

namespace {

bool Unescape(const QString &escaped, QString &text)
{
    text.clear();
    text.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c != u'\\') {
            text += c;
            continue;
        }
        // A backslash at the end of the line, or before anything other than r, n, t or another
        // backslash, makes the line unreadable.
        if (++i == escaped.size())
            return false;
        switch (escaped.at(i).unicode()) {
        case u'r': text += u'\r'; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        case u'\\': text += u'\\'; break;
        default: return false;
        }
    }
    return true;
}

} // namespace

TStringTable TStringTable::Parse(const QByteArray &source)
{
    TStringTable table;
    const QStringList lines = QString::fromUtf8(source).split(u'\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        QString line = lines.at(number);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        bool idOk = false;
        // The ID needs a TAB after at least one character and must lie in 0..65535. For example,
        // "12", TAB, "A\tB" gives ID 12 with the text A, TAB, B.
        const int id = tab > 0 ? line.left(tab).toInt(&idOk) : -1;
        QString text;
        if (!idOk || id < 0 || id > 65535 || !Unescape(line.mid(tab + 1), text)) {
            table.m_problems << QStringLiteral("line %1: %2").arg(number + 1).arg(line);
            continue;
        }
        if (table.m_texts.contains(id))
            table.m_problems << QStringLiteral("line %1: ID %2 appears twice").arg(number + 1).arg(id);
        table.m_texts.insert(id, text);
    }
    return table;
}

const TStringTable &TStringTable::Program()
{
    static const TStringTable table = Parse(QByteArray::fromRawData(
        reinterpret_cast<const char *>(kStringTableSource), qsizetype(kStringTableSourceSize)));
    return table;
}
