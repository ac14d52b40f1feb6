#pragma once

#include "backup/outlook/OLDatafile.h"

#include <QStringList>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// The Outlook data files of a profile or a backup: name, comment and folder,
// each with a check box (unless switched off). An item carries the files of
// its data file.
class TOLDatafilesListViewFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TOLDatafilesListViewFrame(QWidget *parent = nullptr);

    // The default data file comes first, the others in their order.
    void ShowDataFiles(const TOLDataFileArray &dataFiles, bool ticked);
    void CheckAll();
    void UncheckAll();
    // Ticks the items that own a file of the text (one file per line, letter
    // case aside); the result holds the lines that no item owns.
    QStringList CheckByFileList(const QString &fileList);
    // The files of all ticked items, one after another.
    QStringList CheckedFileLists() const;
    bool AnyChecked() const;
    void ClearItems();
    void SetShowDirectoryColumn(bool show);
    bool ShowDirectoryColumn() const { return m_showDirectoryColumn; }
    void SetCheckboxes(bool show);
    bool Checkboxes() const { return m_checkboxes; }

    QTreeWidget *DataFilesLV;

private:
    static QStringList FilesOf(const QTreeWidgetItem *item);
    void SetChecked(QTreeWidgetItem *item, bool checked) const;
    bool IsChecked(const QTreeWidgetItem *item) const;
    void SetAllChecked(bool checked);
    void ApplyHint(QTreeWidgetItem *item) const;

    bool m_checkboxes = true;
    bool m_showDirectoryColumn = false;
};
