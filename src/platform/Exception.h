#pragma once

#include <QString>

#include <stdexcept>

// The program's general exception: carries a user-readable message as QString.
class Exception : public std::runtime_error
{
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString &Message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A broken precondition (a missing collaborator, an index out of range).
class EAssertionFailed : public Exception
{
public:
    using Exception::Exception;
};

// Raises EAssertionFailed with the text followed by the source file and line
// when the condition does not hold.
inline void ZqAssert(bool condition, const QString &text, const char *file = __builtin_FILE(),
                     int line = __builtin_LINE())
{
    if (!condition)
        throw EAssertionFailed(
            QStringLiteral("%1 (%2, line %3)").arg(text, QString::fromUtf8(file)).arg(line));
}
