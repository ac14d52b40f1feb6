#pragma once

#include "functions/ZqCommonClasses.h"
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The typed INI text: named sections of named, typed values. It describes
// backup files (archive comment) and their entries (entry comments).

enum class TFileInfoIniValueType : quint8 { String, Bool, Int, Version, Date, Other, Unknown };

// The keyword of a type in the text ("string", "bool", ...).
QString FileInfoIniTypeKeyword(TFileInfoIniValueType type);

struct TFileInfoIniValue
{
    QString Name;
    TFileInfoIniValueType ValueType = TFileInfoIniValueType::Unknown;
    QString Text; // the value in its text encoding, unescaped
};

// The text of one value: its head and escaped text, wrapped at 80 columns
// with a backslash and continued after two blanks; no final line break.
QString WriteValueLine(const TFileInfoIniValue &value);

class TFileInfoIniSection
{
public:
    explicit TFileInfoIniSection(const QString &name = {}) : Name(name) {}
    static TFileInfoIniSection CreateFromText(const QString &text);

    // Appends a new name; replaces an existing one in its place only with overwrite.
    bool AddValue(const TFileInfoIniValue &value, bool overwrite);
    // Puts a new name at the position (at the end beyond it); False when the name exists.
    bool InsertValue(int position, const TFileInfoIniValue &value);
    int IndexOfValue(const QString &name) const;
    bool ValueExists(const QString &name) const { return IndexOfValue(name) >= 0; }
    int Count() const { return int(m_values.size()); }
    const TFileInfoIniValue *FindValue(const QString &name) const;
    const TFileInfoIniValue *GetValueByIndex(int position) const;
    TFileInfoIniValueType GetValueType(const QString &name) const;
    bool RenameValue(const QString &oldName, const QString &newName);
    // False when there is no value of the name.
    bool DeleteValue(const QString &name);

    // Fills the section from a section's text, taking the name from its header.
    void ParseText(const QString &text);
    QString SaveToText() const;

    bool ReadBool(const QString &name) const;
    int ReadInteger(const QString &name) const;
    QString ReadString(const QString &name) const;
    QStringList ReadStrings(const QString &name) const;
    TVersion ReadVersion(const QString &name) const;
    TDateTime ReadDate(const QString &name) const;

    bool WriteBool(const QString &name, bool value, bool overwrite);
    bool WriteInteger(const QString &name, int value, bool overwrite);
    bool WriteString(const QString &name, const QString &value, bool overwrite);
    bool WriteStrings(const QString &name, const QStringList &value, bool overwrite);
    bool WriteVersion(const QString &name, const TVersion &value, bool overwrite);
    bool WriteDate(const QString &name, TDateTime value, bool overwrite);

    QString Name;

private:
    const TFileInfoIniValue *TypedValue(const QString &name, TFileInfoIniValueType type) const;

    std::vector<TFileInfoIniValue> m_values;
};

class TFileInfoIni
{
public:
    TFileInfoIni() = default;
    static TFileInfoIni CreateFromText(const QString &text);

    TFileInfoIni(TFileInfoIni &&) = default;
    TFileInfoIni &operator=(TFileInfoIni &&) = default;

    int IndexOfSection(const QString &name) const;
    bool SectionExists(const QString &name) const { return IndexOfSection(name) >= 0; }
    int GetSectionCount() const { return int(m_sections.size()); }
    // Null for a position out of range.
    TFileInfoIniSection *GetSection(int position) const;
    // The first section of the name; when missing a new one with create, else null.
    TFileInfoIniSection *GetSectionByName(const QString &name, bool create);
    TFileInfoIniSection *GetSectionByName(const QString &name) const;
    // The first section of the name, created when missing.
    TFileInfoIniSection &AddSection(const QString &name);
    void Clear() { m_sections.clear(); }
    void DeleteSection(const QString &name);
    bool RenameSection(const QString &oldName, const QString &newName);

    bool AddValue(const QString &section, const TFileInfoIniValue &value, bool overwrite);
    void Merge(const TFileInfoIni &other, bool overwrite);
    QString SaveToText() const;

    bool ReadBool(const QString &section, const QString &name) const;
    int ReadInteger(const QString &section, const QString &name) const;
    QString ReadString(const QString &section, const QString &name) const;
    QStringList ReadStrings(const QString &section, const QString &name) const;
    TVersion ReadVersion(const QString &section, const QString &name) const;
    // 0.0 when the section is missing, 1.0 when the value is.
    TDateTime ReadDate(const QString &section, const QString &name) const;

    bool WriteBool(const QString &section, const QString &name, bool value, bool overwrite);
    bool WriteInteger(const QString &section, const QString &name, int value, bool overwrite);
    bool WriteString(const QString &section, const QString &name, const QString &value, bool overwrite);
    bool WriteStrings(const QString &section, const QString &name, const QStringList &value, bool overwrite);
    bool WriteVersion(const QString &section, const QString &name, const TVersion &value, bool overwrite);
    bool WriteDate(const QString &section, const QString &name, TDateTime value, bool overwrite);

private:
    // The section for a write: created when missing; null when the value
    // exists there and may not be overwritten.
    TFileInfoIniSection *SectionForWrite(const QString &section, const QString &name, bool overwrite);

    std::vector<std::unique_ptr<TFileInfoIniSection>> m_sections;
};
