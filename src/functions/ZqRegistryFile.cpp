/*
 * Reads registry export files into a tree of keys and writes them back. Load walks the lines once
 * with a LineCursor and keeps the header and any text before the first section. Each key section's
 * value lines become TRegValue records with both parsed data and their exact raw text. The
 * section's other lines are kept with their position among the values, and key deletion sections
 * are kept verbatim in a separate list. LoadChanges fills the same structures from recorded
 * changes. Most queries and edits act on the current key chosen by OpenKey, and ExportKey rebuilds
 * the text from the raw lines.
 */
#include "functions/ZqRegistryFile.h"

#include "functions/ZqCommonFunctions.h"
#include "functions/ZqFileFunctions.h"
#include "platform/RegFileExport.h"

#include <QRegularExpression>

namespace {

// Only these exact header lines, after trimming, set the format.
const QString kRegedit4Header = QStringLiteral("REGEDIT4");
const QString kVersion5Header = QStringLiteral("Windows Registry Editor Version 5.00");
// Multi-line raw text is joined with this and split on it again on export.
const QString kLineBreak = QStringLiteral("\r\n");

QStringList PathComponents(const QString &keyPath)
{
    // A doubled or trailing backslash adds no empty component.
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

qsizetype IndexOfName(const QStringList &names, const QString &name)
{
    // Names compare without regard to case; the first match wins, and -1 means none.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IsKeyLine(const QString &line)
{
    // The bracket must stand in the first column, though trailing spaces are allowed; only paths
    // beginning with "HKEY_" make a key section.
    return line.startsWith(QLatin1String("[HKEY_")) && line.trimmed().endsWith(QLatin1Char(']'));
}

bool IsKeyDeletionLine(const QString &line)
{
    return line.startsWith(QLatin1String("[-")) && line.trimmed().endsWith(QLatin1Char(']'));
}

bool IsSectionStart(const QString &line)
{
    return IsKeyLine(line) || IsKeyDeletionLine(line);
}

// The path between the brackets of a key line ("[-" for a deletion).
QString BracketedPath(const QString &line, qsizetype openingLength)
{
    const QString trimmed = line.trimmed();
    // openingLength is 1 for "[" and 2 for "[-", so "[-HKEY_A\B]" gives "HKEY_A\B".
    return trimmed.mid(openingLength, trimmed.size() - openingLength - 1).trimmed();
}

bool EndsWithContinuation(const QString &line)
{
    return line.trimmed().endsWith(QLatin1Char('\\'));
}

// Text of a section (a value, or a value line kept as it was) that takes the
// next line in when read again: a string without its closing quote, or a
// last line ending in a continuation.
bool LeavesTextOpen(const QString &text)
{
    // Only the last line of multi-line text can end in a continuation.
    if (EndsWithContinuation(text.section(kLineBreak, -1)))
        return true;
    // For the default value "@=", the "=" stands at index 1.
    qsizetype nameEnd = 1;
    if (!text.startsWith(QLatin1String("@="))) {
        const int closingQuote = text.startsWith(QLatin1Char('"'))
            ? PosUnescaped(QStringLiteral("\""), text, 2, QLatin1Char('\\')) : 0;
        // PosUnescaped gives 0 when it finds no quote; a name that never closes leaves nothing
        // open.
        if (closingQuote == 0)
            return false;
        nameEnd = closingQuote + 1;
    }
    // Open here means the data starts a string that has no unescaped closing quote in the rest of
    // the text.
    return text.mid(nameEnd, 2) == QLatin1String("=\"")
        && PosUnescaped(QStringLiteral("\""), text, int(nameEnd) + 3, QLatin1Char('\\')) == 0;
}

bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The model's type and data text of a value's data as a version 5 file writes it.
std::pair<quint8, QString> ModelData(const QString &written)
{
    // A string loses its surrounding quotes. Typed forms such as "hex(2):" do not match "hex:" and
    // fall to rvtOther with no data.
    if (written.startsWith(QLatin1Char('"')))
        return {rvtString, written.mid(1, written.size() - 2)};
    if (written.startsWith(QLatin1String("hex:")))
        return {rvtHex, written.mid(4)};
    if (written.startsWith(QLatin1String("dword:")))
        return {rvtDword, written.mid(6)};
    return {rvtOther, QString()};
}

} // namespace

// The lines of a .reg file, consumed from the front.
class TZqRegistryTree::LineCursor
{
public:
    // Holds a reference, so the list must outlive the cursor; Peek and Take need AtEnd to be
    // false.
    explicit LineCursor(const QStringList &lines) : m_lines(lines) {}

    bool AtEnd() const { return m_next >= m_lines.size(); }
    const QString &Peek() const { return m_lines[m_next]; }
    QString Take() { return m_lines[m_next++]; }
    qsizetype Position() const { return m_next; }
    void SkipTo(qsizetype position) { m_next = position; }

    // The rest of a hex or other-type value: the rest of its first line and
    // every continuation line after it, joined by CR LF.
    QString TakeContinued(const QString &firstRest, const QString &firstLine)
    {
        QString text = firstRest;
        QString current = firstLine;
        // Stops after a line not ending in a backslash, at the end, or before a section line,
        // which is left for the caller.
        while (EndsWithContinuation(current) && !AtEnd() && !IsSectionStart(Peek())) {
            current = Take();
            text += kLineBreak + current;
        }
        return text;
    }

private:
    const QStringList &m_lines;
    qsizetype m_next = 0;
};

// The root has no name and no parent; hives hang below it.
TZqRegistryTree::TZqRegistryTree() : m_root(std::make_unique<TRegTreeNode>()) {}

void TZqRegistryTree::Load(const QStringList &fileLines)
{
    LineCursor cursor(fileLines);
    bool headerSeen = false;
    // Every section branch consumes its section whole, so only lines before the first section
    // reach the last two branches.
    while (!cursor.AtEnd()) {
        const QString line = cursor.Take();
        if (IsKeyLine(line)) {
            const QString keyPath = BracketedPath(line, 1);
            ForceKeyPath(keyPath);
            // ReadSection reads up to the next key or deletion line and leaves that line for this
            // loop.
            ReadSection(keyPath, cursor);
        } else if (IsKeyDeletionLine(line)) {
            // The deletion keeps its bracket line and the non-blank lines under it, to be written
            // back as they were.
            KeyDeletion deletion{BracketedPath(line, 2), {line}};
            while (!cursor.AtEnd() && !IsSectionStart(cursor.Peek())) {
                const QString inside = cursor.Take();
                if (!inside.trimmed().isEmpty())
                    deletion.Lines.append(inside);
            }
            m_keyDeletions.push_back(std::move(deletion));
        } else if (line.trimmed().isEmpty()) {
            continue;
        } else if (!headerSeen && (line.trimmed() == kRegedit4Header || line.trimmed() == kVersion5Header)) {
            headerSeen = true;
            if (line.trimmed() == kVersion5Header)
                m_format = TRegFileFormat::Version5;
        } else {
            headerSeen = true;
            // Kept lines are written after the header, but only when the whole tree is exported.
            m_leadingLines.append(line);
        }
    }
}

void TZqRegistryTree::LoadChanges(const std::vector<platform::RegistryChange> &changes)
{
    using Kind = platform::RegistryChange::Kind;
    // Changes are always written in version 5 form.
    m_format = TRegFileFormat::Version5;
    for (const platform::RegistryChange &change : changes) {
        const QString keyPath = platform::RootKeyName(change.root)
                                + (change.path.isEmpty() ? QString() : QLatin1Char('\\') + change.path);
        switch (change.kind) {
        case Kind::CreateKey:
            ForceKeyPath(keyPath);
            break;
        case Kind::DeleteKey:
            // This synthetic bracket line is what ExportKey writes for the deletion.
            m_keyDeletions.push_back({keyPath, {QStringLiteral("[-") + keyPath + QLatin1Char(']')}});
            break;
        case Kind::SetValue:
        case Kind::DeleteValue: {
            const platform::RegValueText text = platform::FormatRegValue(change);
            // For a named value the first and last characters of the formatted name are dropped;
            // the default value keeps an empty name.
            const QString name = change.name.isEmpty() ? QString() : text.name.mid(1, text.name.size() - 2);
            const auto [dataType, data] = ModelData(text.data);
            AddValue(keyPath, name, dataType, text.name + QLatin1Char('=') + text.data, data);
            break;
        }
        }
    }
}

void TZqRegistryTree::ReadSection(const QString &keyPath, LineCursor &cursor)
{
    while (!cursor.AtEnd() && !IsSectionStart(cursor.Peek())) {
        const QString line = cursor.Take();
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('"')) || line.startsWith(QLatin1String("@="))) {
            ReadValueLine(keyPath, line, cursor);
        } else if (TRegTreeNode *node = FindKey(keyPath)) {
            // The tag is the number of values read so far, so a comment after two values gets 2
            // and is written back after the second value.
            node->OtherLines.emplace_back(int(node->Values.size()), line);
        }
    }
}

