/*
 * Shows a folder in a read-only edit and keeps a folder button just right of it in the same
 * parent. A click on the button, or a call to ChooseFolder, opens the folder browser with the
 * edit's settings. A chosen folder goes through SetDirectory, which adds the delimiter and
 * displays the path.
 */
#include "app/controls/ZqFolderSelectionEdit.h"

#include "app/controls/BoundSibling.h"
#include "app/controls/FolderButton.h"
#include "platform/Paths.h"

TZqFolderSelectionEdit::TZqFolderSelectionEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_button(new TFolderButton(parent))
{
    setReadOnly(true);
    connect(m_button, &QToolButton::clicked, this, &TZqFolderSelectionEdit::ChooseFolder);
    // The button's object name follows the edit's; for example, an edit named Target gets a button
    // named TargetFolderButton.
    connect(this, &QObject::objectNameChanged, m_button,
            [this](const QString &name) { m_button->setObjectName(name + QStringLiteral("FolderButton")); });
    m_buttonBinding = std::make_unique<TBoundSibling>(this, m_button, [this] { PlaceButton(); });
}

TZqFolderSelectionEdit::~TZqFolderSelectionEdit() = default;

void TZqFolderSelectionEdit::SetButtonSpacing(quint8 spacing)
{
    m_buttonSpacing = spacing;
    PlaceButton();
}

void TZqFolderSelectionEdit::SetDirectory(const QString &folder)
{
    m_directory = FolderWithDelimiter(folder);
    setText(platform::ShownPath(m_directory));
}

TFolderButton *TZqFolderSelectionEdit::FolderButton() const
{
    return m_button;
}

void TZqFolderSelectionEdit::ChooseFolder()
{
    // Only a result from the browser replaces the folder; when it yields nothing, the current
    // folder stays.
    if (const auto chosen = ::ChooseFolder({m_directory, m_defaultDir, m_dirMode, m_dlgCaption, m_options}))
        SetDirectory(*chosen);
}

void TZqFolderSelectionEdit::PlaceButton()
{
    // The QPointer reads as null once the button is gone, and then there is nothing to place.
    if (!m_button)
        return;
    const QRect bounds = geometry();
    // For an edit at (10, 20), 200 by 21, with spacing 4, the button goes to x 214 and y 20 and is
    // 23 wide and 21 high.
    m_button->setGeometry(bounds.left() + bounds.width() + m_buttonSpacing, bounds.top(), bounds.height() + 2,
                          bounds.height());
}
