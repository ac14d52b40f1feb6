/*
 * Builds and runs the dialog that asks how to keep backup settings: as a parameter file in a
 * chosen folder, as a named QuickBackup, or both. The form places its controls by hand from top to
 * bottom with a running y coordinate. It ties both check boxes to CheckBoxClick, so the inputs of
 * an unticked choice stay disabled. okBtClick checks only the ticked choices before it closes with
 * mrOk. TSaveParamFileDlg::Execute sets the ticks and the folder box's recent-folder storage, runs
 * the form modally, then copies out the results, which stay empty for Cancel or an unticked
 * choice.
 */
#include "app/backup/SaveParamFileDlgUnit.h"

#include "app/controls/LabeledEdit.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqDialogs.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/Paths.h"
#include "zip/ZipLib.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int CaptionText = 10505;
constexpr int CreateParamFileText = 10506;
constexpr int ParamFileInfoText = 10507;
constexpr int CreateQuickBackupText = 10508;
constexpr int QuickBackupInfoText = 10509;
constexpr int LocationText = 1089;
constexpr int FileNameText = 1090;
constexpr int NameText = 1199;
constexpr int OkText = 1151;
constexpr int CancelText = 1066;
constexpr int FolderMissing = 2006;
constexpr int NoQuickBackupName = 10510;
constexpr int NoParamFileName = 10511;

// The registry value below the caller's key that holds the folder box's recent folders, and how
// many it keeps; both are applied in Execute.
const QString RecentFolderValue = QStringLiteral("RecentParamFileFolder");
constexpr quint8 RecentFolderCount = 5;

// Fixed layout in pixels: controls under a check box start at Indent, so they span 460 - 36 - 16 =
// 408 pixels up to the right margin.
constexpr int ClientWidth = 460;
constexpr int Margin = 16;
constexpr int Indent = 36;
constexpr int EditHeight = 24;

// The accessible name is set to the caption, so assistive tools announce the same text the box
// shows.
QCheckBox *MakeCheckBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(caption);
    return box;
}

} // namespace

TSaveParamFileDlgForm::TSaveParamFileDlgForm(QWidget *owner)
    : TReadingOrderDialog(owner)
{
    setObjectName(QStringLiteral("SaveParamFileDlgForm"));
    setWindowTitle(GlobalString(CaptionText));

    const int contentWidth = ClientWidth - Indent - Margin;
    // Each labelled edit gets this much extra space above it, because its caption label stands
    // above the edit and takes no room in the running y.
    const int labelGap = fontMetrics().height() + 4; // room of a label above its edit
    int y = Margin;

    createParamFileCB = MakeCheckBox(this, "createParamFileCB", GlobalString(CreateParamFileText));
    createParamFileCB->setGeometry(Margin, y, ClientWidth - 2 * Margin, createParamFileCB->sizeHint().height());
    y = createParamFileCB->geometry().bottom() + 4;
    paramFileInfoLb = new QLabel(GlobalString(ParamFileInfoText), this);
    paramFileInfoLb->setObjectName(QStringLiteral("paramFileInfoLb"));
    PlaceWrappedLabel(*paramFileInfoLb, Indent, y, contentWidth);
    // The next edit starts below the wrapped info text, plus 8 pixels and the room of its caption
    // label.
    y = paramFileInfoLb->geometry().bottom() + 8 + labelGap;

    paramFileDirEdit = new TZqLabeledFolderSelectionComboBox(this);
    paramFileDirEdit->setObjectName(QStringLiteral("paramFileDirEdit"));
    paramFileDirEdit->SetButtonSpacing(2);
    paramFileDirEdit->SetCaption(GlobalString(LocationText));
    // The folder box is 408 - 24 - 4 = 380 pixels wide; the rest of the content width stays free
    // to its right.
    paramFileDirEdit->setGeometry(Indent, y, contentWidth - EditHeight - 4, EditHeight);
    y += EditHeight + 8 + labelGap;

    paramFileNameEdit = new TLabeledEdit(this);
    paramFileNameEdit->setObjectName(QStringLiteral("paramFileNameEdit"));
    paramFileNameEdit->setGeometry(Indent, y, contentWidth, EditHeight);
    paramFileNameEdit->SetCaption(GlobalString(FileNameText));
    y += EditHeight + 18;

    createQuickBackupCB = MakeCheckBox(this, "createQuickBackupCB", GlobalString(CreateQuickBackupText));
    createQuickBackupCB->setGeometry(Margin, y, ClientWidth - 2 * Margin, createQuickBackupCB->sizeHint().height());
    y = createQuickBackupCB->geometry().bottom() + 4;
    quickBackupInfoLb = new QLabel(GlobalString(QuickBackupInfoText), this);
    quickBackupInfoLb->setObjectName(QStringLiteral("quickBackupInfoLb"));
    PlaceWrappedLabel(*quickBackupInfoLb, Indent, y, contentWidth);
    y = quickBackupInfoLb->geometry().bottom() + 8 + labelGap;

    quickBackupNameEdit = new TLabeledEdit(this);
    quickBackupNameEdit->setObjectName(QStringLiteral("quickBackupNameEdit"));
    quickBackupNameEdit->setGeometry(Indent, y, contentWidth, EditHeight);
    quickBackupNameEdit->SetCaption(GlobalString(NameText));
    y += EditHeight + 20;

    okBt = new QPushButton(GlobalString(OkText), this);
    okBt->setObjectName(QStringLiteral("okBt"));
    okBt->setAccessibleName(GlobalString(OkText));
    // OK is a plain button rather than a modal one: it closes the dialog only through okBtClick,
    // after validation, also when Enter triggers it as the default.
    okBt->setDefault(true);
    cancelBt = MakeModalButton(*this, this, "cancelBt", GlobalString(CancelText), mrCancel);
    const QSize button(88, 28);
    // The buttons are right-aligned: Cancel ends at 460 - 16 = 444, so it starts at 356, and OK
    // sits 8 pixels to its left at 260.
    cancelBt->setGeometry(ClientWidth - Margin - button.width(), y, button.width(), button.height());
    okBt->setGeometry(cancelBt->x() - 8 - button.width(), y, button.width(), button.height());
    // The height comes from the final y, and the fixed size keeps the hand-placed layout from
    // being resized.
    setFixedSize(ClientWidth, y + button.height() + Margin);

    connect(createParamFileCB, &QCheckBox::toggled, this, &TSaveParamFileDlgForm::CheckBoxClick);
    connect(createQuickBackupCB, &QCheckBox::toggled, this, &TSaveParamFileDlgForm::CheckBoxClick);
    connect(okBt, &QPushButton::clicked, this, &TSaveParamFileDlgForm::okBtClick);
    // Sets the enabled states for the boxes' initial, unticked state; with neither ticked, OK
    // starts disabled.
    CheckBoxClick();
}

