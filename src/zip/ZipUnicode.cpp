/*
 * Converts between QString and the byte forms an archive stores: UTF-8, Windows-1252 and IBM850,
 * each through Qt's codecs. It also compares texts case-insensitively, folding only A to Z.
 */
#include "zip/ZipUnicode.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace zip {

namespace {

constexpr const char *kAnsiCodePage = "windows-1252";
constexpr const char *kOemCodePage = "IBM850";

// A new encoder for each call, so no state is carried from one text to the next.
QByteArray Encode(const char *codePage, const QString &text)
{
    QStringEncoder encoder(codePage);
    return encoder.encode(text);
}

QString Decode(const char *codePage, const QByteArray &bytes)
{
    QStringDecoder decoder(codePage);
    return decoder.decode(bytes);
}

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

} // namespace

QByteArray StringToUtf8(const QString &text)
{
    return text.toUtf8();
}

QString Utf8ToString(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

bool IsValidUtf8(const QByteArray &bytes)
{
    // The whole input is decoded and then only the decoder's error flag is checked; the decoded
    // text itself is thrown away.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QByteArray StringToAnsi(const QString &text)
{
    return Encode(kAnsiCodePage, text);
}

QString AnsiToString(const QByteArray &bytes)
{
    return Decode(kAnsiCodePage, bytes);
}

QByteArray StringToOem(const QString &text)
{
    return Encode(kOemCodePage, text);
}

QString OemToString(const QByteArray &bytes)
{
    return Decode(kOemCodePage, bytes);
}

int CompareTextAscii(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Only 'A' to 'Z' are folded to lower case, so "É" and "é" still differ.
        const char16_t x = FoldAscii(a[i].unicode());
        const char16_t y = FoldAscii(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "abc" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameTextAscii(const QByteArray &a, const QByteArray &b)
{
    // fromLatin1 maps each byte to one character, so bytes of 0x80 and above are compared by
    // value, without folding.
    return CompareTextAscii(QString::fromLatin1(a), QString::fromLatin1(b)) == 0;
}

} // namespace zip
