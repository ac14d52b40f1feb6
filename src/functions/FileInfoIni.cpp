/*
 * Holds typed INI text as an ordered list of sections, each an ordered list of values with a name,
 * a type and a text. Names of sections and values compare without case. Each typed Write encodes
 * the value to text and goes through AddValue, which refuses an existing name unless overwrite is
 * set. Each typed Read returns a default when the value is missing or stored under another type.
 * TFileInfoIni owns its sections through unique_ptr, so section pointers survive later additions.
 */
#include "functions/FileInfoIni.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace {

// Indexed by the enum's value, so this order must match TFileInfoIniValueType from String to
// Unknown.
constexpr std::array<const char *, 7> kKeywords{"string", "bool", "int", "version", "date", "other", "unknown"};

// Separates the lines of a string list inside one "string" value.
const QString kListSeparator = QStringLiteral("\\r\\n");

// "Size" and "SIZE" name the same section or value.
bool SameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Dates are written "dd.mm.yyyy hh:nn:ss"; the time separator is always ":"
// so that descriptions read the same on every machine. They are wall-clock
// values: no time zone applies when they are written or read.
QString DateText(TDateTime value)
{
    const platform::WallClock clock = platform::DecodeDateTime(value);
    // "HH" gives 00 to 23 and ":" is fixed, so the text does not follow the writer's locale;
    // DateOfText reads it back.
    return clock.date.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + clock.time.toString(QStringLiteral("HH:mm:ss"));
}

// A date with an optional time, the date parts in the order the pattern gives.
// Times are accepted with ":" or "." between their parts, since older
// descriptions were written with the writer's regional separator.
std::optional<TDateTime> ParseDate(const QString &text, QChar separator, bool monthFirst)
{
    // The time and its seconds are optional. A missing group captures empty text, which toInt
    // turns into 0, so "9:05" gives 09:05:00 and a bare date gives midnight.
    static const QString timePattern = QStringLiteral(R"((?:\s+(\d{1,2})[:.](\d{1,2})(?:[:.](\d{1,2}))?)?)");
    const QString sep = QRegularExpression::escape(QString(separator));
    // The separator is escaped so that "." matches only a dot, not any character.
    const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{1,2})%1(\d{1,2})%1(\d{1,4}))").arg(sep) +
                                     timePattern + QStringLiteral(R"(\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int first = match.captured(1).toInt();
    const int second = match.captured(2).toInt();
    int year = match.captured(3).toInt();
    // Years of one or two digits pivot at 50: "21" → 2021, "87" → 1987, "5" → 2005. A three-digit
    // "021" stays year 21.
    if (match.captured(3).size() <= 2)
        year += year < 50 ? 2000 : 1900;
    const int day = monthFirst ? second : first;
    const int month = monthFirst ? first : second;
    // An impossible date such as month 13 or 31 April gives nullopt, so DateOfText tries its next
    // form.
    const QDate date(year, month, day);
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return platform::EncodeDateTime(date, time);
}

TDateTime DateOfText(const QString &text)
{
    // The regional form is read as UTC, so that no local rule moves or
    // refuses a time (one in a daylight-saving gap, for example).
    const QLocale locale = QLocale::system();
    // The system locale's short format with a zone suffix; the appended " UTC" fills that suffix.
    const QDateTime regional = locale.toDateTime(text + QLatin1String(" UTC"),
                                                 locale.dateTimeFormat(QLocale::ShortFormat) + QLatin1String(" t"));
    if (regional.isValid())
        return platform::EncodeDateTime(regional.date(), regional.time());
    // Day-first forms are tried before month-first: "3/4/21" reads as 3 April, while "4/13/21"
    // fails day-first (month 13) and then reads as 13 April.
    if (auto date = ParseDate(text, u'.', false))
        return *date;
    if (auto date = ParseDate(text, u'/', false))
        return *date;
    if (auto date = ParseDate(text, u'/', true))
        return *date;
    // Text that matches no form gives 1.0, the same value ReadDate gives for a missing value.
    return 1.0;
}

QString StringsText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        // Each line break inside an item starts a new line, so an item "a\nb" reads back as two
        // items.
        for (const QString &part : line.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            // Backslashes are doubled so that a literal "\r\n" inside an item is written as
            // "\\r\\n" and is not split as a separator when read.
            text += QString(part).replace(u'\\', QStringLiteral("\\\\"));
            // Every line, the last included, ends with the separator: items "a" and "b" give
            // "a\r\nb\r\n".
            text += kListSeparator;
        }
    }
    return text;
}

