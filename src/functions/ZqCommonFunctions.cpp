/*
 * Shared helpers for version comparison, string handling, file-name checks, size and date
 * formatting, and opening targets through the platform shell. Opened turns a platform::ShellResult
 * into the matching error message from the text numbers above, so ShellOpen, SendMailTo and
 * ShowHtmlHelp report failures to the user themselves. IsValidFileName likewise shows its own
 * error.
 */
#include "functions/ZqCommonFunctions.h"

#include "functions/ZqMessageFunctions.h"
#include "functions/md5.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInvalidFileNameText = 2000;
constexpr int kHelpFileMissingText = 22103;
constexpr int kNoOpenerText = 22104;
constexpr int kCannotOpenText = 22105;

// Tells the user why the target did not open; True when it did.
bool Opened(platform::ShellResult result, const QString &target, int missingTextId)
{
    // Only TargetMissing uses the caller's text, so a missing help file and a missing shell target
    // get different messages.
    switch (result) {
    case platform::ShellResult::Opened:
        return true;
    case platform::ShellResult::TargetMissing:
        ShowErrorMessageFmt(missingTextId, FormatArgs{platform::ShownPath(target)});
        break;
    case platform::ShellResult::NoOpener:
        ShowErrorMessageFmt(kNoOpenerText, FormatArgs{platform::ShownPath(target)});
        break;
    case platform::ShellResult::Failed:
        ShowErrorMessageFmt(kCannotOpenText, FormatArgs{platform::ShownPath(target)});
        break;
    }
    return false;
}

// 0 equal, 1 greater, 2 smaller
int CompareNumbers(quint32 first, quint32 second)
{
    return first == second ? 0 : (first > second ? 1 : 2);
}

} // namespace

int CompareVersions(const TVersion &first, const TVersion &second, int depth)
{
    if (const int result = CompareNumbers(first.Major, second.Major))
        return result;
    if (depth != 0 && depth != 2)
        return 0;
    if (const int result = CompareNumbers(first.Minor, second.Minor))
        return result;
    if (depth == 2)
        return 0;
    if (const int result = CompareNumbers(first.Release, second.Release))
        return result;
    return CompareNumbers(first.Build, second.Build);
}

int CompareVersionText(const TVersion &version, const QString &versionText, int depth)
{
    return CompareVersions(version, TVersion::CreateFromText(versionText), depth);
}

TOfficeVersion OfficeVersionOf(const std::optional<TVersion> &version)
{
    if (!version)
        return ovUnknown;
    switch (version->Major) {
    case 9: return ov2000;
    case 10: return ovXP;
    case 11: return ov2003;
    case 12: return ov2007;
    case 13: return ov2010v13;
    case 14: return ov2010;
    default: return ovUnknown;
    }
}

QString RandomHexString(int length)
{
    QString result;
    // Appends MD5OfString of random numbers below 1000000 until the text is long enough, then cuts
    // it to the length; a length of zero or less gives an empty string.
    while (result.size() < length)
        result += MD5OfString(QString::number(QRandomGenerator::global()->bounded(1000000)));
    return result.left(std::max(length, 0));
}

QString StringUpToNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QStringList SplitString(const QString &delimiter, const QString &text)
{
    return text.split(delimiter, Qt::SkipEmptyParts);
}

int PosUnescaped(const QString &search, const QString &text, int offset, QChar escape)
{
    if (search.isEmpty())
        return 0;
    // The offset is 1-based (anything below 1 counts as 1), and so is the result, which is counted
    // from the offset. A match counts only when an even number of escape characters, looked for no
    // further back than the current search start, precede it. For the text a\"b" at offset 1, the
    // first quote is escaped and the result is 5.
    const qsizetype base = std::max(offset, 1) - 1;
    qsizetype from = base;
    for (;;) {
        const qsizetype found = text.indexOf(search, from);
        if (found < 0)
            return 0;
        qsizetype escapes = 0;
        while (found - escapes - 1 >= from && text[found - escapes - 1] == escape)
            ++escapes;
        if (escapes % 2 == 0)
            return int(found - base + 1);
        from = found + search.size();
    }
}

bool IsFloat(const QString &text)
{
    bool ok = false;
    // Uses the default locale's number format; inf and nan are refused.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

bool IsValidFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*\"<>|");
    const bool valid = !name.trimmed().isEmpty()
        && std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
    // Shows the error itself; callers get only the result.
    if (!valid)
        ShowErrorMessage(kInvalidFileNameText);
    return valid;
}

QString DateStamp()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateTimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QString FormatFileSize(qint64 bytes)
{
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    std::size_t unit = 0;
    // Always starts in KB, climbs while the value is at least 1000, and stops at TB. For example,
    // 1,536,000 bytes is 1500 KB, then 1.46484375 MB, cut (not rounded) to "1.46 MB".
    while (value >= 1000.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    // The general float text (as the run-time library writes it), cut after
    // two decimals.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'g', 15);
    const qsizetype point = text.indexOf(locale.decimalPoint());
    if (point >= 0)
        text.truncate(point + locale.decimalPoint().size() + 2);
    return text + QLatin1Char(' ') + QLatin1String(units[unit]);
}

void ShellOpen(const QString &target)
{
    Opened(platform::ShellOpen(target), target, kCannotOpenText);
}

void SendMailTo(const QString &address)
{
    ShellOpen(QStringLiteral("mailto:") + address);
}

bool ShowHtmlHelp(const QString &helpFile, const QString &topic)
{
    platform::ShellResult result = platform::ShellResult::Failed;
    try {
        result = platform::ShowHtmlHelp(helpFile, topic);
    } catch (...) {
        // a desktop call that raises counts as one that failed
    }
    return Opened(result, helpFile, kHelpFileMissingText);
}

QByteArray LoadJpegResource(const QString &name)
{
    QFile resource(QStringLiteral(":/") + name);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = resource.readAll();
    // Only data that starts with the JPEG marker FF D8 FF is returned; anything else gives an
    // empty array.
    return bytes.startsWith("\xFF\xD8\xFF") ? bytes : QByteArray();
}

void WaitSeconds(int seconds)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 wanted = qint64(std::max(seconds, 0)) * 1000;
    // Blocks the calling thread in sleeps of at most 100 ms; a negative count does not wait.
    while (timer.elapsed() < wanted)
        QThread::msleep(std::min<qint64>(wanted - timer.elapsed(), 100));
}