void TZqRegistryTree::ReadValueLine(const QString &keyPath, const QString &line, LineCursor &cursor)
{
    // The raw text is exactly the lines read; under a key outside the hives
    // it is kept as lines of the section rather than lost.
    const auto add = [&](const QString &valueName, quint8 dataType, const QString &rawLine, const QString &data) {
        // AddValue refuses keys outside the hive names; the raw text then stays among the
        // section's other lines, so it is still written.
        if (!AddValue(keyPath, valueName, dataType, rawLine, data)) {
            if (TRegTreeNode *node = FindKey(keyPath))
                node->OtherLines.emplace_back(int(node->Values.size()), rawLine);
        }
    };

    QString name;
    qsizetype nameEnd = 0; // index of the character after the name's last one
    if (line.startsWith(QLatin1Char('@'))) {
        nameEnd = 1;
    } else {
        const int closingQuote = PosUnescaped(QStringLiteral("\""), line, 2, QLatin1Char('\\'));
        if (closingQuote == 0)
            return;
        name = line.mid(1, closingQuote - 1);
        nameEnd = closingQuote + 1;
    }

    // A name not followed by "=" is kept as rvtOther with its continuation lines and no data.
    if (nameEnd >= line.size() || line[nameEnd] != QLatin1Char('=')) {
        add(name, rvtOther, cursor.TakeContinued(line, line), QString());
        return;
    }

    // The prefix is the name with its "=", such as "@=".
    const QString prefix = line.left(nameEnd + 1);
    const QString rest = line.mid(nameEnd + 1);

    // Nothing after "=" makes an empty string value.
    if (rest.isEmpty()) {
        add(name, rvtString, prefix, QString());
    } else if (rest.startsWith(QLatin1Char('"'))) {
        // A string runs to the next unescaped quote, which may stand on a later line.
        const QString quote = QStringLiteral("\"");
        QString text = rest;
        // Position after the first line, to return to if no closing quote turns up.
        const qsizetype resume = cursor.Position();
        qsizetype closing = PosUnescaped(quote, rest, 2, QLatin1Char('\\'));
        // A quote on a later line ends the string; the search never goes past the next section
        // line.
        while (closing == 0 && !cursor.AtEnd() && !IsSectionStart(cursor.Peek())) {
            const QString next = cursor.Take();
            const qsizetype found = PosUnescaped(quote, next, 1, QLatin1Char('\\'));
            if (found > 0)
                closing = text.size() + kLineBreak.size() + found - 1;
            text += kLineBreak + next;
        }
        if (closing == 0) {
            // An unterminated string takes only its first line, and the scanned lines are read
            // again as ordinary section lines.
            cursor.SkipTo(resume);
            add(name, rvtString, prefix + rest, rest.mid(1));
        } else {
            // Whatever follows the closing quote on its line stays in the raw
            // line, so nothing read is lost in a rewrite.
            add(name, rvtString, prefix + text, text.mid(1, closing - 1));
        }
    } else if (rest.startsWith(QLatin1String("hex:"))) {
        // The data keeps continuation backslashes, line breaks and indentation; ReadBinaryData
        // skips them.
        const QString data = cursor.TakeContinued(rest.mid(4), line);
        add(name, rvtHex, prefix + QStringLiteral("hex:") + data, data);
    } else if (rest.startsWith(QLatin1String("dword:"))) {
        const QString digits = rest.mid(6).trimmed();
        // Only exactly eight characters count as data; otherwise the value keeps its raw line with
        // empty data.
        add(name, rvtDword, prefix + rest, digits.size() == 8 ? digits : QString());
    } else {
        // Typed hex forms, value deletions ("=-") and anything else keep only their raw text.
        add(name, rvtOther, prefix + cursor.TakeContinued(rest, line), QString());
    }
}

