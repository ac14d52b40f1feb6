#pragma once

#include <QByteArray>

namespace platform {

// While it captures, whatever the process writes to standard error (the C
// libraries too, which write to the descriptor directly) is kept aside
// instead of being written, until it is released (standard error back, and
// what was kept written there) or dropped (standard error back, what was
// kept forgotten). The destructor releases. Without a place to keep it,
// nothing is captured.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    void Release();
    void Drop();

private:
    // Puts standard error back; the result is what was kept.
    QByteArray Restore();

    int m_original = -1; // standard error as it was
    int m_kept = -1;     // where it goes meanwhile
};

} // namespace platform
