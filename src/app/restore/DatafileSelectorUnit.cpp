/*
 * Builds one row of the data file restore page: a name label, a combo box of the restore actions
 * offered for the file's selector type, a combo box of existing target files and a folder edit.
 * SetData and SetExistingFiles fill the row, and ShowRow then shows a TODRMRow from the model,
 * choosing which target control is visible. User choices leave the row only as signals carrying
 * combo box indices or the folder. ShowRow blocks the controls' signals while it sets them.
 */
#include "app/restore/DatafileSelectorUnit.h"

#include "app/controls/ZqFolderSelectionEdit.h"
#include "app/restore/ODRMLabel.h"
#include "functions/ZqCommonFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/Paths.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int OverwrittenFileKept = 22420;

// The rows' right edge stays clear of the scroll bar, the folder edit's
// also of its folder button.
constexpr int RightMargin = 20;
constexpr int FolderButtonRoom = 25;

QString AccessibleName(const QString &caption, const QString &dataFileName)
{
    return caption + QStringLiteral(": ") + dataFileName;
}

// Where the restore keeps the data file it overwrites.
QString KeptCopyText(const TOLDataFile &overwritten)
{
    // Each path gives its own copy, so paths A and B are joined as A.bak", "B.bak; without paths,
    // only the system path is named.
    QStringList copies;
    for (const QString &path : overwritten.Paths)
        copies << platform::ShownPath(path) + QStringLiteral(".bak");
    if (copies.isEmpty())
        copies << platform::ShownPath(overwritten.SystemPath) + QStringLiteral(".bak");
    return GlobalStringFmt(OverwrittenFileKept, {copies.join(QStringLiteral("\", \""))});
}

} // namespace

TODRMComboBox::TODRMComboBox(QWidget *parent) : QComboBox(parent)
{
    // Strong focus keeps the wheel from focusing the box, which the wheelEvent check relies on.
    setFocusPolicy(Qt::StrongFocus);
}

