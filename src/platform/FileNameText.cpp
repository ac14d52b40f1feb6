/*
 * Maps raw file-name bytes to QString without loss. DecodeFileName copies valid UTF-8 and turns
 * every other byte, and every backslash, into U+DC00 plus the byte. HoldsKeptNameBytes and
 * PrintableName step over real surrogate pairs, so only lone units count. PrintableName escapes
 * those units and control characters for display on one line.
 */
#include "platform/FileNameText.h"

namespace platform {

namespace {

constexpr char16_t KeptByteBase = 0xDC00;
constexpr char16_t KeptBackslash = KeptByteBase + u'\\';

// The length of the valid UTF-8 sequence at `at`, and its code point; 0
// when the bytes there are none (overlong, a surrogate, beyond U+10FFFF,
// cut short).
int Utf8Sequence(const QByteArray &bytes, qsizetype at, char32_t &codePoint)
{
    const auto byte = [&](qsizetype index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // Leads 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would exceed
    // U+10FFFF, so they are rejected here.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short at the end is invalid, so each of its bytes is then kept on its own.
    if (at + length > bytes.size())
        return 0;
    for (int index = 1; index < length; ++index) {
        const unsigned char next = byte(at + index);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, below the three-byte minimum of 0x800, so as an overlong
    // form it is rejected.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

bool IsKeptByte(char16_t unit)
{
    // Every ASCII byte is valid UTF-8, so the only kept bytes are the backslash and 0x80 to 0xFF;
    // U+DC00 to U+DC7F otherwise count as ordinary lone surrogates.
    return unit == KeptBackslash || (unit >= KeptByteBase + 0x80 && unit <= KeptByteBase + 0xFF);
}

QString Hex(uint value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

} // namespace

QString DecodeFileName(const QByteArray &name)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        char32_t codePoint = 0;
        const int length = Utf8Sequence(name, at, codePoint);
        if (length == 0 || codePoint == U'\\') {
            // Example: byte 0xFF becomes U+DCFF, and a backslash becomes U+DC5C.
            text += QChar(char16_t(KeptByteBase + static_cast<unsigned char>(name[at])));
            ++at;
            continue;
        }
        text += QString::fromUcs4(&codePoint, 1);
        at += length;
    }
    return text;
}

bool HoldsKeptNameBytes(const QString &text)
{
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar unit = text[index];
        if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
            ++index;
        else if (IsKeptByte(unit.unicode()))
            return true;
    }
    return false;
}

QString PrintableName(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index].unicode();
        if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
            shown += text.mid(index, 2);
            ++index;
        } else if (unit == KeptBackslash) {
            shown += QStringLiteral("\\\\");
        } else if (IsKeptByte(unit)) {
            // A kept byte prints as its byte value in lowercase hex, so U+DCFF reads \xff.
            shown += QStringLiteral("\\x") + Hex(unit - KeptByteBase, 2);
        } else if (unit == u'\n') {
            shown += QStringLiteral("\\n");
        } else if (unit == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (unit == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (unit < 0x20 || unit == 0x7F) {
            shown += QStringLiteral("\\x") + Hex(unit, 2);
        } else if ((unit >= 0x80 && unit <= 0x9F) || QChar::isSurrogate(unit)) {
            shown += QStringLiteral("\\u") + Hex(unit, 4);
        } else {
            shown += QChar(unit);
        }
    }
    return shown;
}

QStringList PrintableNames(const QStringList &texts)
{
    QStringList shown;
    shown.reserve(texts.size());
    for (const QString &text : texts)
        shown << PrintableName(text);
    return shown;
}

} // namespace platform