QStringList StringsOfText(const QString &text)
{
    // The final separator leaves an empty last part, which is removed here. Empty text gives [""],
    // which becomes an empty list.
    QStringList lines = text.split(kListSeparator);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        line.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return lines;
}

} // namespace

QString FileInfoIniTypeKeyword(TFileInfoIniValueType type)
{
    // at() throws std::out_of_range for a value beyond the seven keywords.
    return QString::fromLatin1(kKeywords.at(std::size_t(type)));
}

// ---- TFileInfoIniSection ----

TFileInfoIniSection TFileInfoIniSection::CreateFromText(const QString &text)
{
    TFileInfoIniSection section;
    section.ParseText(text);
    return section;
}

void TFileInfoIniSection::ParseText(const QString &text)
{
    // The text is parsed as a whole document, and only its first section is kept. Text without a
    // section leaves this section unchanged.
    TFileInfoIni document = TFileInfoIni::CreateFromText(text);
    if (TFileInfoIniSection *first = document.GetSection(0))
        *this = std::move(*first);
}

bool TFileInfoIniSection::AddValue(const TFileInfoIniValue &value, bool overwrite)
{
    // The name is looked up without case. Overwriting assigns the whole value in its old place, so
    // the stored spelling of the name becomes the new one.
    const int index = IndexOfValue(value.Name);
    if (index < 0) {
        m_values.push_back(value);
        return true;
    }
    if (!overwrite)
        return false;
    m_values[std::size_t(index)] = value;
    return true;
}

bool TFileInfoIniSection::InsertValue(int position, const TFileInfoIniValue &value)
{
    if (ValueExists(value.Name))
        return false;
    // The position is clamped: -3 inserts first, and anything beyond Count appends.
    m_values.insert(m_values.begin() + std::clamp(position, 0, Count()), value);
    return true;
}

int TFileInfoIniSection::IndexOfValue(const QString &name) const
{
    // AddValue, InsertValue and RenameValue never create a second value of one name, so the first
    // match is the only one they leave.
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        if (SameName(m_values[i].Name, name))
            return int(i);
    }
    return -1;
}

const TFileInfoIniValue *TFileInfoIniSection::FindValue(const QString &name) const
{
    const int index = IndexOfValue(name);
    // The pointer points into m_values, so any later insertion or deletion in this section can
    // invalidate it.
    return index < 0 ? nullptr : &m_values[std::size_t(index)];
}

const TFileInfoIniValue *TFileInfoIniSection::GetValueByIndex(int position) const
{
    return position < 0 || position >= Count() ? nullptr : &m_values[std::size_t(position)];
}

TFileInfoIniValueType TFileInfoIniSection::GetValueType(const QString &name) const
{
    const TFileInfoIniValue *value = FindValue(name);
    // A missing name reports Unknown, the same as a value stored with that type.
    return value ? value->ValueType : TFileInfoIniValueType::Unknown;
}

bool TFileInfoIniSection::DeleteValue(const QString &name)
{
    const int index = IndexOfValue(name);
    if (index < 0)
        return false;
    m_values.erase(m_values.begin() + index);
    return true;
}

bool TFileInfoIniSection::RenameValue(const QString &oldName, const QString &newName)
{
    const int index = IndexOfValue(oldName);
    // A rename that only changes case fails too, since the new name already matches the value
    // itself.
    if (index < 0 || ValueExists(newName))
        return false;
    m_values[std::size_t(index)].Name = newName;
    return true;
}

QString TFileInfoIniSection::SaveToText() const
{
    // The header and each value line end with CRLF; TFileInfoIni adds the space between sections.
    QString text = u'[' + Name + QStringLiteral("]\r\n");
    for (const TFileInfoIniValue &value : m_values)
        text += WriteValueLine(value) + QStringLiteral("\r\n");
    return text;
}

const TFileInfoIniValue *TFileInfoIniSection::TypedValue(const QString &name, TFileInfoIniValueType type) const
{
    const TFileInfoIniValue *value = FindValue(name);
    // A value stored under another type counts as missing: ReadInteger of a value written by
    // WriteString returns 0.
    return value && value->ValueType == type ? value : nullptr;
}

bool TFileInfoIniSection::ReadBool(const QString &name) const
{
    const TFileInfoIniValue *value = TypedValue(name, TFileInfoIniValueType::Bool);
    // Only the exact text "1" is true; "true" and "01" read as false.
    return value && value->Text == u"1";
}

