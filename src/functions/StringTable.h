#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The numbered texts of the program: ID -> text.
// The source form is UTF-8, one entry per line: the ID, one TAB, the text,
// with the escapes \r, \n, \t and \\. Blank lines and lines starting with '#'
// are comments.
class TStringTable
{
public:
    static TStringTable Parse(const QByteArray &source);

    // The table compiled into the program from resources/strings.txt.
    static const TStringTable &Program();

    // The text of an ID; empty when the ID is missing.
    QString Text(int id) const { return m_texts.value(id); }
    bool Contains(int id) const { return m_texts.contains(id); }
    QList<int> Ids() const { return m_texts.keys(); }

    // Lines that could not be read, and IDs that appear more than once.
    const QStringList &Problems() const { return m_problems; }

private:
    QHash<int, QString> m_texts;
    QStringList m_problems;
};
