/*
 * Formats a pattern with a list of typed arguments. Format builds a temporary Formatter, and its
 * Run copies literal text and hands each placeholder to Placeholder. Placeholder reads the index,
 * "-", width, precision and type in that order. Every "*" value and then the placeholder's own
 * value are drawn from the argument list through one shared cursor, m_next. The static helpers
 * turn a single value into text, and every error raises EConvertError quoting the placeholder as
 * far as it was read.
 */
#include "functions/ZqFormat.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

// Used for a malformed placeholder or an argument of the wrong kind.
[[noreturn]] void RaiseInvalid(const QString &placeholder)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(placeholder));
}

// Used when the argument cursor runs past the end of the list.
[[noreturn]] void RaiseMissing(const QString &placeholder)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(placeholder));
}

// Reads the placeholders of one pattern, handing out arguments in order.
class Formatter
{
public:
    // Keeps references to the pattern and the arguments, so the object must not outlive either;
    // Format uses it only as a temporary.
    Formatter(const QString &pattern, const FormatArgs &args) : m_pattern(pattern), m_args(args) {}

    QString Run()
    {
        QString result;
        result.reserve(m_pattern.size());
        while (m_pos < m_pattern.size()) {
            const QChar c = m_pattern.at(m_pos);
            if (c != u'%') {
                result += c;
                ++m_pos;
                continue;
            }
            // A lone "%" at the very end goes to Placeholder, which finds no type character and
            // raises.
            if (m_pos + 1 < m_pattern.size() && m_pattern.at(m_pos + 1) == u'%') {
                result += u'%';
                m_pos += 2;
                continue;
            }
            // Placeholder moves m_pos past the whole placeholder, so the loop resumes on the
            // literal text after it.
            result += Placeholder();
        }
        return result;
    }

private:
    QString Placeholder()
    {
        // m_start marks the "%" so that error messages can quote the placeholder; m_pos moves past
        // it.
        m_start = m_pos++;
        // An index "n:" chooses the argument for this and the following placeholders.
        int number = Number();
        if (Peek() == u':') {
            ++m_pos;
            if (number < 0)
                Raise();
            // The index is zero-based and moves the shared cursor: in "%1:s %s" with {"a", "b",
            // "c"} the first placeholder takes "b" and the second takes "c".
            m_next = number;
            number = Number();
        }
        // After a "-", the next number is read as the width, as in "%-5d".
        const bool leftJustify = Peek() == u'-';
        if (leftJustify) {
            ++m_pos;
            number = Number();
        }
        // -1 means no width; compared with the text length it pads nothing, and a width never cuts
        // text.
        const int width = number;
        // -1 means no precision, and each type below then picks its own default.
        int precision = -1;
        if (Peek() == u'.') {
            ++m_pos;
            precision = Number();
            if (precision < 0)
                Raise();
        }
        // toLower makes "%D" the same as "%d"; at the end of the pattern Peek gives a null
        // character, which falls to the default case and raises.
        const QChar type = Peek().toLower();
        ++m_pos;

        QString text;
        switch (type.unicode()) {
        case u'd':
            // A "*" width takes its argument before the value does, so "%*d" with {5, 42} gives "
            // 42".
            text = Decimal(Integer(), precision);
            break;
        case u'u':
            text = Decimal(Unsigned(Integer()), precision);
            break;
        case u'x':
            text = Hex(Integer(), precision);
            break;
        case u'e':
            // e and g default to 15 significant digits, f and n to 2 decimals.
            text = Scientific(Float(), precision < 0 ? 15 : precision);
            break;
        case u'f':
            text = Fixed(Float(), precision < 0 ? 2 : precision, false);
            break;
        case u'g':
            text = General(Float(), precision < 0 ? 15 : precision);
            break;
        case u'n':
            text = Fixed(Float(), precision < 0 ? 2 : precision, true);
            break;
        case u's':
            // Precision truncates strings: "%.3s" of "abcdef" gives "abc".
            text = String();
            if (precision >= 0)
                text.truncate(precision);
            break;
        default:
            Raise();
        }
        // Pads with spaces on the left, or on the right after a "-"; text already at least as wide
        // stays as it is.
        if (width > text.size())
            text = leftJustify ? text.leftJustified(width) : text.rightJustified(width);
        return text;
    }

    // Digits or "*" (the next integer argument); -1 when there is none.
    int Number()
    {
        // A negative "*" value counts as zero, giving no padding or zero decimals rather than
        // "none".
        if (Peek() == u'*') {
            ++m_pos;
            const qint64 value = Integer();
            return value < 0 ? 0 : int(value);
        }
        int value = -1;
        // Numbers above one million raise, which keeps the digit accumulation well inside int.
        while (Peek().isDigit()) {
            value = (value < 0 ? 0 : value) * 10 + Peek().digitValue();
            if (value > 1'000'000)
                Raise();
            ++m_pos;
        }
        return value;
    }