void TODRMComboBox::wheelEvent(QWheelEvent *event)
{
    // An unfocused box ignores the wheel, so the event goes on to its parent and a scrolling page
    // scrolls past the rows.
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

int TDatafileSelector::ActionWidth(const TODRMTexts &texts)
{
    // A throwaway box holding all five action texts measures the widest one, so every row's action
    // column has the same width whatever its file offers.
    QComboBox probe;
    probe.addItems({texts.NoRestore, texts.Unzip, texts.Insert, texts.InsertAsDefault, texts.ReplaceExisting});
    return std::max(MinActionWidth, probe.sizeHint().width());
}

TDatafileSelector::TDatafileSelector(QWidget *parent, const TODRMTexts &texts, bool shaded)
    : QFrame(parent), m_texts(texts), m_nameLabel(new TODRMLabel(this, texts)),
      m_restoreActionCB(new TODRMComboBox(this)), m_datafileCB(new TODRMComboBox(this)),
      m_pathBox(new QWidget(this)), m_pathEdit(new TZqFolderSelectionEdit(m_pathBox))
{
    setFixedHeight(RowHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, shaded ? QColor(0xf3, 0xf8, 0xff) : QColor(Qt::white));
    setPalette(palette);

    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    m_nameLabel->setFixedWidth(NameWidth);
    m_restoreActionCB->setObjectName(QStringLiteral("RestoreActionCB"));
    m_restoreActionCB->setFixedWidth(ActionWidth(texts));
    m_datafileCB->setObjectName(QStringLiteral("DatafileCB"));
    // Until SetExistingFiles runs, the box holds only this placeholder.
    m_datafileCB->addItem(texts.NoTargetFile);
    m_pathEdit->setObjectName(QStringLiteral("PathEdit"));
    m_pathEdit->SetDefaultDir(TDefaultDir::ddPersonal);
    m_pathEdit->SetDlgCaption(texts.TargetCaption);
    auto *pathLayout = new QHBoxLayout(m_pathBox);
    pathLayout->setContentsMargins(0, 0, FolderButtonRoom, 0);
    pathLayout->addWidget(m_pathEdit, 0, Qt::AlignVCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(NameLeft, 0, RightMargin, 0);
    layout->setSpacing(ColumnGap);
    layout->addWidget(m_nameLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_restoreActionCB, 0, Qt::AlignVCenter);
    layout->addWidget(m_datafileCB, 1, Qt::AlignVCenter);
    layout->addWidget(m_pathBox, 1);
    // Takes the room of the target column while it shows nothing.
    layout->addStretch(0);

    connect(m_restoreActionCB, &QComboBox::activated, this, &TDatafileSelector::OnRestoreActionChanged);
    connect(m_datafileCB, &QComboBox::activated, this, &TDatafileSelector::OnTargetFileChange);
    // The edit shows the folder as every page shows a place; the row keeps it as chosen.
    connect(m_pathEdit, &QLineEdit::textChanged, this, [this](const QString &shown) {
        m_pathEdit->setToolTip(shown);
        // Emits the edit's Directory(), not the shown text; ShowRow's SetDirectory is blocked and
        // does not reach here.
        emit OnTargetFolderEdited(m_pathEdit->Directory());
    });
}

void TDatafileSelector::SetData(const TOLDataFile &dataFile)
{
    m_selectorType = SelectorTypeOf(dataFile);
    m_nameLabel->SetName(dataFile.DisplayName);
    m_nameLabel->SetPath(dataFile.SystemPath);
    m_nameLabel->SetSizeText(FormatFileSize(dataFile.Size));
    m_nameLabel->SetComment(dataFile.Comment);

    const QSignalBlocker blocker(m_restoreActionCB);
    m_restoreActionCB->clear();
    for (const TOLDatafileRestoreAction action : OfferedActions(m_selectorType)) {
        // The combo box index matches the position in OfferedActions; an action other than the
        // first four gets the replace text.
        const QString *text = action == raNoRestore       ? &m_texts.NoRestore
                              : action == raUnzip         ? &m_texts.Unzip
                              : action == raInsert        ? &m_texts.Insert
                              : action == raInsertAsDefault ? &m_texts.InsertAsDefault
                                                          : &m_texts.ReplaceExisting;
        m_restoreActionCB->addItem(*text);
    }
    m_restoreActionCB->setCurrentIndex(0);
    m_restoreActionCB->setAccessibleName(AccessibleName(m_texts.ActionCaption, dataFile.DisplayName));
    m_datafileCB->setAccessibleName(AccessibleName(m_texts.TargetCaption, dataFile.DisplayName));
    m_pathEdit->setAccessibleName(AccessibleName(m_texts.TargetCaption, dataFile.DisplayName));
}

void TDatafileSelector::SetExistingFiles(const TOLDataFileArray &existingFiles)
{
    const QSignalBlocker blocker(m_datafileCB);
    m_datafileCB->clear();
    // Index 0 is the placeholder and existing file k sits at k+1, which is the index ShowRow takes
    // directly from the model's TargetFileIndex.
    m_datafileCB->addItem(existingFiles.empty() ? m_texts.NoTargetFile : m_texts.SelectTargetFile);
    for (const TOLDataFile &existing : existingFiles) {
        m_datafileCB->addItem(existing.DisplayName);
        m_datafileCB->setItemData(m_datafileCB->count() - 1, existing.SystemPath, Qt::ToolTipRole);
    }
    // With no existing files, the box is disabled and shows only NoTargetFile.
    m_datafileCB->setEnabled(!existingFiles.empty());
    m_datafileCB->setCurrentIndex(0);
}

void TDatafileSelector::ShowRow(const TODRMRow &row, const TOLDataFile *chosenTarget)
{
    const std::vector<TOLDatafileRestoreAction> offered = OfferedActions(m_selectorType);
    // An action the row does not offer shows index 0.
    const auto action = std::find(offered.begin(), offered.end(), row.RestoreAction);
    {
        const QSignalBlocker actionBlocker(m_restoreActionCB);
        m_restoreActionCB->setCurrentIndex(action == offered.end() ? 0 : int(action - offered.begin()));
        const QSignalBlocker targetBlocker(m_datafileCB);
        m_datafileCB->setCurrentIndex(row.TargetFileIndex);
    }
    m_datafileCB->setToolTip(chosenTarget ? KeptCopyText(*chosenTarget) : QString());
    // Only a different folder is set, so redrawing leaves an unchanged edit's text alone; the
    // blocker keeps SetDirectory from coming back as an edit.
    if (m_pathEdit->Directory() != row.TargetFolder) {
        const QSignalBlocker folderBlocker(m_pathEdit);
        m_pathEdit->SetDirectory(row.TargetFolder);
        m_pathEdit->setToolTip(m_pathEdit->text());
    }
    // Shows the start of a long folder.
    m_pathEdit->setCursorPosition(0);

    // NoRestore hides both target controls and the end stretch takes their room; ReplaceExisting
    // shows the file box, and the three other actions show the folder.
    const bool newFile = row.RestoreAction == raUnzip || row.RestoreAction == raInsert ||
                         row.RestoreAction == raInsertAsDefault;
    m_datafileCB->setVisible(row.RestoreAction == raReplaceExisting);
    m_pathBox->setVisible(newFile);
}
