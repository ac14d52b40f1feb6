#pragma once

#include <QString>

// Control of the open-file add-on, which makes files that a running Outlook
// holds open readable. Each function creates its own component instance and
// never raises: any failure reads as not installed, not running, or failed.

// Registered under HKEY_CLASSES_ROOT with an existing server file, and an
// instance can be created.
bool IsAddOnInstalled();
bool IsAddOnRunning();
// True when the add-on runs afterwards (also when it already ran).
bool StartAddOn();
// True when the add-on is stopped afterwards.
bool StopAddOn();
// "1.021" for the version number 1021; "0.0.0.0" when not installed.
QString GetAddOnVersion();
// Hands the program's executable path to the add-on when it is installed.
void RegisterAddOnApplication(const QString &executablePath);

// Runs the add-on around the writing of one archive. With auto-run allowed,
// an installed add-on that is not running is started; the destructor stops it
// again only when this object started it, so an add-on the user runs keeps
// running after a backup.
class TAddOnAutoRun
{
public:
    explicit TAddOnAutoRun(bool doAutoRun);
    ~TAddOnAutoRun();
    TAddOnAutoRun(const TAddOnAutoRun &) = delete;
    TAddOnAutoRun &operator=(const TAddOnAutoRun &) = delete;

    // True while the add-on runs: open files are then readable and the
    // writer's lock test can be switched off for the run.
    bool AddOnRunning() const { return m_running; }
    bool StartedByUs() const { return m_startedByUs; }

private:
    bool m_running = false;
    bool m_startedByUs = false;
};