int TFileInfoIniSection::ReadInteger(const QString &name) const
{
    const TFileInfoIniValue *value = TypedValue(name, TFileInfoIniValueType::Int);
    // toInt gives 0 for text that is no number, the same as a missing value.
    return value ? value->Text.toInt() : 0;
}

QString TFileInfoIniSection::ReadString(const QString &name) const
{
    const TFileInfoIniValue *value = TypedValue(name, TFileInfoIniValueType::String);
    return value ? value->Text : QString();
}

QStringList TFileInfoIniSection::ReadStrings(const QString &name) const
{
    const TFileInfoIniValue *value = TypedValue(name, TFileInfoIniValueType::String);
    // Lists share the String type, so ReadStrings of a value written by WriteString splits it at
    // any "\r\n" sequence in it.
    return value ? StringsOfText(value->Text) : QStringList();
}

TVersion TFileInfoIniSection::ReadVersion(const QString &name) const
{
    const TFileInfoIniValue *value = TypedValue(name, TFileInfoIniValueType::Version);
    return value ? TVersion::CreateFromText(value->Text) : TVersion();
}

TDateTime TFileInfoIniSection::ReadDate(const QString &name) const
{
    const TFileInfoIniValue *value = TypedValue(name, TFileInfoIniValueType::Date);
    // A missing or mistyped value gives 1.0, while TFileInfoIni::ReadDate gives 0.0 when the whole
    // section is missing.
    return value ? DateOfText(value->Text) : 1.0;
}

bool TFileInfoIniSection::WriteBool(const QString &name, bool value, bool overwrite)
{
    return AddValue({name, TFileInfoIniValueType::Bool, value ? QStringLiteral("1") : QStringLiteral("0")},
                    overwrite);
}

bool TFileInfoIniSection::WriteInteger(const QString &name, int value, bool overwrite)
{
    return AddValue({name, TFileInfoIniValueType::Int, QString::number(value)}, overwrite);
}

bool TFileInfoIniSection::WriteString(const QString &name, const QString &value, bool overwrite)
{
    return AddValue({name, TFileInfoIniValueType::String, value}, overwrite);
}

bool TFileInfoIniSection::WriteStrings(const QString &name, const QStringList &value, bool overwrite)
{
    // A list is stored as a single String value, one escaped line per separator.
    return AddValue({name, TFileInfoIniValueType::String, StringsText(value)}, overwrite);
}

bool TFileInfoIniSection::WriteVersion(const QString &name, const TVersion &value, bool overwrite)
{
    return AddValue({name, TFileInfoIniValueType::Version, value.GetText()}, overwrite);
}

bool TFileInfoIniSection::WriteDate(const QString &name, TDateTime value, bool overwrite)
{
    return AddValue({name, TFileInfoIniValueType::Date, DateText(value)}, overwrite);
}

// ---- TFileInfoIni ----

int TFileInfoIni::IndexOfSection(const QString &name) const
{
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (SameName(m_sections[i]->Name, name))
            return int(i);
    }
    return -1;
}

TFileInfoIniSection *TFileInfoIni::GetSection(int position) const
{
    // A const lookup still hands out a mutable section. The pointer stays valid while the vector
    // grows, because only the unique_ptr moves, but DeleteSection or Clear destroys the section.
    return position < 0 || position >= GetSectionCount() ? nullptr : m_sections[std::size_t(position)].get();
}

TFileInfoIniSection *TFileInfoIni::GetSectionByName(const QString &name) const
{
    return GetSection(IndexOfSection(name));
}

TFileInfoIniSection *TFileInfoIni::GetSectionByName(const QString &name, bool create)
{
    if (TFileInfoIniSection *section = GetSectionByName(name))
        return section;
    if (!create)
        return nullptr;
    // A new section goes at the end, so SaveToText writes it last.
    m_sections.push_back(std::make_unique<TFileInfoIniSection>(name));
    return m_sections.back().get();
}

TFileInfoIniSection &TFileInfoIni::AddSection(const QString &name)
{
    // With create set, the lookup never returns null, so the dereference holds.
    return *GetSectionByName(name, true);
}

void TFileInfoIni::DeleteSection(const QString &name)
{
    const int index = IndexOfSection(name);
    // Only the first section of the name is removed, and an unknown name is ignored.
    if (index >= 0)
        m_sections.erase(m_sections.begin() + index);
}

bool TFileInfoIni::RenameSection(const QString &oldName, const QString &newName)
{
    TFileInfoIniSection *section = GetSectionByName(oldName);
    if (!section || SectionExists(newName))
        return false;
    section->Name = newName;
    return true;
}

