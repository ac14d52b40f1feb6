/*
 * Shows data files in a tree widget used as a flat table. Each top-level item always carries name,
 * comment and folder texts, and stores its data file's paths in column 0 under Qt::UserRole. Every
 * tick goes through SetChecked and IsChecked, which do nothing and report false while check boxes
 * are switched off. So CheckAll, CheckByFileList, CheckedFileLists and AnyChecked all depend on
 * m_checkboxes. The folder column is shown only after SetShowDirectoryColumn(true), which also
 * sets its hints.
 */
#include "app/backup/OLDatafilesListViewFrameUnit.h"

#include "app/controls/ItemTableWidget.h"
#include "functions/ZqGlobalStringIDs.h"

#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Global string IDs of the column headers.
constexpr int FileNameText = 1090;
constexpr int CommentText = 1091;
constexpr int DirectoryText = 1133;
// The third column holds the folder (SystemPath); it is in every item even while hidden.
constexpr int PathColumn = 2;

} // namespace

TOLDatafilesListViewFrame::TOLDatafilesListViewFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLDatafilesListViewFrame"));
    DataFilesLV = new TItemTableWidget(this);
    DataFilesLV->setObjectName(QStringLiteral("DataFilesLV"));
    DataFilesLV->setRootIsDecorated(false);
    DataFilesLV->setUniformRowHeights(true);
    DataFilesLV->setAllColumnsShowFocus(true);
    // Styling the items hands their drawing to the style sheet, which then
    // needs the selected row's colours too: without them the text of the
    // selected row is drawn in the colour of its background.
    DataFilesLV->setStyleSheet(QStringLiteral("QTreeWidget::item { border-bottom: 1px solid #d0d0d0; "
                                              "border-right: 1px solid #d0d0d0; }"
                                              "QTreeWidget::item:selected { background: palette(highlight); "
                                              "color: palette(highlighted-text); }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DataFilesLV);
    // The frame starts with two columns; PreparePages switches the folder column on.
    SetShowDirectoryColumn(false);
}

QStringList TOLDatafilesListViewFrame::FilesOf(const QTreeWidgetItem *item)
{
    // Gives an empty list for an item without stored paths.
    return item->data(0, Qt::UserRole).toStringList();
}

void TOLDatafilesListViewFrame::SetChecked(QTreeWidgetItem *item, bool checked) const
{
    // With check boxes off no check state is set, so items show no box at all.
    if (m_checkboxes)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TOLDatafilesListViewFrame::IsChecked(const QTreeWidgetItem *item) const
{
    return m_checkboxes && item->checkState(0) == Qt::Checked;
}

void TOLDatafilesListViewFrame::ApplyHint(QTreeWidgetItem *item) const
{
    // Long folders do not fit the column: the hint over it tells the whole path.
    item->setToolTip(PathColumn, m_showDirectoryColumn
                                     ? QStringLiteral("%1, %2 : %3")
                                           .arg(item->text(0), GlobalString(DirectoryText), item->text(PathColumn))
                                     : QString());
}

void TOLDatafilesListViewFrame::ShowDataFiles(const TOLDataFileArray &dataFiles, bool ticked)
{
    // clear deletes the old items, so earlier ticks are lost with them.
    DataFilesLV->clear();
    for (const TOLDataFile &dataFile : dataFiles) {
        auto *item = new QTreeWidgetItem(QStringList{dataFile.DisplayName, dataFile.Comment, dataFile.SystemPath});
        item->setData(0, Qt::UserRole, dataFile.Paths);
        // The default file goes to the top; if several are default, each later one lands above the
        // earlier ones.
        if (dataFile.IsDefault)
            DataFilesLV->insertTopLevelItem(0, item);
        else
            DataFilesLV->addTopLevelItem(item);
        // The ticked argument has no effect while check boxes are off.
        SetChecked(item, ticked);
        ApplyHint(item);
    }
}

void TOLDatafilesListViewFrame::SetAllChecked(bool checked)
{
    for (int position = 0; position < DataFilesLV->topLevelItemCount(); ++position)
        SetChecked(DataFilesLV->topLevelItem(position), checked);
}

void TOLDatafilesListViewFrame::CheckAll()
{
    SetAllChecked(true);
}

void TOLDatafilesListViewFrame::UncheckAll()
{
    SetAllChecked(false);
}

QStringList TOLDatafilesListViewFrame::CheckByFileList(const QString &fileList)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    // Splits on CRLF, LF or CR, and drops only the one empty entry left by a trailing line end.
    QStringList unmatched = fileList.split(lineEnd);
    if (!unmatched.isEmpty() && unmatched.last().isEmpty())
        unmatched.removeLast();
    // Everything is unticked first, so the result reflects only this list.
    UncheckAll();
    for (int position = 0; position < DataFilesLV->topLevelItemCount(); ++position) {
        QTreeWidgetItem *item = DataFilesLV->topLevelItem(position);
        for (const QString &file : FilesOf(item)) {
            // Windows paths name the same file in any letter case.
            const auto line = std::find_if(unmatched.begin(), unmatched.end(), [&file](const QString &listed) {
                return listed.compare(file, Qt::CaseInsensitive) == 0;
            });
            if (line == unmatched.end())
                continue;
            SetChecked(item, true);
            unmatched.erase(line);
        }
    }
    return unmatched;
}

QStringList TOLDatafilesListViewFrame::CheckedFileLists() const
{
    QStringList files;
    for (int position = 0; position < DataFilesLV->topLevelItemCount(); ++position) {
        const QTreeWidgetItem *item = DataFilesLV->topLevelItem(position);
        if (IsChecked(item))
            files += FilesOf(item);
    }
    return files;
}

bool TOLDatafilesListViewFrame::AnyChecked() const
{
    for (int position = 0; position < DataFilesLV->topLevelItemCount(); ++position)
        if (IsChecked(DataFilesLV->topLevelItem(position)))
            return true;
    return false;
}

void TOLDatafilesListViewFrame::ClearItems()
{
    DataFilesLV->clear();
}

void TOLDatafilesListViewFrame::SetShowDirectoryColumn(bool show)
{
    m_showDirectoryColumn = show;
    QStringList captions{GlobalString(FileNameText), GlobalString(CommentText)};
    if (show)
        captions << GlobalString(DirectoryText);
    // Fewer columns hide the folder text without removing it from the items.
    DataFilesLV->setColumnCount(int(captions.size()));
    DataFilesLV->setHeaderLabels(captions);
    // Widths are 150, 145 and 298 with the folder column, and 325 and 145 without it.
    const QList<int> widths = show ? QList<int>{150, 145, 298} : QList<int>{325, 145};
    for (int column = 0; column < widths.size(); ++column)
        DataFilesLV->setColumnWidth(column, widths[column]);
    // Hints on existing items are refreshed for the new column setting.
    for (int position = 0; position < DataFilesLV->topLevelItemCount(); ++position)
        ApplyHint(DataFilesLV->topLevelItem(position));
}

void TOLDatafilesListViewFrame::SetCheckboxes(bool show)
{
    m_checkboxes = show;
    for (int position = 0; position < DataFilesLV->topLevelItemCount(); ++position) {
        QTreeWidgetItem *item = DataFilesLV->topLevelItem(position);
        // Switching on draws every box unticked; switching off clears the check-state role, which
        // removes the box.
        if (show)
            item->setCheckState(0, Qt::Unchecked);
        else
            item->setData(0, Qt::CheckStateRole, QVariant());
    }
}
