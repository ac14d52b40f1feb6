/*
 * Writes text as UTF-8 to stdout or stderr, flushing each write, and folds multi-line messages
 * into one line. OneLine splits on CR and LF, simplifies each part, drops empty parts and chooses
 * each separator from the text joined so far and the next line.
 */
#include "platform/StandardOutput.h"

#include <QRegularExpression>

#include <cstdio>

namespace platform {

namespace {

void Write(const QString &text, std::FILE *stream)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// "(Error 22151)" or "(Hint 10320)": the number of a numbered text.
QString MessageNumber()
{
    return QStringLiteral("\\((?:Error|Hint) \\d+\\)");
}

bool EndsWithStop(const QString &line)
{
    static const QString stops = QStringLiteral(".:;,!?");
    static const QRegularExpression number(MessageNumber() + QStringLiteral("$"));
    // line.back() needs a non-empty line, and OneLine calls this only once something has been
    // joined.
    return stops.contains(line.back()) || number.match(line).hasMatch();
}

bool IsMessageNumber(const QString &line)
{
    static const QRegularExpression number(QStringLiteral("^") + MessageNumber() + QStringLiteral("$"));
    return number.match(line).hasMatch();
}

} // namespace

void WriteStandardOutput(const QString &text)
{
    Write(text, stdout);
}

void WriteStandardError(const QString &text)
{
    Write(text, stderr);
}

QString OneLine(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    // Matches the empty spot between a non-blank and a trailing number, so "failed(Error 22151)"
    // becomes "failed (Error 22151)".
    static const QRegularExpression numberAfterWord(QStringLiteral("(?<=\\S)(?=") + MessageNumber() +
                                                    QStringLiteral("$)"));
    QString joined;
    for (const QString &part : text.split(lineBreaks)) {
        QString line = part.simplified();
        if (line.isEmpty())
            continue;
        line.replace(numberAfterWord, QStringLiteral(" "));
        if (!joined.isEmpty())
            joined += EndsWithStop(joined) || IsMessageNumber(line) ? QStringLiteral(" ") : QStringLiteral(" — ");
        joined += line;
    }
    return joined;
}

void WriteStandardErrorLine(const QString &text)
{
    Write(OneLine(text) + u'\n', stderr);
}

} // namespace platform