bool TFileInfoIni::AddValue(const QString &section, const TFileInfoIniValue &value, bool overwrite)
{
    // A refusal needs the value to exist already, so a refused write never leaves behind a new
    // empty section.
    TFileInfoIniSection *target = SectionForWrite(section, value.Name, overwrite);
    return target && target->AddValue(value, overwrite);
}

void TFileInfoIni::Merge(const TFileInfoIni &other, bool overwrite)
{
    // Sections are matched by name without case and created when missing. Values are added in the
    // other document's order, and existing ones are kept unless overwrite is set.
    for (const auto &section : other.m_sections) {
        TFileInfoIniSection &target = AddSection(section->Name);
        for (int i = 0; i < section->Count(); ++i)
            target.AddValue(*section->GetValueByIndex(i), overwrite);
    }
}

QString TFileInfoIni::SaveToText() const
{
    QString text;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        text += m_sections[i]->SaveToText();
        // A section's text already ends with CRLF, so sections are separated by two empty lines
        // and the document ends with one: "[a]\r\nx\r\n\r\n\r\n[b]\r\n\r\n".
        text += i + 1 < m_sections.size() ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    }
    return text;
}

TFileInfoIniSection *TFileInfoIni::SectionForWrite(const QString &section, const QString &name, bool overwrite)
{
    TFileInfoIniSection &target = AddSection(section);
    // Null only for an existing value without overwrite; otherwise the section, created when
    // needed.
    return !overwrite && target.ValueExists(name) ? nullptr : &target;
}

bool TFileInfoIni::ReadBool(const QString &section, const QString &name) const
{
    const TFileInfoIniSection *found = GetSectionByName(section);
    // A missing section reads as false, just like a missing value.
    return found && found->ReadBool(name);
}

int TFileInfoIni::ReadInteger(const QString &section, const QString &name) const
{
    const TFileInfoIniSection *found = GetSectionByName(section);
    return found ? found->ReadInteger(name) : 0;
}

QString TFileInfoIni::ReadString(const QString &section, const QString &name) const
{
    const TFileInfoIniSection *found = GetSectionByName(section);
    return found ? found->ReadString(name) : QString();
}

QStringList TFileInfoIni::ReadStrings(const QString &section, const QString &name) const
{
    const TFileInfoIniSection *found = GetSectionByName(section);
    return found ? found->ReadStrings(name) : QStringList();
}

TVersion TFileInfoIni::ReadVersion(const QString &section, const QString &name) const
{
    const TFileInfoIniSection *found = GetSectionByName(section);
    return found ? found->ReadVersion(name) : TVersion();
}

TDateTime TFileInfoIni::ReadDate(const QString &section, const QString &name) const
{
    const TFileInfoIniSection *found = GetSectionByName(section);
    // 0.0 for a missing section, unlike the section's 1.0 for a missing value, lets a caller tell
    // the two apart.
    return found ? found->ReadDate(name) : 0.0;
}

bool TFileInfoIni::WriteBool(const QString &section, const QString &name, bool value, bool overwrite)
{
    // The section's own Write checks overwrite again. The checks agree, so the result is the same
    // as calling it directly after AddSection.
    TFileInfoIniSection *target = SectionForWrite(section, name, overwrite);
    return target && target->WriteBool(name, value, overwrite);
}

bool TFileInfoIni::WriteInteger(const QString &section, const QString &name, int value, bool overwrite)
{
    TFileInfoIniSection *target = SectionForWrite(section, name, overwrite);
    return target && target->WriteInteger(name, value, overwrite);
}

bool TFileInfoIni::WriteString(const QString &section, const QString &name, const QString &value, bool overwrite)
{
    TFileInfoIniSection *target = SectionForWrite(section, name, overwrite);
    return target && target->WriteString(name, value, overwrite);
}

bool TFileInfoIni::WriteStrings(const QString &section, const QString &name, const QStringList &value,
                                bool overwrite)
{
    TFileInfoIniSection *target = SectionForWrite(section, name, overwrite);
    return target && target->WriteStrings(name, value, overwrite);
}

bool TFileInfoIni::WriteVersion(const QString &section, const QString &name, const TVersion &value,
                                bool overwrite)
{
    TFileInfoIniSection *target = SectionForWrite(section, name, overwrite);
    return target && target->WriteVersion(name, value, overwrite);
}

bool TFileInfoIni::WriteDate(const QString &section, const QString &name, TDateTime value, bool overwrite)
{
    TFileInfoIniSection *target = SectionForWrite(section, name, overwrite);
    return target && target->WriteDate(name, value, overwrite);
}
