/*
 * A non-editable combo box of recent folders, with a browse button placed to its right in its
 * parent. Every choice, from the list or from the folder dialog, goes through SetDirectory.
 * SetDirectory moves the folder to the front, trims the list to the kept count, writes it to the
 * registry when configured, rebuilds the items and emits Change. The setters for the count, key
 * and value each reload from the registry, so the stored list is used only once all three are set.
 */
#include "app/controls/ZqFolderSelectionComboBox.h"

#include "app/controls/BoundSibling.h"
#include "app/controls/FolderButton.h"
#include "platform/Paths.h"
#include "app/controls/RecentFolderList.h"
#include "functions/ZqRegistryFunctions.h"

#include <QSignalBlocker>

TZqFolderSelectionComboBox::TZqFolderSelectionComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_button(new TFolderButton(parent))
{
    setEditable(false);
    // Connected first, so the folder is set before any other handler of the choice runs.
    // A listed folder carries its kept form; one typed into an editable box is taken as typed.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QVariant kept = itemData(index);
        SetDirectory(kept.isValid() ? kept.toString() : itemText(index));
    });
    connect(m_button, &QToolButton::clicked, this, &TZqFolderSelectionComboBox::ChooseFolder);
    connect(this, &QObject::objectNameChanged, m_button,
            [this](const QString &name) { m_button->setObjectName(name + QStringLiteral("FolderButton")); });
    m_buttonBinding = std::make_unique<TBoundSibling>(this, m_button, [this] { PlaceButton(); });
    // Runs here, and again each time one of the three recent-list setters is called.
    LoadRecentFolders();
}

TZqFolderSelectionComboBox::~TZqFolderSelectionComboBox() = default;

void TZqFolderSelectionComboBox::SetButtonSpacing(quint8 spacing)
{
    m_buttonSpacing = spacing;
    PlaceButton();
}

void TZqFolderSelectionComboBox::SetSaveRecentCount(quint8 count)
{
    m_saveRecentCount = count;
    LoadRecentFolders();
}

void TZqFolderSelectionComboBox::SetSaveRecentRegKey(const QString &key)
{
    m_saveRecentRegKey = key;
    LoadRecentFolders();
}

void TZqFolderSelectionComboBox::SetSaveRecentRegValue(const QString &name)
{
    m_saveRecentRegValue = name;
    LoadRecentFolders();
}

bool TZqFolderSelectionComboBox::KeepsRecentFolders() const
{
    // All three settings must be present; until then nothing is read from or written to the
    // registry.
    return m_saveRecentCount > 0 && !m_saveRecentRegKey.isEmpty() && !m_saveRecentRegValue.isEmpty();
}

void TZqFolderSelectionComboBox::LoadRecentFolders()
{
    // Cleared first, so a list read under an earlier key is never mixed into the new one.
    m_recentFolders.clear();
    if (KeepsRecentFolders())
        m_recentFolders = RecentFolderList::Decode(
            RegReadString(HKEY_CURRENT_USER, m_saveRecentRegKey, m_saveRecentRegValue, QString()), m_saveRecentCount);
    if (m_recentFolders.isEmpty())
        ShowFolders(); // nothing recorded (yet): the box still shows the folder it hands on
    else
        SetDirectory(m_recentFolders.first());
}

void TZqFolderSelectionComboBox::SetDirectory(const QString &folder)
{
    const QString directory = FolderWithDelimiter(folder);
    // An empty folder leaves the list's order alone, but still becomes the current directory, and
    // ShowFolders then selects no item.
    if (!directory.isEmpty()) {
        m_recentFolders.removeAll(directory);
        m_recentFolders.prepend(directory);
    }
    // Trimmed even when nothing is stored. With a count of 0 the list is emptied, and ShowFolders
    // falls back to showing the current folder alone.
    m_recentFolders = m_recentFolders.mid(0, m_saveRecentCount);
    if (KeepsRecentFolders() && !directory.isEmpty())
        RegWriteString(HKEY_CURRENT_USER, m_saveRecentRegKey, m_saveRecentRegValue,
                       RecentFolderList::Encode(m_recentFolders));
    m_directory = directory;
    ShowFolders();
    emit Change();
}

void TZqFolderSelectionComboBox::ShowFolders()
{
    // A box that keeps no recent folders still shows the current one.
    const QStringList items = m_recentFolders.isEmpty() && !m_directory.isEmpty() ? QStringList{m_directory}
                                                                                  : m_recentFolders;
    // Blocks the box's signals while it is rebuilt, so clear and setCurrentIndex emit no index
    // changes.
    const QSignalBlocker quiet(this);
    clear();
    AddItems(items);
    // indexOf gives -1 for a folder that is not listed, which leaves no item selected.
    setCurrentIndex(int(items.indexOf(m_directory)));
}

void TZqFolderSelectionComboBox::AddItems(const QStringList &folders)
{
    for (const QString &folder : folders)
        addItem(platform::ShownPath(folder), folder);
}

TFolderButton *TZqFolderSelectionComboBox::FolderButton() const
{
    return m_button;
}

void TZqFolderSelectionComboBox::ChooseFolder()
{
    // The current folder, default folder and dialog settings go to the shared dialog; an empty
    // result, as from a cancel, changes nothing.
    if (const auto chosen = ::ChooseFolder({m_directory, m_defaultDir, m_dirMode, m_dlgCaption, m_options}))
        SetDirectory(*chosen);
}

void TZqFolderSelectionComboBox::PlaceButton()
{
    if (!m_button)
        return;
    const QRect bounds = geometry();
    // The button is square, 2 pixels taller than the box and 1 pixel higher. For a box at (10, 20)
    // sized 200 × 24 with a spacing of 4, the button is 26 × 26 at (214, 19).
    const int side = bounds.height() + 2;
    m_button->setGeometry(bounds.left() + bounds.width() + m_buttonSpacing, bounds.top() - 1, side, side);
}
