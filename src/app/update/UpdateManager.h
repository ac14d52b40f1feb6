#pragma once

#include "app/shell/BackupAppSubManager.h"
#include "app/update/ZqUpdateAssistant.h"
#include "platform/DateTime.h"

#include <QObject>

// Wires the update assistant and its frame into the main window's update
// panel and keeps the time of the last successful search in the registry.
class TUpdateManager : public QObject, public TBackupAppSubManager
{
    Q_OBJECT

public:
    // Reads "LastUpdateSearch" (created with now when missing) and copies the
    // proxy options: later changes take effect at the next start.
    explicit TUpdateManager(TBackupAppManager &owner);

    // Whole days between the last search, as read at start, and now.
    quint32 DaysSinceLastSearch() const;
    // The update panel in its empty state, in front.
    void ShowUpdatePanel();
    void ShowAndSearch();
    // Searches; a successful search is recorded as the last one.
    bool SearchNow();

    TDateTime LastUpdateSearch() const { return m_lastUpdateSearch; }
    TZqUpdateAssistant &Assistant() { return m_assistant; }

private:
    void PanelButtonClick();

    TDateTime m_lastUpdateSearch = 0.0;
    TZqUpdateAssistant m_assistant;
};
