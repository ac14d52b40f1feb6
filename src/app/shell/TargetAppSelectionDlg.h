#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "app/dialogs/DialogParts.h"

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class TZqLabeledFolderSelectionEdit;

// The form that asks for the installation folder of a program whose file
// was not found.
class TTargetAppSelectionDlgForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    TTargetAppSelectionDlgForm(QWidget *owner, QString programFileName);

    QLabel *InfoHeadlineLb;
    TZqLabeledFolderSelectionEdit *InstallDirEdit;
    QLabel *EXENotFoundInfoLb;
    QLabel *SupportInfoLb;
    QFrame *seperatorPanel;
    QLabel *AdditionalInfoLb;
    QPushButton *okBt;
    QPushButton *cancelBt;

    // The chosen folder followed by the program file name.
    QString ProgramPath() const;
    // Shows the additional text below the line, or cuts line and text off
    // when it is empty.
    void SetAdditionalInfo(const QString &html);
    // Tells whether the program file is in the chosen folder; OK takes only a
    // folder that holds it.
    void InstallDirChange();

private:
    QString m_programFileName;
};

// Asks where a program is installed when its program file cannot be found.
class TTargetAppSelectionDlg
{
public:
    explicit TTargetAppSelectionDlg(QWidget *owner = nullptr);

    // Shows the dialog for the application and its program file ("OUTLOOK.EXE")
    // with an additional HTML text below the line (none when empty). The
    // chosen folder with a trailing "\" followed by the program file name;
    // empty when the user cancels.
    QString Execute(const QString &applicationName, const QString &programFileName, const QString &additionalHtml);

    // What the dialog asks, as plain text in one paragraph: for a run that
    // cannot put the question to anybody.
    static QString QuestionText(const QString &applicationName, const QString &programFileName,
                                const QString &additionalHtml);

private:
    QWidget *m_owner;
};
