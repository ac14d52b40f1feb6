#pragma once

// What an abrupt end of the process leaves behind. A library may end the
// process with exit() from deep inside a run (Qt's X11 platform does so when
// the connection to the display breaks): no destructor of the run's objects
// runs then, but the process's exit handlers do. The one installed here
// removes the temporary files the process is still writing, and during a
// run it ends the process with the run's own status and one line on
// standard error instead of the library's status.

#include <QByteArray>
#include <QString>

#include <QtGlobal>

namespace platform {

// Marks a file the process is still writing, by a folder descriptor and a
// name in it (or AT_FDCWD and a path), for as long as the object lives or
// until Release; an exit of the process meanwhile removes the file. The
// folder descriptor must stay open while the mark is held.
class TFileInMaking
{
public:
    TFileInMaking(int folder, const QByteArray &name);
    // A host path.
    explicit TFileInMaking(const QString &path);
    ~TFileInMaking();
    TFileInMaking(TFileInMaking &&other) noexcept;
    TFileInMaking &operator=(TFileInMaking &&) = delete;

    // The file is complete, renamed or removed: an exit leaves it alone.
    void Release();

private:
    quint64 m_id = 0;
};

// Held for the time of a run: an end of the process through exit() while it
// lives removes the files in making, writes `line` to standard error and
// ends the process at once with `status`, running no further exit handlers
// or destructors. One at a time.
class TRunExitGuard
{
public:
    TRunExitGuard(const QString &line, int status);
    ~TRunExitGuard();
    TRunExitGuard(const TRunExitGuard &) = delete;
    TRunExitGuard &operator=(const TRunExitGuard &) = delete;
};

} // namespace platform
