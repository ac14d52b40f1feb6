#pragma once

#include "platform/RegistryStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// An in-memory model of a .reg file: the keys as a tree, each value kept in
// the text form it was read in, so that writing back repeats every value
// character for character and only the key headers are formed anew.

enum TRegValueType : quint8 { rvtString = 0, rvtHex = 1, rvtDword = 2, rvtOther = 3 };

struct TRegValue
{
    QString Name;      // as between the quotes, escapes kept; empty for the default value "@"
    quint8 DataType = rvtOther;
    QString Data;      // the data text as read (see the reader)
    QString RawLine;   // what is written back, possibly several lines joined by CR LF
};

struct TRegTreeNode
{
    QString Name;
    QStringList SubkeyNames;
    QStringList ValueNames;
    std::vector<std::unique_ptr<TRegTreeNode>> Subkeys;
    std::vector<TRegValue> Values;
    // Lines of the key's section that are no value (comments and the like),
    // each with the number of values that stood before it.
    std::vector<std::pair<int, QString>> OtherLines;
    TRegTreeNode *Parent = nullptr;
};

// The text form a tree is written in: that of the file it was read from.
enum class TRegFileFormat { Regedit4, Version5 };

class TZqRegistryTree
{
public:
    TZqRegistryTree();
    TZqRegistryTree(const TZqRegistryTree &) = delete;
    TZqRegistryTree &operator=(const TZqRegistryTree &) = delete;

    // Reads the lines of a .reg file into this (empty) tree.
    void Load(const QStringList &lines);
    // Builds this (empty) tree from the changes a .reg file asks for, as the
    // import reads them; each value in the text form a version 5 file gives it.
    // As for a file read, key deletions are written before the keys.
    void LoadChanges(const std::vector<platform::RegistryChange> &changes);

    TRegTreeNode &Root() { return *m_root; }
    TRegTreeNode *CurrentKey() const { return m_currentKey; }
    TRegFileFormat Format() const { return m_format; }

    TRegTreeNode *FindKey(const QString &keyPath) const;
    bool KeyExists(const QString &keyPath) const;
    bool OpenKey(const QString &keyPath);
    TRegTreeNode &ForceKeyPath(const QString &keyPath);
    bool AddValue(const QString &keyPath, const QString &valueName, quint8 dataType,
                  const QString &rawLine, const QString &data);

    void ClearValues();
    bool ValueExists(const QString &valueName) const;
    QStringList GetSubkeyNames() const;
    QByteArray ReadBinaryData(const QString &valueName) const;
    QString ReadBinaryHex(const QString &valueName) const;
    bool RenameKey(const QString &newName);
    void DeleteKey(const QString &keyPath);
    // Removes the file's key deletions ("[-...]" sections) and gives their key paths.
    QStringList TakeKeyDeletions();

    // The .reg text of the key and its subtree; the whole tree for an empty path.
    QStringList ExportKey(const QString &keyPath) const;
    // Writes the whole tree in its form: version 5 as UTF-16 with its own
    // header, "REGEDIT4" as ANSI text.
    bool SaveToFile(const QString &path) const;

private:
    class LineCursor;

    struct KeyDeletion
    {
        QString KeyPath;
        QStringList Lines; // the "[-...]" line and whatever followed it in its section
    };

    void ReadSection(const QString &keyPath, LineCursor &cursor);
    void ReadValueLine(const QString &keyPath, const QString &line, LineCursor &cursor);
    const TRegValue *FindValue(const QString &valueName) const;
    QString HeaderLine() const;
    void WriteKeySection(const TRegTreeNode &node, const QString &path, QStringList &out) const;

    std::unique_ptr<TRegTreeNode> m_root;
    TRegTreeNode *m_currentKey = nullptr;
    TRegFileFormat m_format = TRegFileFormat::Regedit4;
    QStringList m_leadingLines;
    std::vector<KeyDeletion> m_keyDeletions;
};

class TZqRegistryFile
{
public:
    // Reads the file; a missing file gives an empty tree.
    explicit TZqRegistryFile(const QString &path);

    const QStringList &Lines() const { return m_lines; }
    TZqRegistryTree &Tree() { return m_tree; }

    bool KeyExists(const QString &keyPath) const { return m_tree.KeyExists(keyPath); }
    bool OpenKey(const QString &keyPath) { return m_tree.OpenKey(keyPath); }
    void ClearValues() { m_tree.ClearValues(); }
    bool ValueExists(const QString &valueName) const { return m_tree.ValueExists(valueName); }
    QStringList GetSubkeyNames() const { return m_tree.GetSubkeyNames(); }
    QString ReadBinaryHex(const QString &valueName) const { return m_tree.ReadBinaryHex(valueName); }
    bool RenameKey(const QString &newName) { return m_tree.RenameKey(newName); }
    void DeleteKey(const QString &keyPath) { m_tree.DeleteKey(keyPath); }
    QStringList ExportKey(const QString &keyPath) const { return m_tree.ExportKey(keyPath); }

    // Writes the whole tree in the form of the file read: a version 5 file as
    // UTF-16 with its own header, any other as "REGEDIT4" ANSI text.
    bool SaveToFile(const QString &path) const { return m_tree.SaveToFile(path); }

private:
    QStringList m_lines;
    TZqRegistryTree m_tree;
};
