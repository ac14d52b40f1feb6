#pragma once

class TBackupAppManager;

// Base of every sub-manager: it reaches the main form, the options, the
// target application and the other sub-managers through its owner.
class TBackupAppSubManager
{
public:
    explicit TBackupAppSubManager(TBackupAppManager &owner) : m_owner(owner) {}
    virtual ~TBackupAppSubManager() = default;

    TBackupAppSubManager(const TBackupAppSubManager &) = delete;
    TBackupAppSubManager &operator=(const TBackupAppSubManager &) = delete;

    TBackupAppManager &Owner() const { return m_owner; }

private:
    TBackupAppManager &m_owner;
};