void TSaveParamFileDlgForm::CheckBoxClick()
{
    const bool paramFile = createParamFileCB->isChecked();
    const bool quickBackup = createQuickBackupCB->isChecked();
    paramFileDirEdit->setEnabled(paramFile);
    paramFileNameEdit->setEnabled(paramFile);
    quickBackupNameEdit->setEnabled(quickBackup);
    // OK needs at least one ticked choice.
    okBt->setEnabled(paramFile || quickBackup);
}

void TSaveParamFileDlgForm::okBtClick()
{
    if (createParamFileCB->isChecked()) {
        const QString folder = paramFileDirEdit->Directory();
        // An empty folder and a folder that does not exist both get the same error with the shown
        // path, and the dialog stays open.
        if (folder.isEmpty() || !zip::DirectoryExists(folder)) {
            ShowErrorMessageFmt(FolderMissing, FormatArgs{platform::ShownPath(folder)});
            return;
        }
        const QString name = paramFileNameEdit->text().trimmed();
        if (name.isEmpty()) {
            ShowErrorMessage(NoParamFileName);
            return;
        }
        // An invalid name keeps the dialog open; this method shows no message of its own for it.
        if (!IsValidFileName(name))
            return;
    }
    // The parameter-file checks run first, so their errors come before this one. The QuickBackup
    // name is checked only for being blank after trimming.
    if (createQuickBackupCB->isChecked() && quickBackupNameEdit->text().trimmed().isEmpty()) {
        ShowErrorMessage(NoQuickBackupName);
        return;
    }
    done(mrOk);
}

TSaveParamFileDlg::TSaveParamFileDlg(QWidget *owner)
    : m_form(DialogOwner(owner))
{
}

TSaveParamFileDlg::~TSaveParamFileDlg() = default;

bool TSaveParamFileDlg::Execute(bool quickBackupMode, const QString &registryKey)
{
    TSaveParamFileDlgForm &form = *m_form;
    // Execute sets both ticks itself, so each run starts with just one choice ticked. toggled
    // fires only on a change, so CheckBoxClick is called directly to refresh the enabled states
    // even when no tick changed.
    form.createQuickBackupCB->setChecked(quickBackupMode);
    form.createParamFileCB->setChecked(!quickBackupMode);
    form.CheckBoxClick();
    form.paramFileDirEdit->SetSaveRecentRegKey(registryKey);
    form.paramFileDirEdit->SetSaveRecentRegValue(RecentFolderValue);
    form.paramFileDirEdit->SetSaveRecentCount(RecentFolderCount);

    const bool confirmed = form.exec() == mrOk;
    // Each result needs both OK and its box still ticked at close, so Cancel leaves both flags
    // false and both names empty.
    m_createParamFile = confirmed && form.createParamFileCB->isChecked();
    m_createQuickBackup = confirmed && form.createQuickBackupCB->isChecked();
    // The folder text and the trimmed name are joined as they stand.
    m_paramFileName =
        m_createParamFile ? form.paramFileDirEdit->Directory() + form.paramFileNameEdit->text().trimmed() : QString();
    m_quickBackupName = m_createQuickBackup ? form.quickBackupNameEdit->text().trimmed() : QString();
    return confirmed;
}
