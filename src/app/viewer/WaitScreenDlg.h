#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

// The turning wheel of the wait screen: eight frames, painted.
class TWaitAnimation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FrameCount = 8;

    explicit TWaitAnimation(QWidget *parent = nullptr);

    void Start();
    void Stop();
    bool Active() const { return m_timer.isActive(); }
    int Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};

// The borderless wait window, centred on its owner's part of the screen.
class TWaitScreenForm : public QDialog
{
    Q_OBJECT

public:
    TWaitScreenForm();

    static constexpr int MinimumWidth = 242;
    static constexpr int FormHeight = 73;

    QWidget *BackgroundPanel;
    QLabel *HeadlineLb;
    QLabel *InfoLb;
    TWaitAnimation *Animation;
};

// Disables every visible top-level window of the program but the excepted
// one while it lives, and enables again exactly those it disabled, however
// the work in between ends. A disabled window loses its keyboard focus; it
// gets it back on the control that had it, so a keyboard or screen-reader
// user goes on where they were.
class TDisabledWindows
{
public:
    explicit TDisabledWindows(const QWidget *except);
    ~TDisabledWindows();
    TDisabledWindows(const TDisabledWindows &) = delete;
    TDisabledWindows &operator=(const TDisabledWindows &) = delete;

private:
    struct TDisabledWindow
    {
        QPointer<QWidget> Window;
        QPointer<QWidget> Focus; // the window's focused control when it was disabled
    };
    std::vector<TDisabledWindow> m_disabled;
};

// A small animated window that says the program is busy. While it is shown
// the program's other windows are disabled; events keep being served.
class TWaitScreenDlg
{
public:
    explicit TWaitScreenDlg(QWidget *owner);
    ~TWaitScreenDlg();
    TWaitScreenDlg(const TWaitScreenDlg &) = delete;
    TWaitScreenDlg &operator=(const TWaitScreenDlg &) = delete;

    // "Please wait a moment..." and "Data is being read".
    void ShowDefault();
    void ShowWithTexts(const QString &headline, const QString &information);
    void Hide();

    TWaitScreenForm &Form() const { return *m_form; }

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<TWaitScreenForm> m_form;
    std::unique_ptr<TDisabledWindows> m_disabledWindows;
    // The window the user worked in; it is active again once the wait is over.
    QPointer<QWidget> m_activeBefore;
};

// Shows the wait screen for the lifetime of the scope (when asked to) and
// hides it when the scope ends, by return or by exception.
class TWaitScreenScope
{
public:
    TWaitScreenScope(QWidget *owner, bool show);
    ~TWaitScreenScope();
    TWaitScreenScope(const TWaitScreenScope &) = delete;
    TWaitScreenScope &operator=(const TWaitScreenScope &) = delete;

private:
    std::unique_ptr<TWaitScreenDlg> m_dialog;
};