TRegTreeNode *TZqRegistryTree::FindKey(const QString &keyPath) const
{
    const QStringList components = PathComponents(keyPath);
    // An empty path gives null, so the unnamed root is never returned.
    if (components.isEmpty())
        return nullptr;
    TRegTreeNode *node = m_root.get();
    for (const QString &component : components) {
        const qsizetype index = IndexOfName(node->SubkeyNames, component);
        if (index < 0)
            return nullptr;
        node = node->Subkeys[index].get();
    }
    return node;
}

bool TZqRegistryTree::KeyExists(const QString &keyPath) const
{
    return FindKey(keyPath) != nullptr;
}

bool TZqRegistryTree::OpenKey(const QString &keyPath)
{
    // A failed open clears the current key, so the methods that act on it then do nothing or
    // return empty.
    m_currentKey = FindKey(keyPath);
    return m_currentKey != nullptr;
}

TRegTreeNode &TZqRegistryTree::ForceKeyPath(const QString &keyPath)
{
    // Existing components match without regard to case and keep their first spelling; new ones
    // take the spelling given. An empty path returns the root.
    TRegTreeNode *node = m_root.get();
    for (const QString &component : PathComponents(keyPath)) {
        const qsizetype index = IndexOfName(node->SubkeyNames, component);
        if (index >= 0) {
            node = node->Subkeys[index].get();
            continue;
        }
        auto child = std::make_unique<TRegTreeNode>();
        child->Name = component;
        child->Parent = node;
        // SubkeyNames and Subkeys stay parallel, index for index, which the lookups rely on.
        node->SubkeyNames.append(component);
        node->Subkeys.push_back(std::move(child));
        node = node->Subkeys.back().get();
    }
    return *node;
}

