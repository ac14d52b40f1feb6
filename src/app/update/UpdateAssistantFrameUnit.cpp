/*
 * Builds the update page in code, with fixed positions on a background panel, and fills its
 * captions from GlobalString. The owner must call SetUpdateAssistant before SearchForUpdate or a
 * Download click, because both assert on it. It must also call SetCurrentVersion before
 * ResetDisplay, which shows that version. A search resets the display and asks the assistant. On
 * failure it shows a message and leaves the server column greyed. On success it fills the server
 * column and enables Download only when the version comparison returns 2.
 */
#include "app/update/UpdateAssistantFrameUnit.h"

#include "app/controls/BgImgPanelUnit.h"
#include "app/update/ZqUpdateAssistant.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/Exception.h"
#include "platform/Shell.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Message and string ids for the two failed outcomes and for an up-to-date program.
constexpr int ServerNotReached = 4026;
constexpr int AnswerUnreadable = 4027;
constexpr int LatestVersionInstalled = 4028;
const QColor ServerColumnColour(0x33, 0x66, 0x99);
// Shown in every server value label while no answer is shown. The current version label also shows
// it until the first ResetDisplay.
const QString NoValue = QStringLiteral("-");

// The label is created with a parent, so Qt's parent-child tree owns it and no delete is needed
// here.
QLabel *MakeLabel(QWidget *parent, const char *name, const QRect &geometry, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

// The bold font starts from the label's own font, so only the weight changes. Only the server
// column captions get the palette colour.
QLabel *MakeCaption(QWidget *parent, const char *name, const QRect &geometry, bool serverColumn = false)
{
    QLabel *label = MakeLabel(parent, name, geometry);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    if (serverColumn) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, ServerColumnColour);
        label->setPalette(colours);
    }
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

// Controls are created before ApplyTexts, which dereferences all of them. The closing calls give
// the empty state of ResetDisplay, except for the current version, which stays "-".
TUpdateAssistantFrame::TUpdateAssistantFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("UpdateAssistantFrame"));
    resize(636, 375);

    BgImgPanel = new TBgImgPanel(this);
    BgImgPanel->setObjectName(QStringLiteral("BgImgPanel"));
    // Uses rect() after resize, so the panel covers the whole 636 by 375 frame.
    BgImgPanel->setGeometry(rect());

    HeadlineLb = MakeLabel(BgImgPanel, "HeadlineLb", {24, 16, 588, 30});
    QFont headline(QStringLiteral("Segoe UI"));
    headline.setPixelSize(16);
    headline.setBold(true);
    HeadlineLb->setFont(headline);
    InfoTextLb = MakeLabel(BgImgPanel, "InfoTextLb", {24, 50, 577, 56});
    InfoTextLb->setWordWrap(true);
    InfoTextLb->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The version in use on the left, the server's version, date and kind on the right.
    CurrentVersionCapLb = MakeCaption(BgImgPanel, "CurrentVersionCapLb", {24, 118, 124, 20});
    // Label13 to Label16 hold only the colon between a caption and its value. ApplyTexts never
    // changes them.
    Label13 = MakeLabel(BgImgPanel, "Label13", {150, 118, 8, 20}, QStringLiteral(":"));
    CurrentVersionLb = MakeLabel(BgImgPanel, "CurrentVersionLb", {162, 118, 120, 20}, NoValue);

    ServerVersionCapLb = MakeCaption(BgImgPanel, "ServerVersionCapLb", {316, 118, 124, 20}, true);
    Label14 = MakeLabel(BgImgPanel, "Label14", {442, 118, 8, 20}, QStringLiteral(":"));
    ServerVersionLb = MakeLabel(BgImgPanel, "ServerVersionLb", {454, 118, 158, 20}, NoValue);
    ServerVersionDateCapLb = MakeCaption(BgImgPanel, "ServerVersionDateCapLb", {316, 142, 124, 20}, true);
    Label15 = MakeLabel(BgImgPanel, "Label15", {442, 142, 8, 20}, QStringLiteral(":"));
    ServerVersionDateLb = MakeLabel(BgImgPanel, "ServerVersionDateLb", {454, 142, 158, 20}, NoValue);
    UpdateTypeCapLb = MakeCaption(BgImgPanel, "UpdateTypeCapLb", {316, 166, 124, 20}, true);
    Label16 = MakeLabel(BgImgPanel, "Label16", {442, 166, 8, 20}, QStringLiteral(":"));
    UpdateTypeLb = MakeLabel(BgImgPanel, "UpdateTypeLb", {454, 166, 158, 20}, NoValue);

    InfoMemoCapLb = MakeCaption(BgImgPanel, "InfoMemoCapLb", {24, 192, 300, 20});
    UpdateInfoMemo = new QPlainTextEdit(BgImgPanel);
    UpdateInfoMemo->setObjectName(QStringLiteral("UpdateInfoMemo"));
    UpdateInfoMemo->setGeometry(24, 214, 529, 120);
    UpdateInfoMemo->setReadOnly(true);
    UpdateInfoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    UpdateInfoMemo->setFont(QFont(QStringLiteral("Courier New")));

    updateSearchBt = MakeButton(BgImgPanel, "updateSearchBt", {436, 342, 85, 25});
    updateDownloadBt = MakeButton(BgImgPanel, "updateDownloadBt", {527, 342, 85, 25});
    connect(updateSearchBt, &QPushButton::clicked, this, &TUpdateAssistantFrame::updateSearchBtClick);
    connect(updateDownloadBt, &QPushButton::clicked, this, &TUpdateAssistantFrame::updateDownloadBtClick);

    ApplyTexts();
    SetServerColumnEnabled(false);
    updateDownloadBt->setEnabled(false);
}

