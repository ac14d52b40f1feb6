#pragma once

#include "backup/BackupFileReader.h"

#include <QStringList>

// Opens backups of Outlook profiles. Backups of the older format carry no
// content description; their values get defaults, the Outlook version comes
// from the line "office=" of the top-level entry "content.kec", and the
// profile that describes them finds its files by name anywhere in the
// archive.
class TOLBackupFileReader : public TBackupFileReader
{
public:
    // Bigger "content.kec" entries are not read: the list counts as damaged.
    static constexpr qint64 MaxContentListSize = 64 * 1024;

    void ReadFileInfo() override;
    // When "content.kec" was encrypted, the password that opens it brings
    // the Outlook version, and the profile is built anew for it: categories
    // taken from the old profile are gone then.
    void SetPassword(const QString &password) override;

    // True when the description carries no backup program version.
    bool IsOldFormat() const { return m_isOldFormat; }
    // The lines of "content.kec"; empty when the archive has none or it
    // could not be read yet (an encrypted entry before the password is known).
    const QStringList &Lines() const { return m_lines; }
    // "content.kec" could not be read (damaged, or beyond its size limit):
    // the backup opens without an Outlook version, the rest of it stays
    // restorable, and its user comment says so.
    bool ContentListDamaged() const { return m_contentListDamaged; }

protected:
    void CreateProfile() override;

private:
    void ReadContentList();
    // Whether the password opens an encrypted entry besides the list: then a
    // list that fails with it is damaged, not locked.
    bool PasswordOpensAnotherEntry(const TContentFile &list) const;
    void MarkContentListDamaged();

    bool m_isOldFormat = false;
    // "content.kec" is encrypted and no password has opened it yet.
    bool m_contentListLocked = false;
    bool m_contentListDamaged = false;
    QStringList m_lines;
};
