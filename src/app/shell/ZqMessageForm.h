#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "functions/ZqDialogs.h"
#include "platform/UserInteraction.h"

#include <QLabel>

#include <memory>

class QCheckBox;

// The link under a message that opens a topic of the help file.
class TZqMessageDialogHelpLabel : public QLabel
{
    Q_OBJECT

public:
    TZqMessageDialogHelpLabel(QWidget *owner, const QString &helpTopic, const QString &helpFile,
                              const QString &caption);

    const QString HelpFile;
    const QString HelpTopic;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void HelpLabelClick();
};

// The program's message dialog: icon, word-wrapped text, an optional
// "Don't show this dialog again" box, an optional help link and a row of
// buttons, laid out in dialog units of its font. Ctrl+C copies its text.
class TZqMessageForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    TZqMessageForm(const platform::MessageDialogRequest &request, QWidget *parent = nullptr);

    // The check box exists and is ticked.
    bool IsDontShowAgainChecked() const;

    // Caption, text and button captions between dashed lines, CR LF after each line.
    QString GetFormText() const;
    void WriteToClipboard() const;

    QString HelpFile;
    QCheckBox *DontShowAgainBox = nullptr;
    QLabel *MessageLabel = nullptr;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void CustomKeyDown(QKeyEvent *event);
    void HelpButtonClick();

    QString m_helpTopic;
    QStringList m_buttonCaptions;
    bool m_hasCancelButton = false;
    int m_cancelResult = mrCancel; // closing the window without a cancel button also cancels
};

// A new message dialog, not yet shown.
std::unique_ptr<TZqMessageForm> CreateMessageDialogEx(const QString &text, TMsgDlgType type, TZqMsgDlgButtons buttons,
                                                      TZqMsgDlgBtn defaultButton, int maxTextWidth, bool remember,
                                                      int messageId, bool checkBoxChecked, const QString &helpFile,
                                                      const QString &helpTopic);

// As CreateMessageDialogEx, with OK, else Yes, else Retry as the default button.
std::unique_ptr<TZqMessageForm> CreateMessageDialogDefault(const QString &text, TMsgDlgType type,
                                                           TZqMsgDlgButtons buttons, int maxTextWidth, bool remember,
                                                           int messageId, bool checkBoxChecked,
                                                           const QString &helpFile, const QString &helpTopic);
