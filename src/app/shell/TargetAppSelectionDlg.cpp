/*
 * Asks the user for the folder that holds the target application's program file. Each change of
 * the folder checks whether the file is there, and OK is enabled only then. The wrapper fills in
 * the texts, has the form lay itself out and returns the chosen program path. Layout happens in
 * SetAdditionalInfo, after the texts are set, because the heights of the wrapped labels depend on
 * them. QuestionText gives the same question as plain text, for use without the dialog.
 */
#include "app/shell/TargetAppSelectionDlg.h"

#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "zip/ZipLib.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>

namespace {

constexpr int HeadlineText = 10515;
constexpr int NotFoundText = 10516;
constexpr int SupportText = 10517;
constexpr int InstallDirText = 1203;
constexpr int OkText = 1151;
constexpr int CancelText = 1066;

// The width is fixed; the height is only an upper bound, since the form shrinks to its content.
constexpr QSize ClientSize(560, 526);
constexpr int Margin = 16;

QString Headline(const QString &applicationName, const QString &programFileName)
{
    // The application name is passed twice and then the program file name, filling the headline's
    // three placeholders.
    return GlobalStringFmt(HeadlineText, FormatArgs{applicationName, applicationName, programFileName});
}

QString PlainText(const QString &html)
{
    // Strips the markup and collapses runs of whitespace into single spaces.
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

} // namespace

TTargetAppSelectionDlgForm::TTargetAppSelectionDlgForm(QWidget *owner, QString programFileName)
    : TReadingOrderDialog(owner)
    , m_programFileName(std::move(programFileName))
{
    setObjectName(QStringLiteral("TargetAppSelectionDlgForm"));
    const int width = ClientSize.width() - 2 * Margin;

    InfoHeadlineLb = MakeHtmlLabel(this, "InfoHeadlineLb");
    // SetAdditionalInfo sets the real height once the text is known.
    InfoHeadlineLb->setGeometry(Margin, Margin, width, 10);

    InstallDirEdit = new TZqLabeledFolderSelectionEdit(this);
    InstallDirEdit->setObjectName(QStringLiteral("InstallDirEdit"));
    // Read-only, so the folder cannot be typed in.
    InstallDirEdit->setReadOnly(true);
    InstallDirEdit->SetDefaultDir(TDefaultDir::ddDesktop);
    InstallDirEdit->SetDirMode(TDirMode::dmShowRecent);
    InstallDirEdit->SetButtonSpacing(2);
    InstallDirEdit->SetCaption(GlobalString(InstallDirText));

    EXENotFoundInfoLb = new QLabel(this);
    EXENotFoundInfoLb->setObjectName(QStringLiteral("EXENotFoundInfoLb"));
    QFont bold = EXENotFoundInfoLb->font();
    bold.setBold(true);
    EXENotFoundInfoLb->setFont(bold);
    QPalette red = EXENotFoundInfoLb->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    EXENotFoundInfoLb->setPalette(red);
    // Stays hidden until InstallDirChange finds a chosen folder without the program file.
    EXENotFoundInfoLb->hide();

    SupportInfoLb = MakeHtmlLabel(this, "SupportInfoLb");

    okBt = MakeModalButton(*this, this, "okBt", GlobalString(OkText), mrOk);
    okBt->setDefault(true);
    cancelBt = MakeModalButton(*this, this, "cancelBt", GlobalString(CancelText), mrCancel);

    seperatorPanel = new QFrame(this);
    seperatorPanel->setObjectName(QStringLiteral("seperatorPanel"));
    seperatorPanel->setFrameShape(QFrame::HLine);
    seperatorPanel->setFrameShadow(QFrame::Sunken);

    AdditionalInfoLb = MakeHtmlLabel(this, "AdditionalInfoLb");

    connect(InstallDirEdit, &QLineEdit::textChanged, this, &TTargetAppSelectionDlgForm::InstallDirChange);
    // Run once here so that OK starts disabled while the edit is empty.
    InstallDirChange();
}

QString TTargetAppSelectionDlgForm::ProgramPath() const
{
    // AddTrailingBackslash puts exactly one separator between the folder and the file name.
    return AddTrailingBackslash(InstallDirEdit->Directory()) + m_programFileName;
}

void TTargetAppSelectionDlgForm::InstallDirChange()
{
    // An empty folder counts as not found but shows no warning; only a chosen folder that lacks
    // the file shows the red line.
    const bool found = !InstallDirEdit->Directory().isEmpty() && zip::FileExists(ProgramPath());
    EXENotFoundInfoLb->setVisible(!InstallDirEdit->Directory().isEmpty() && !found);
    okBt->setEnabled(found);
}

void TTargetAppSelectionDlgForm::SetAdditionalInfo(const QString &html)
{
    // The parts stand one below the other as high as their texts need.
    const int width = ClientSize.width() - 2 * Margin;
    // The headline is wrapped first; the edit's caption sits above its field, hence the label
    // height plus 3 before the field.
    PlaceWrappedLabel(*InfoHeadlineLb, Margin, Margin, width);
    const int labelHeight = InstallDirEdit->EditLabel()->height();
    int y = InfoHeadlineLb->geometry().bottom() + 16 + labelHeight + 3;
    InstallDirEdit->setGeometry(Margin, y, width - 30, 24);
    y += 24 + 6;
    // The not-found label keeps its space even while hidden, so the layout does not shift when it
    // appears.
    EXENotFoundInfoLb->setGeometry(Margin, y, width, EXENotFoundInfoLb->sizeHint().height());
    y = EXENotFoundInfoLb->geometry().bottom() + 12;
    PlaceWrappedLabel(*SupportInfoLb, Margin, y, width);
    y = SupportInfoLb->geometry().bottom() + 16;
    const QSize button(88, 28);
    cancelBt->setGeometry(ClientSize.width() - Margin - button.width(), y, button.width(), button.height());
    // Both buttons are right-aligned: Cancel at 560 - 16 - 88 = 456, and OK 8 pixels to its left
    // at 360.
    okBt->setGeometry(cancelBt->x() - 8 - button.width(), y, button.width(), button.height());
    y += button.height() + 14;
    seperatorPanel->setGeometry(0, y, ClientSize.width(), 2);

    AdditionalInfoLb->setText(html);
    // The additional text is placed even when empty, so its bottom is known.
    PlaceWrappedLabel(*AdditionalInfoLb, Margin, seperatorPanel->geometry().bottom() + 10, width);
    const bool withAdditional = !html.trimmed().isEmpty();
    seperatorPanel->setVisible(withAdditional);
    AdditionalInfoLb->setVisible(withAdditional);
    // Without additional text the form ends 5 pixels above the separator; with it, 16 pixels below
    // the text. In both cases the height is capped at 526.
    const int height = withAdditional ? AdditionalInfoLb->geometry().bottom() + 1 + Margin : seperatorPanel->y() - 5;
    setFixedSize(ClientSize.width(), qMin(height, ClientSize.height()));
}

TTargetAppSelectionDlg::TTargetAppSelectionDlg(QWidget *owner)
    : m_owner(owner)
{
}

QString TTargetAppSelectionDlg::Execute(const QString &applicationName, const QString &programFileName,
                                        const QString &additionalHtml)
{
    TOwnedForm<TTargetAppSelectionDlgForm> form(DialogOwner(m_owner), programFileName);
    form->setWindowTitle(applicationName);
    form->InfoHeadlineLb->setText(Headline(applicationName, programFileName));
    form->EXENotFoundInfoLb->setText(GlobalStringFmt(NotFoundText, FormatArgs{programFileName}));
    form->SupportInfoLb->setText(GlobalStringFmt(SupportText, FormatArgs{applicationName}));
    form->SetAdditionalInfo(additionalHtml);
    // Returns an empty string on cancel or close; otherwise the path of the program file in the
    // chosen folder.
    return form->exec() == mrOk ? form->ProgramPath() : QString();
}

QString TTargetAppSelectionDlg::QuestionText(const QString &applicationName, const QString &programFileName,
                                             const QString &additionalHtml)
{
    // Joins the headline and the additional text as plain text with one space; trimming removes
    // the trailing space when the additional text is empty.
    return (PlainText(Headline(applicationName, programFileName)) + u' ' + PlainText(additionalHtml)).trimmed();
}
