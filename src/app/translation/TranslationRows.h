#pragma once

#include "functions/ZqGlobalStringIDs.h"

#include <QString>

#include <initializer_list>
#include <vector>

class QLabel;
class QObject;

// The kind of control a translation row expects. Each kind accepts these
// Qt classes (and their descendants):
//   Label, HtmlLabel       QLabel (an HTML label is a QLabel showing rich text)
//   PlainButton            QPushButton
//   ImageButton            TZqImageButton
//   PngButton              TPNGBtnEx, TZqPngButton
//   PlainOrImageButton     QPushButton, TZqImageButton
//   AnyButton              every push-button kind above, not check or radio boxes
//   CheckBox, RadioButton  QCheckBox, QRadioButton
//   TabSheet               a page widget of a QTabWidget (its tab carries the caption)
//   MenuItem               QAction
//   Wizard, WizardPage     TZqWizard, TZqWizardPage
//   Panel                  any QWidget (a container that only gates its children)
//   LabeledEdit            TLabeledEdit, or a QLineEdit named by its buddy QLabel (the label
//                          takes the caption)
//   LabeledComboBox        TZqLabeledComboBox
//   LabeledFolderSelection TZqLabeledFolderSelectionEdit, TZqLabeledFolderSelectionComboBox
//   ComboBox               QComboBox
enum class TTranslationClass {
    Label,
    HtmlLabel,
    PlainButton,
    ImageButton,
    PngButton,
    PlainOrImageButton,
    AnyButton,
    CheckBox,
    RadioButton,
    TabSheet,
    MenuItem,
    Wizard,
    WizardPage,
    Panel,
    LabeledEdit,
    LabeledComboBox,
    LabeledFolderSelection,
    ComboBox,
};

// What of the control receives the text.
enum class TTranslationTarget {
    None,     // nothing: the row only gates the rows of its children
    Caption,  // caption, label or (for an HTML label) the whole HTML text
    Title,    // a wizard page's title
    SubTitle, // a wizard page's subtitle
    TextHint, // a combo box's text shown while nothing is chosen
    Clear,    // the text is emptied (a value filled in later)
};

// What fills the %s of a formatted text, or stands before it.
enum class TTranslationArgument {
    None,
    TargetAppName,     // "%s data only"
    FileExtensions,    // the backup and the parameter file extension
    ProductNamePrefix, // the product's name and a blank before the text
};

struct TTranslationRow
{
    const char *Component = nullptr;
    TTranslationClass Class = TTranslationClass::Label;
    TTranslationTarget Target = TTranslationTarget::Caption;
    int TextId = 0;
    TGlobalStringDecorations Decorations = {};
    TTranslationArgument Argument = TTranslationArgument::None;
    // The row of the control that holds this one: looked up first, and only
    // when it was found is this row looked up.
    const char *Parent = nullptr;
    // The control is moved to this left position; negative: it stays.
    int Left = -1;
};

using TTranslationRows = std::vector<TTranslationRow>;

// The values the formatted texts take.
struct TTranslationContext
{
    QString TargetAppName;
    QString ProductName;
    QString BackupFileExtension;
    QString ParameterFileExtension;
};

namespace translation {

TTranslationRow Text(const char *component, TTranslationClass kind, int textId, TGlobalStringDecorations decorations = {});
TTranslationRow Formatted(const char *component, TTranslationClass kind, int textId, TTranslationArgument argument);
TTranslationRow Title(const char *page, int textId);
TTranslationRow SubTitle(const char *page, int textId);
// A label emptied for a value filled in later, and moved to `left`.
TTranslationRow Cleared(const char *label, int left);
TTranslationRow Gate(const char *component, TTranslationClass kind);
// The same rows, each looked up only when `parent` was found.
TTranslationRows Within(const char *parent, std::initializer_list<TTranslationRow> rows);
void Append(TTranslationRows &rows, const TTranslationRows &more);

} // namespace translation

// The first object among `form`'s descendants whose name equals `name`
// without regard to case; null when there is none.
QObject *FindComponent(const QObject &form, const QString &name);

// The label that names a plain line edit: the one whose buddy it is.
QLabel *BuddyLabelOf(const QObject &component);

// Whether `component` has the row's class (or a descendant of it).
bool IsOfTranslationClass(const QObject &component, TTranslationClass kind);

// The text a row puts on its control.
QString TranslationText(const TTranslationRow &row, const TTranslationContext &context);

// Applies the rows to the controls of `form` in their order. A row whose
// control is missing or of another class is left out, and so are the rows
// within it.
void ApplyTranslationRows(QObject &form, const TTranslationRows &rows, const TTranslationContext &context);
