/*
 * Helpers for the translation tests. TranslatedProgram starts the program on a sample machine with
 * all three forms, so every table has a form to act on. Two readers turn controls back into the
 * texts they show: CaptionOf reads the one caption a row targets, and ShownTexts gathers every
 * text on a form and its descendants. Together they let the tests compare forms before and after
 * translation and look for captions left over.
 */
#include "TranslationTestSupport.h"

#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "app/controls/ZqWizard.h"
#include "app/shell/StartApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>

TranslatedProgram::TranslatedProgram()
{
    // The start needs its own executable inside the prefix. StartApplication gets its host path
    // together with the options form and info screen, and the returned manager is kept for the
    // object's lifetime.
    machine.Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
    manager = StartApplication(
        mainForm, {machine.Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe")}, &optionsForm,
        &infoScreen);
}

TranslatedProgram::~TranslatedProgram() = default;

// Maps a table's form value to the started form; null comes back only for a value outside the
// three cases.
QObject *TranslatedProgram::Form(TTranslationManager::TForm form)
{
    switch (form) {
    case TTranslationManager::TForm::MainForm:
        return &mainForm;
    case TTranslationManager::TForm::OptionsForm:
        return &optionsForm;
    case TTranslationManager::TForm::InfoScreen:
        return &infoScreen;
    }
    return nullptr;
}

// Order matters. Wizard pages come first, because the target chooses title or subtitle. A combo
// box counts only for TextHint; otherwise it falls through. Labels and buttons give their text,
// and labelled controls their Caption. Other controls fall back to their buddy label, then to
// their tab text; anything else gives an empty string.
QString CaptionOf(const QObject &component, TTranslationTarget target)
{
    if (const auto *page = qobject_cast<const TZqWizardPage *>(&component))
        return target == TTranslationTarget::SubTitle ? page->SubTitle() : page->Title();
    if (const auto *combo = qobject_cast<const QComboBox *>(&component); combo && target == TTranslationTarget::TextHint)
        return combo->placeholderText();
    if (const auto *label = qobject_cast<const QLabel *>(&component))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(&component))
        return button->text();
    if (const auto *item = qobject_cast<const QAction *>(&component))
        return item->text();
    if (const auto *labelled = qobject_cast<const TZqLabeledComboBox *>(&component))
        return labelled->Caption();
    if (const auto *labelled = qobject_cast<const TZqLabeledFolderSelectionEdit *>(&component))
        return labelled->Caption();
    if (const auto *labelled = qobject_cast<const TZqLabeledFolderSelectionComboBox *>(&component))
        return labelled->Caption();
    if (const QLabel *buddy = BuddyLabelOf(component))
        return buddy->text();
    // A tab page's parent is the tab widget's internal stack, so the QTabWidget is the
    // grandparent.
    if (const QObject *stack = component.parent())
        if (const auto *tabs = qobject_cast<const QTabWidget *>(stack->parent()))
            return tabs->tabText(tabs->indexOf(static_cast<QWidget *>(const_cast<QObject *>(&component))));
    return {};
}

QStringList ShownTexts(const QObject &root)
{
    // The root is prepended because findChildren returns only descendants; a window contributes
    // its title in addition to its own kind's texts.
    QStringList texts;
    QList<QObject *> objects = root.findChildren<QObject *>();
    objects.prepend(const_cast<QObject *>(&root));
    for (const QObject *object : objects) {
        if (const auto *widget = qobject_cast<const QWidget *>(object); widget && widget->isWindow())
            texts << widget->windowTitle();
        // The else-if chain reads one kind per object; a QLineEdit contributes only its
        // placeholder, never its typed text.
        if (const auto *label = qobject_cast<const QLabel *>(object))
            texts << label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(object))
            texts << button->text();
        else if (const auto *item = qobject_cast<const QAction *>(object))
            texts << item->text();
        else if (const auto *tabs = qobject_cast<const QTabWidget *>(object)) {
            for (int index = 0; index < tabs->count(); ++index)
                texts << tabs->tabText(index);
        } else if (const auto *combo = qobject_cast<const QComboBox *>(object)) {
            texts << combo->placeholderText();
            for (int index = 0; index < combo->count(); ++index)
                texts << combo->itemText(index);
        } else if (const auto *edit = qobject_cast<const QLineEdit *>(object)) {
            texts << edit->placeholderText();
        } else if (const auto *page = qobject_cast<const TZqWizardPage *>(object)) {
            texts << page->Title() << page->SubTitle();
        }
    }
    // Empty texts are dropped so checks against the list never match an empty caption.
    texts.removeAll(QString());
    return texts;
}