// Sets only captions, button texts and the memo's accessible name. A search result already shown
// in the value labels or the memo survives a second call.
void TUpdateAssistantFrame::ApplyTexts()
{
    HeadlineLb->setText(GlobalString(3020));
    InfoTextLb->setText(GlobalString(3021));
    CurrentVersionCapLb->setText(GlobalString(3022));
    ServerVersionCapLb->setText(GlobalString(3023));
    ServerVersionDateCapLb->setText(GlobalString(3024));
    UpdateTypeCapLb->setText(GlobalString(3025));
    InfoMemoCapLb->setText(GlobalString(1121));
    updateSearchBt->setText(GlobalString(1169));
    updateDownloadBt->setText(GlobalString(1170));
    UpdateInfoMemo->setAccessibleName(GlobalString(1121));
}

// Greys the right-hand captions and values together with the memo. The current version and both
// buttons are not in this list.
void TUpdateAssistantFrame::SetServerColumnEnabled(bool enabled)
{
    for (QWidget *control : {static_cast<QWidget *>(ServerVersionCapLb), static_cast<QWidget *>(ServerVersionLb),
                             static_cast<QWidget *>(ServerVersionDateCapLb),
                             static_cast<QWidget *>(ServerVersionDateLb), static_cast<QWidget *>(UpdateTypeCapLb),
                             static_cast<QWidget *>(UpdateTypeLb), static_cast<QWidget *>(UpdateInfoMemo)})
        control->setEnabled(enabled);
}

// Depends on SetCurrentVersion having been called, because it reads m_currentVersion.
void TUpdateAssistantFrame::ResetDisplay()
{
    CurrentVersionLb->setText(m_currentVersion.GetText());
    SetServerColumnEnabled(false);
    for (QLabel *value : {ServerVersionLb, ServerVersionDateLb, UpdateTypeLb})
        value->setText(NoValue);
    UpdateInfoMemo->clear();
    updateSearchBt->setEnabled(true);
    updateDownloadBt->setEnabled(false);
}

bool TUpdateAssistantFrame::SearchForUpdate()
{
    ZqAssert(m_updateAssistant != nullptr, QStringLiteral("UpdateAssistant not assigned."));
    ResetDisplay();
    // The request keeps the window painting; a second search must wait for it.
    updateSearchBt->setEnabled(false);
    const quint8 result = m_updateAssistant->CheckForUpdate();
    // Search is enabled again before either error message, so after a failure the user can simply
    // retry.
    updateSearchBt->setEnabled(true);
    // Both failures return with the state set by ResetDisplay: the server column is greyed, its
    // values are "-" and Download is disabled.
    if (result == TZqUpdateAssistant::crNotReached) {
        ShowErrorMessage(ServerNotReached);
        return false;
    }
    if (result == TZqUpdateAssistant::crUnreadable) {
        ShowErrorMessage(AnswerUnreadable);
        return false;
    }

    const TZqUpdateInfo &info = m_updateAssistant->UpdateInfo;
    SetServerColumnEnabled(true);
    ServerVersionLb->setText(info.Version.GetText());
    // Only the date part is shown, in the user's locale short format, so any time read with it is
    // dropped.
    ServerVersionDateLb->setText(QLocale().toString(platform::ToQDateTime(info.Date).date(), QLocale::ShortFormat));
    UpdateTypeLb->setText(info.IsMajor ? QStringLiteral("Major") : QStringLiteral("Minor"));
    // Only a comparison result of 2 puts the server's text in the memo and enables Download. Any
    // other result shows the up-to-date message instead.
    if (CompareVersions(m_currentVersion, info.Version, 0) == 2) {
        // Shown as plain text: the server's answer is never interpreted.
        UpdateInfoMemo->setPlainText(info.InfoText);
        updateDownloadBt->setEnabled(true);
    } else {
        // The memo was cleared by ResetDisplay, so this message becomes its only line.
        UpdateInfoMemo->appendPlainText(GlobalString(LatestVersionInstalled));
    }
    return true;
}

void TUpdateAssistantFrame::updateSearchBtClick()
{
    // The result is ignored because a failure has already been reported by a message.
    SearchForUpdate();
}

void TUpdateAssistantFrame::updateDownloadBtClick()
{
    ZqAssert(m_updateAssistant != nullptr, QStringLiteral("UpdateAssistant not assigned."));
    // Opens the address set by the owner through SetDownloadURL, never an address taken from the
    // server's answer.
    ShellOpen(m_downloadURL);
}
