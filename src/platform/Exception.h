#pragma once

#include <QString>

#include <stdexcept>
#include <typeinfo>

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

// The name of a class without its namespace, as messages and reports name it.
QString ClassNameOf(const std::type_info &type);

// The class name of an exception without its namespace ("ENotEnoughRoom"),
// as the messages that report a failure name it.
QString ExceptionClassName(const std::exception &error);

// The message of an exception: an Exception's own text, else what() in the local encoding.
QString ExceptionMessage(const std::exception &error);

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
