#pragma once

#include "app/controls/ReadingOrderDialog.h"
#include "app/dialogs/DialogParts.h"

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The report window: a read-only, fixed-pitch text of 75 columns, with OK
// and Save buttons. It shows longer lines wrapped (WrapReportText) and saves
// them whole.
class TReportForm : public TReadingOrderDialog
{
    Q_OBJECT

public:
    explicit TReportForm(QWidget *owner);

    QPlainTextEdit *ReportMemo;
    QPushButton *okButton;
    QPushButton *saveButton;

    // Appends the line to the report and shows it wrapped.
    void AddLine(const QString &line);
    // The report's lines as added, each whole.
    const QStringList &Lines() const { return m_lines; }

    // Lets the user choose a file name and writes the report's lines there as
    // text with ".txt" appended; the window stays open.
    void saveButtonClick();

private:
    QStringList m_lines;
};

// The lines of a text as the report shows them: split at its line breaks,
// each line longer than 75 characters cut after a blank or a path separator
// into pieces of at most 76 characters (75 and the blank it ends with); a run
// with neither is cut at 75, never right after a drive letter's colon.
QStringList WrapReportText(const QString &text);

// Shows a long text (an error or skipped-files report) and lets the user save
// it. Fill it with AddLine and AddWrappedText, then Execute.
class TReportDlg
{
public:
    explicit TReportDlg(QWidget *owner = nullptr);
    ~TReportDlg();
    TReportDlg(const TReportDlg &) = delete;
    TReportDlg &operator=(const TReportDlg &) = delete;

    // Appends the text as one line, kept whole (the window shows it wrapped).
    void AddLine(const QString &text);
    // Appends each text as one line, unchanged (a list of files, say).
    void AddLines(const QStringList &lines);
    // Appends the text line by line, wrapping long lines (WrapReportText).
    void AddWrappedText(const QString &text);
    // Sets the window caption and shows the window modally until OK.
    void Execute(const QString &caption);

    QStringList Lines() const;
    TReportForm &Form() const { return *m_form; }

private:
    TOwnedForm<TReportForm> m_form;
};
