#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

// While a modal dialog of the program is shown, the windows beneath it take
// no press from any source: Qt's modality stops only keys and clicks, not a
// queued event nor an accessibility action, so their content is disabled as
// the dialog shows and enabled again as it goes. Only what the gate disabled
// comes back, so a control its page disabled stays disabled; a dialog that
// belongs to a control of a window beneath stays usable. Dialogs over dialogs
// each hold what they disabled.
class TModalDialogGate : public QObject
{
    Q_OBJECT

public:
    explicit TModalDialogGate(QObject *parent = nullptr);
    ~TModalDialogGate() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TBlock
    {
        const QObject *Dialog;
        std::vector<QPointer<QWidget>> Disabled;
        // Each window's focus, which the disabling takes away.
        std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> Focus;
        QMetaObject::Connection Destroyed;
    };

    void Block(QWidget &dialog);
    void Release(const QObject *dialog);
    static void DisableContent(QWidget &container, const QWidget &dialog, TBlock &block);

    std::vector<TBlock> m_blocks;
};

// Gates every window of the application under its modal dialogs, for the application's lifetime.
void InstallModalDialogGate();
