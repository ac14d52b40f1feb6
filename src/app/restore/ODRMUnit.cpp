/*
 * Builds the restore-mapping table widget around a TODRMModel. A fixed header shows the three
 * column captions at the same left edges as the row columns. A scroll box holds one
 * TDatafileSelectorGroup for each group the model has, and it is rebuilt whenever the texts or the
 * data change. Changes to the whole table go to the model first; ShowRows then refreshes the
 * widgets and OnChange is emitted. Group widgets forward their own OnChange.
 */
#include "app/restore/ODRMUnit.h"

#include "app/controls/BgImgPanelUnit.h"
#include "app/controls/SkinPictures.h"
#include "app/restore/DatafileSelectorGroupUnit.h"
#include "app/restore/DatafileSelectorUnit.h"
#include "functions/ZqMessageFunctions.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int HeaderHeight = 30;
constexpr int GroupSpacing = 15;
// Pixels scrolled per single step of the vertical scroll bar.
constexpr int WheelStep = 10;

QPalette WithWindowColour(QPalette palette, QColor colour)
{
    palette.setColor(QPalette::Window, colour);
    return palette;
}

} // namespace

TODRM::TODRM(QWidget *parent) : QFrame(parent), m_texts(LoadODRMTexts()), m_scrollBox(new QScrollArea(this))
{
    resize(600, 250);
    setAutoFillBackground(true);
    setPalette(WithWindowColour(palette(), QColor(0xaa, 0xa5, 0xa5)));

    auto *header = new TBgImgPanel(this);
    header->setObjectName(QStringLiteral("ODRMHeader"));
    header->SetBackgroundImg(LoadSkinPicture(QLatin1String(SkinNames::ODRMTableHeader)));
    header->setFixedHeight(HeaderHeight);
    const std::array<const char *, 3> names = {"DatafileCapLb", "ActionCapLb", "TargetCapLb"};
    for (std::size_t i = 0; i < m_captions.size(); ++i) {
        m_captions[i] = new QLabel(header);
        m_captions[i]->setObjectName(QLatin1String(names[i]));
        m_captions[i]->setTextFormat(Qt::PlainText);
        QFont bold = m_captions[i]->font();
        bold.setBold(true);
        m_captions[i]->setFont(bold);
    }

    m_scrollBox->setObjectName(QStringLiteral("ODRMScrollBox"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // Tab goes through the rows' controls; the box itself is no stop.
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    m_scrollBox->setWidgetResizable(true);
    // The rows use fixed column positions, so only vertical scrolling is offered.
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBox->verticalScrollBar()->setSingleStep(WheelStep);
    m_scrollBox->viewport()->setAutoFillBackground(true);
    m_scrollBox->viewport()->setPalette(WithWindowColour(m_scrollBox->viewport()->palette(), Qt::white));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_scrollBox, 1);
    // Places the captions and builds the groups. Before SetData the model has no groups, so the
    // box starts empty.
    SetTexts(m_texts);

    // However the focus comes into a row (Tab from the buttons below, a
    // click, the program), the row scrolls into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Only widgets inside the current content widget count, so focus moving elsewhere in the
        // application is ignored.
        if (now && m_scrollBox->widget() && m_scrollBox->widget()->isAncestorOf(now))
            m_scrollBox->ensureWidgetVisible(now);
    });
}

void TODRM::SetTexts(const TODRMTexts &texts)
{
    m_texts = texts;
    const std::array<QString, 3> captions = {texts.DataFilesCaption, texts.ActionCaption, texts.TargetCaption};
    const std::array<int, 3> lefts = {TDatafileSelector::NameLeft, TDatafileSelector::ActionLeft,
                                      TDatafileSelector::TargetLeft(texts)};
    for (std::size_t i = 0; i < m_captions.size(); ++i) {
        m_captions[i]->setText(captions[i]);
        m_captions[i]->adjustSize();
        // Each caption spans the header's full height at its text's natural width.
        m_captions[i]->setGeometry(lefts[i], 0, m_captions[i]->width(), HeaderHeight);
    }
    BuildGroups();
}

void TODRM::SetData(const TOLDataFileArray &backupFiles, const TOLDataFileArray &existingFiles,
                    const QString &targetFolder)
{
    // The model is filled before the widgets are rebuilt, because BuildGroups reads the model's
    // groups.
    m_model.SetData(backupFiles, existingFiles, targetFolder);
    BuildGroups();
    emit OnChange();
}

void TODRM::SetFolderPolicy(TRestoreFolderPolicy policy)
{
    // Groups receive the policy when they are built, so this takes effect from the next SetData
    // on.
    m_model.SetFolderPolicy(std::move(policy));
}

// The groups stand one below the other in the scroll box, .pst first.
void TODRM::BuildGroups()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ODRMGroups"));
    content->setAutoFillBackground(true);
    content->setPalette(WithWindowColour(content->palette(), Qt::white));
    m_groupLayout = new QVBoxLayout(content);
    m_groupLayout->setContentsMargins(0, 0, 0, 0);
    m_groupLayout->setSpacing(GroupSpacing);
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        // Slots for kinds the model lacks stay null, which Group reports as no group.
        m_groups[i] = nullptr;
        if (TODRMGroupModel *model = m_model.Group(int(i) + 1)) {
            m_groups[i] = new TDatafileSelectorGroup(content, m_texts, *model);
            connect(m_groups[i], &TDatafileSelectorGroup::OnChange, this, &TODRM::OnChange);
            m_groupLayout->addWidget(m_groups[i]);
        }
    }
    m_groupLayout->addStretch(1);
    // The old groups go with the old content widget.
    m_scrollBox->setWidget(content);
    // New content starts scrolled to the top.
    m_scrollBox->verticalScrollBar()->setValue(0);
}

void TODRM::ShowRows()
{
    for (TDatafileSelectorGroup *group : m_groups)
        if (group)
            group->ShowRows();
}

void TODRM::SetAllActions(TOLDatafileRestoreAction action)
{
    m_model.SetAllActions(action);
    // The model changes rows in place, so the existing widgets are only refreshed, not rebuilt.
    ShowRows();
    emit OnChange();
}

void TODRM::ProposeOriginal()
{
    m_model.ProposeOriginal();
    ShowRows();
    emit OnChange();
}

bool TODRM::CheckSelection(bool showMessage)
{
    const TODRMCheck check = m_model.CheckSelection(m_texts.IncompleteSelectionMessage);
    if (!check.Passed() && showMessage)
        ShowErrorMessageFmt(check.MessageId, check.Arguments);
    // The check runs the same either way; showMessage only decides whether the error message is
    // shown.
    return check.Passed();
}

TDatafileSelectorGroup *TODRM::Group(int kind) const
{
    return kind >= 1 && kind <= int(m_groups.size()) ? m_groups[std::size_t(kind - 1)] : nullptr;
}