bool TZqRegistryTree::AddValue(const QString &keyPath, const QString &valueName, quint8 dataType,
                               const QString &rawLine, const QString &data)
{
    // Without regard to case, as the keys of the tree and the importer take hive names.
    static const QRegularExpression hivePattern(
        QStringLiteral("^(HKEY_(CLASSES_ROOT|(CURRENT_)?(USERS?|CONFIG)|LOCAL_MACHINE|PERFORMANCE_DATA|DYN_DATA))\\\\?(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the start of the path is checked: it must begin with one of the listed hive names.
    if (!hivePattern.match(keyPath).hasMatch())
        return false;
    TRegTreeNode &node = ForceKeyPath(keyPath);
    // A duplicate name is appended, not merged: FindValue finds the first, and the export writes
    // both. ValueNames mirrors Values index for index.
    node.ValueNames.append(valueName);
    node.Values.push_back(TRegValue{valueName, dataType, data, rawLine});
    return true;
}

void TZqRegistryTree::ClearValues()
{
    // Without a current key nothing changes.
    if (!m_currentKey)
        return;
    // Subkeys stay; only the key's values and its other lines go.
    m_currentKey->Values.clear();
    m_currentKey->ValueNames.clear();
    m_currentKey->OtherLines.clear();
}

const TRegValue *TZqRegistryTree::FindValue(const QString &valueName) const
{
    if (!m_currentKey)
        return nullptr;
    const qsizetype index = IndexOfName(m_currentKey->ValueNames, valueName);
    return index < 0 ? nullptr : &m_currentKey->Values[index];
}

bool TZqRegistryTree::ValueExists(const QString &valueName) const
{
    return FindValue(valueName) != nullptr;
}

QStringList TZqRegistryTree::GetSubkeyNames() const
{
    return m_currentKey ? m_currentKey->SubkeyNames : QStringList();
}

QByteArray TZqRegistryTree::ReadBinaryData(const QString &valueName) const
{
    const TRegValue *value = FindValue(valueName);
    // Only rvtHex values give bytes; other types and unknown names give an empty array.
    if (!value || value->DataType != rvtHex)
        return {};
    // Pairs of hex digits between commas; continuation backslashes, line
    // breaks and indentation in between carry no data.
    QByteArray bytes;
    const QString &data = value->Data;
    // Only adjacent digit pairs count: "01,ab,\" CRLF "  ff" yields 01 AB FF, while "0a,f" yields
    // only 0A because the single f is skipped.
    for (qsizetype i = 0; i + 1 < data.size(); ++i) {
        if (IsHexDigit(data[i]) && IsHexDigit(data[i + 1])) {
            bytes.append(char(data.mid(i, 2).toUInt(nullptr, 16)));
            ++i;
        }
    }
    return bytes;
}

QString TZqRegistryTree::ReadBinaryHex(const QString &valueName) const
{
    // Upper-case hex with no separators, such as "01ABFF".
    return QString::fromLatin1(ReadBinaryData(valueName).toHex().toUpper());
}

bool TZqRegistryTree::RenameKey(const QString &newName)
{
    // Fails without a current key, and for the root, which has no parent.
    if (!m_currentKey || !m_currentKey->Parent)
        return false;
    TRegTreeNode &parent = *m_currentKey->Parent;
    const qsizetype index = IndexOfName(parent.SubkeyNames, m_currentKey->Name);
    // Found under the old name; both the parent's name list and the node take the new one.
    parent.SubkeyNames[index] = newName;
    m_currentKey->Name = newName;
    return true;
}

void TZqRegistryTree::DeleteKey(const QString &keyPath)
{
    TRegTreeNode *node = FindKey(keyPath);
    if (!node)
        return;
    // If the current key is the deleted key or lies below it, it is cleared before the node and
    // its subtree are destroyed.
    for (const TRegTreeNode *walk = m_currentKey; walk; walk = walk->Parent) {
        if (walk == node) {
            m_currentKey = nullptr;
            break;
        }
    }
    // FindKey never returns the root, so the node has a parent here.
    TRegTreeNode &parent = *node->Parent;
    const qsizetype index = IndexOfName(parent.SubkeyNames, node->Name);
    parent.SubkeyNames.removeAt(index);
    // The name and the node go at the same index, keeping the two lists parallel.
    parent.Subkeys.erase(parent.Subkeys.begin() + index);
}

QStringList TZqRegistryTree::TakeKeyDeletions()
{
    // Gives the deletion paths in file order and forgets them, so later exports no longer write
    // them.
    QStringList paths;
    for (const KeyDeletion &deletion : m_keyDeletions)
        paths << deletion.KeyPath;
    m_keyDeletions.clear();
    return paths;
}

QString TZqRegistryTree::HeaderLine() const
{
    return m_format == TRegFileFormat::Version5 ? kVersion5Header : kRegedit4Header;
}

QStringList TZqRegistryTree::ExportKey(const QString &keyPath) const
{
    const QStringList requested = PathComponents(keyPath);
    QStringList out{HeaderLine()};
    // Leading lines belong to the whole file and appear only in a whole-tree export.
    if (requested.isEmpty())
        out << m_leadingLines;
    out << QString();
    const TRegTreeNode *node = requested.isEmpty() ? m_root.get() : FindKey(keyPath);
    // An unknown key gives just the header and a blank line.
    if (!node)
        return out;

    // Deletions at or below the requested key come first, each followed by a blank line, and a
    // whole-tree export writes them all; exporting HKEY_A\B includes a deletion of HKEY_A\B\C but
    // not one of HKEY_A.
    for (const KeyDeletion &deletion : m_keyDeletions) {
        const QStringList deleted = PathComponents(deletion.KeyPath);
        const bool inside = deleted.size() >= requested.size()
            && std::equal(requested.begin(), requested.end(), deleted.begin(),
                          [](const QString &a, const QString &b) {
                              return a.compare(b, Qt::CaseInsensitive) == 0;
                          });
        if (inside)
            out << deletion.Lines << QString();
    }

    QString path;
    // The path is rebuilt upward from the node and stops at the root, which has no name.
    for (const TRegTreeNode *walk = node; walk->Parent; walk = walk->Parent)
        path.prepend(walk->Name + QLatin1Char('\\'));
    WriteKeySection(*node, path, out);
    return out;
}

void TZqRegistryTree::WriteKeySection(const TRegTreeNode &node, const QString &path, QStringList &out) const
{
    // The root writes no section of its own, only its children.
    if (node.Parent) {
        const bool hasLines = !node.Values.empty() || !node.OtherLines.empty();
        const QString keyLine = QLatin1Char('[') + path + QLatin1Char(']');
        // A key with only subkeys gets no line of its own; an empty leaf still gets one, so the
        // key exists after import.
        if (hasLines || node.Subkeys.empty())
            out << keyLine;
        // What follows a value left open (two sections of a key joined, say)
        // starts under the key line again, so a later reading ends the value
        // where this one did.
        bool open = false;
        const auto write = [&](const QString &text, bool leavesOpen) {
            if (open)
                out << keyLine;
            out << text.split(kLineBreak);
            open = leavesOpen;
        };
        auto otherLine = node.OtherLines.begin();
        // Runs one step past the last value to flush the other lines tagged after all values: with
        // tags 0 and 2 and two values, the order is other line, value 0, value 1, other line.
        for (std::size_t i = 0; i <= node.Values.size(); ++i) {
            for (; otherLine != node.OtherLines.end() && std::size_t(otherLine->first) <= i; ++otherLine)
                write(otherLine->second, LeavesTextOpen(otherLine->second));
            if (i < node.Values.size())
                write(node.Values[i].RawLine, LeavesTextOpen(node.Values[i].RawLine));
        }
        // A blank line would become part of a value that ends in a continuation.
        if ((hasLines || node.Subkeys.empty()) && !(open && EndsWithContinuation(out.last())))
            out << QString();
    }
    // Children follow depth-first in list order, each path extended by the child's name.
    for (const auto &child : node.Subkeys)
        WriteKeySection(*child, path + child->Name + QLatin1Char('\\'), out);
}

bool TZqRegistryTree::SaveToFile(const QString &path) const
{
    // Version 5 files are written as UTF-16, REGEDIT4 ones as ANSI.
    const TTextEncoding encoding = m_format == TRegFileFormat::Version5 ? TTextEncoding::Utf16 : TTextEncoding::Ansi;
    return SaveStringListToFile(ExportKey(QString()), path, encoding);
}

// The file's lines are kept in m_lines as read and then parsed into the tree.
TZqRegistryFile::TZqRegistryFile(const QString &path) : m_lines(LoadStringListFromFile(path))
{
    m_tree.Load(m_lines);
}