    QChar Peek() const { return m_pos < m_pattern.size() ? m_pattern.at(m_pos) : QChar(); }

    const FormatArg &NextArg()
    {
        // Raises the missing-argument error when the cursor, set by an index or advanced by
        // earlier placeholders, is past the last argument.
        if (m_pos > m_pattern.size() || m_next >= int(m_args.size()))
            RaiseMissing(Current());
        return m_args[m_next++];
    }

    qint64 Integer()
    {
        // Kinds are never converted: an integer argument for "%f" or a float for "%d" raises.
        const FormatArg &arg = NextArg();
        if (!arg.AsInteger())
            Raise();
        return *arg.AsInteger();
    }

    double Float()
    {
        const FormatArg &arg = NextArg();
        if (!arg.AsFloat())
            Raise();
        return *arg.AsFloat();
    }

    QString String()
    {
        const FormatArg &arg = NextArg();
        if (!arg.AsString())
            Raise();
        return *arg.AsString();
    }

    // Negative 32-bit numbers show as the unsigned number of the same bits.
    static quint64 Unsigned(qint64 value)
    {
        // A value in the 32-bit range goes through quint32, so -1 shows as 4294967295 with "%u"
        // and FFFFFFFF with "%x"; more negative values use all 64 bits.
        if (value < 0 && value >= std::numeric_limits<qint32>::min())
            return quint32(qint32(value));
        return quint64(value);
    }

    static QString Decimal(qint64 value, int digits)
    {
        // The magnitude is taken in unsigned arithmetic, so negating the most negative qint64 does
        // not overflow.
        QString text = QString::number(value < 0 ? -quint64(value) : quint64(value));
        // Zero padding goes between the sign and the digits: Decimal(-42, 5) gives "-00042".
        if (digits > text.size())
            text = text.rightJustified(digits, u'0');
        return value < 0 ? u'-' + text : text;
    }

    static QString Decimal(quint64 value, int digits)
    {
        QString text = QString::number(value);
        return digits > text.size() ? text.rightJustified(digits, u'0') : text;
    }

    static QString Hex(qint64 value, int digits)
    {
        // Upper case with no prefix: "%.4x" of 255 gives "00FF".
        QString text = QString::number(Unsigned(value), 16).toUpper();
        return digits > text.size() ? text.rightJustified(digits, u'0') : text;
    }

    // "-d.dddE+ddd" with the precision as the number of significant digits.
    static QString Scientific(double value, int precision)
    {
        precision = std::clamp(precision, 1, 18);
        // Qt writes one leading digit and precision - 1 decimals; 123.45 with precision 5 gives
        // "1.2345E+02".
        QString text = QString::number(value, 'E', precision - 1);
        const qsizetype e = text.indexOf(u'E');
        // Text without an "E" is returned as Qt wrote it.
        if (e < 0)
            return text;
        const QString sign = text.at(e + 1) == u'-' ? QStringLiteral("-") : QStringLiteral("+");
        // The exponent always has a sign and at least three digits, so "1.2345E+02" becomes
        // "1.2345E+002".
        const QString exponent = text.mid(e + 2).rightJustified(3, u'0');
        // Only the decimal point is localized; no group separators are added.
        return text.left(e).replace(u'.', QLocale().decimalPoint()) + u'E' + sign + exponent;
    }

    static QString Fixed(double value, int decimals, bool grouped)
    {
        QLocale locale;
        QLocale::NumberOptions options = locale.numberOptions();
        // The group separator is turned off for "f" and on for "n", whatever the locale's own
        // option was.
        options.setFlag(QLocale::OmitGroupSeparator, !grouped);
        locale.setNumberOptions(options);
        // Decimals are capped at 18.
        return locale.toString(value, 'f', std::min(decimals, 18));
    }

    static QString General(double value, int precision)
    {
        // Precision counts significant digits, from 1 to 18; Qt chooses between fixed and exponent
        // form.
        QString text = QString::number(value, 'g', std::clamp(precision, 1, 18));
        return text.replace(u'.', QLocale().decimalPoint());
    }

    QString Current() const { return m_pattern.mid(m_start, m_pos - m_start); }
    [[noreturn]] void Raise() const { RaiseInvalid(Current()); }

    const QString &m_pattern;
    const FormatArgs &m_args;
    // Read position in the pattern; a placeholder cut off at the end can leave it one past the
    // size.
    qsizetype m_pos = 0;
    // Start of the current placeholder, quoted in error messages.
    qsizetype m_start = 0;
    // Index of the next argument; each value and each "*" advance it, and an index sets it.
    int m_next = 0;
};

} // namespace

QString Format(const QString &pattern, const FormatArgs &args)
{
    return Formatter(pattern, args).Run();
}
