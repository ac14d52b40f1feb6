#pragma once

#include <QtGlobal>

class TAppProfile;

// One kind of data that is backed up and restored as a unit. Its profile
// creates and owns it; the mode is fixed from the profile at construction.
class TBackupCategory
{
public:
    explicit TBackupCategory(TAppProfile &profile);
    virtual ~TBackupCategory() = default;

    TBackupCategory(const TBackupCategory &) = delete;
    TBackupCategory &operator=(const TBackupCategory &) = delete;

    TAppProfile &Profile() const { return m_profile; }

    // 0: backup from this computer, 1: restore from a backup file.
    quint8 Mode() const { return m_mode; }

private:
    TAppProfile &m_profile;
    quint8 m_mode;
};
