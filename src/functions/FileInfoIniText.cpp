// The text form of the typed INI document: value lines and the reader.
#include "functions/FileInfoIni.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype kLineWidth = 80;
const QString kLineBreak = QStringLiteral("\r\n");
const QString kEscapedLineBreak = QStringLiteral("\\r\\n");

// The format has no escape for a lone CR or LF, so they become CR LF first;
// that way every written value reads back.
QString NormalisedLineBreaks(const QString &text)
{
    static const QRegularExpression loneBreak(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(loneBreak, kLineBreak);
}

QString Escaped(const QString &text)
{
    QString escaped = NormalisedLineBreaks(text);
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    escaped.replace(kLineBreak, kEscapedLineBreak);
    return escaped;
}

QString Unescaped(QString text)
{
    text.replace(kEscapedLineBreak, kLineBreak);
    text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return text;
}

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

QString Trimmed(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && IsBlankOrControl(line.at(begin)))
        ++begin;
    while (end > begin && IsBlankOrControl(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

// A continuation line loses its trailing blanks and at most the two leading
// blanks of the writer's indentation.
QString ContinuationPiece(const QString &line)
{
    qsizetype end = line.size();
    while (end > 0 && IsBlankOrControl(line.at(end - 1)))
        --end;
    qsizetype begin = 0;
    while (begin < 2 && begin < end && line.at(begin) == u' ')
        ++begin;
    return line.mid(begin, end - begin);
}

std::optional<TFileInfoIniValueType> TypeOfKeyword(QStringView keyword)
{
    for (TFileInfoIniValueType type : {TFileInfoIniValueType::String, TFileInfoIniValueType::Bool,
                                       TFileInfoIniValueType::Int, TFileInfoIniValueType::Version,
                                       TFileInfoIniValueType::Date, TFileInfoIniValueType::Other}) {
        if (keyword == FileInfoIniTypeKeyword(type))
            return type;
    }
    return std::nullopt;
}

// Collects the sections and values while the lines of a text are read.
class DocumentReader
{
public:
    std::vector<TFileInfoIniSection> Read(const QString &text)
    {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        static const QRegularExpression sectionHeader(QStringLiteral(R"(^\[(\w+)\]$)"));
        static const QRegularExpression valueStart(
            QStringLiteral(R"re(^"(\w+):(string|bool|int|version|date|other)"=")re"));

        for (const QString &line : text.split(lineBreak)) {
            const QString trimmed = Trimmed(line);
            if (trimmed.isEmpty())
                continue;
            if (const QRegularExpressionMatch header = sectionHeader.match(trimmed);
                header.hasMatch() && IsName(header.captured(1))) {
                EndSection();
                m_sections.emplace_back(header.captured(1));
                continue;
            }
            if (m_sections.empty())
                continue;
            if (const QRegularExpressionMatch start = valueStart.match(trimmed);
                start.hasMatch() && IsName(start.captured(1))) {
                StoreOpenValue();
                m_open = TFileInfoIniValue{start.captured(1), *TypeOfKeyword(start.captured(2)), QString()};
                AddPiece(trimmed.mid(start.capturedEnd(0)));
                continue;
            }
            if (m_open)
                AddPiece(ContinuationPiece(line));
        }
        EndSection();
        return std::move(m_sections);
    }

private:
    // Names are ASCII letters, digits and underscores only.
    static bool IsName(const QString &name)
    {
        for (QChar c : name) {
            if (c.unicode() > 0x7f)
                return false;
        }
        return true;
    }

    void AddPiece(QString piece)
    {
        bool closes = false;
        if (piece.endsWith(u'"')) {
            piece.chop(1);
            closes = true;
        } else if (piece.endsWith(u'\\')) {
            piece.chop(1);
        }
        m_open->Text += piece;
        if (closes)
            StoreOpenValue();
    }

    void StoreOpenValue()
    {
        if (!m_open)
            return;
        m_open->Text = Unescaped(m_open->Text);
        m_sections.back().AddValue(*m_open, true);
        m_open.reset();
    }

    // A value still open when its section ends is dropped.
    void EndSection() { m_open.reset(); }

    std::vector<TFileInfoIniSection> m_sections;
    std::optional<TFileInfoIniValue> m_open;
};

// Where a line's piece of the escaped text may end at the latest end: never
// between the halves of a surrogate pair, which alone are no text, and before
// a combining sequence when the piece still holds something else.
qsizetype PieceEnd(QTextBoundaryFinder &graphemes, qsizetype begin, qsizetype end)
{
    const QString &text = graphemes.string();
    if (end <= begin || end >= text.size())
        return end;
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary()) {
        if (const qsizetype previous = graphemes.toPreviousBoundary(); previous > begin)
            return previous;
    }
    if (text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
        return end - 1;
    return end;
}

} // namespace

QString WriteValueLine(const TFileInfoIniValue &value)
{
    QString line = u'"' + value.Name + u':' + FileInfoIniTypeKeyword(value.ValueType) + QStringLiteral("\"=");
    qsizetype physicalLength = line.size();
    const QString escaped = u'"' + Escaped(value.Text) + u'"';
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, escaped);
    qsizetype next = 0;
    for (;;) {
        const qsizetype rest = escaped.size() - next;
        qsizetype room = kLineWidth - physicalLength % kLineWidth;
        if (rest > room)
            --room;
        const qsizetype end = PieceEnd(graphemes, next, next + std::min(std::max<qsizetype>(room, 0), rest));
        line += QStringView(escaped).mid(next, end - next);
        next = end;
        if (next == escaped.size())
            return line;
        line += QStringLiteral("\\\r\n  ");
        physicalLength = 2;
    }
}

TFileInfoIni TFileInfoIni::CreateFromText(const QString &text)
{
    TFileInfoIni document;
    for (TFileInfoIniSection &section : DocumentReader().Read(text))
        document.m_sections.push_back(std::make_unique<TFileInfoIniSection>(std::move(section)));
    return document;
}
