#pragma once

#include "platform/Exception.h"

#include <QString>

#include <initializer_list>
#include <variant>
#include <vector>

// One argument of Format: a string, an integer or a floating point number.
class FormatArg
{
public:
    FormatArg(const QString &value) : m_value(value) {}
    FormatArg(const char *value) : m_value(QString::fromUtf8(value)) {}
    FormatArg(int value) : m_value(qint64(value)) {}
    FormatArg(unsigned value) : m_value(qint64(value)) {}
    FormatArg(long value) : m_value(qint64(value)) {}
    FormatArg(long long value) : m_value(qint64(value)) {}
    FormatArg(unsigned long value) : m_value(qint64(value)) {}
    FormatArg(unsigned long long value) : m_value(qint64(value)) {}
    FormatArg(double value) : m_value(value) {}

    const QString *AsString() const { return std::get_if<QString>(&m_value); }
    const qint64 *AsInteger() const { return std::get_if<qint64>(&m_value); }
    const double *AsFloat() const { return std::get_if<double>(&m_value); }

private:
    std::variant<QString, qint64, double> m_value;
};

using FormatArgs = std::vector<FormatArg>;

// Raised by Format for a placeholder without a fitting argument.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// Formats like the classic run-time library's Format:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d, u, x (integers), e, f, g, n (floating point), s (strings)
// and "%%" for a percent sign; index, width and precision may be "*", taking
// the value from the next argument. Raises EConvertError on a malformed
// placeholder, a missing argument or an argument of the wrong kind.
QString Format(const QString &pattern, const FormatArgs &args);
