/*
 * Builds translation rows and applies them to a form's controls. The builder functions fill in a
 * component name, the class the component must have, a text number and what to do with the text;
 * Within and Append put rows into ordered lists. ApplyTranslationRows walks a list in order, finds
 * each component by name anywhere under the form, checks its class, records it as found and
 * applies the row: a caption, a wizard page title or subtitle, a combo box placeholder, or an
 * emptied label, optionally followed by a move. A row with a parent is skipped unless that parent
 * matched earlier in the same call, so the order of rows is part of their meaning.
 */
#include "app/translation/TranslationRows.h"

#include "app/controls/LabeledEdit.h"
#include "app/controls/PngExtraEx.h"
#include "app/controls/ReadableCaption.h"
#include "app/controls/ZqImageButton.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "app/controls/ZqPngButton.h"
#include "app/controls/ZqWizard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>

#include <algorithm>

namespace translation {

// Every other builder starts from this one and changes only the fields that set it apart.
TTranslationRow Text(const char *component, TTranslationClass kind, int textId, TGlobalStringDecorations decorations)
{
    TTranslationRow row;
    row.Component = component;
    row.Class = kind;
    row.TextId = textId;
    row.Decorations = decorations;
    return row;
}

TTranslationRow Formatted(const char *component, TTranslationClass kind, int textId, TTranslationArgument argument)
{
    TTranslationRow row = Text(component, kind, textId);
    row.Argument = argument;
    return row;
}

TTranslationRow Title(const char *page, int textId)
{
    TTranslationRow row = Text(page, TTranslationClass::WizardPage, textId);
    row.Target = TTranslationTarget::Title;
    return row;
}

TTranslationRow SubTitle(const char *page, int textId)
{
    TTranslationRow row = Text(page, TTranslationClass::WizardPage, textId);
    row.Target = TTranslationTarget::SubTitle;
    return row;
}

// The text number 0 is never loaded, because a Clear row empties the caption without calling
// TranslationText. The left position makes Apply move the label afterwards.
TTranslationRow Cleared(const char *label, int left)
{
    TTranslationRow row = Text(label, TTranslationClass::Label, 0);
    row.Target = TTranslationTarget::Clear;
    row.Left = left;
    return row;
}

// A Target of None changes nothing on the component. The row only checks that the component exists
// with the class, which records it so that rows naming it as parent can apply.
TTranslationRow Gate(const char *component, TTranslationClass kind)
{
    TTranslationRow row = Text(component, kind, 0);
    row.Target = TTranslationTarget::None;
    return row;
}

// Overwrites the parent of every row given. The parent does not narrow FindComponent's search to
// that component's children; it only makes each row depend on the parent's own row having matched.
TTranslationRows Within(const char *parent, std::initializer_list<TTranslationRow> rows)
{
    TTranslationRows within(rows);
    for (TTranslationRow &row : within)
        row.Parent = parent;
    return within;
}

void Append(TTranslationRows &rows, const TTranslationRows &more)
{
    rows.insert(rows.end(), more.begin(), more.end());
}

} // namespace translation

namespace {

// A tab page sits in the tab widget's stack, so its tab widget is its grandparent.
QTabWidget *TabWidgetOf(const QObject &page)
{
    // Returns null for a page without a parent or whose grandparent is no QTabWidget.
    const QObject *stack = page.parent();
    return stack ? qobject_cast<QTabWidget *>(stack->parent()) : nullptr;
}

bool IsPushButtonKind(const QObject &component)
{
    // Any of the four button classes counts, which is what AnyButton rows accept.
    return qobject_cast<const QPushButton *>(&component) || qobject_cast<const TZqImageButton *>(&component) ||
           qobject_cast<const TPNGBtnEx *>(&component) || qobject_cast<const TZqPngButton *>(&component);
}

void SetCaption(QObject &component, const QString &text)
{
    // The first branch whose class matches wins, so a QLabel is always handled as a label. A
    // component matching no branch keeps its caption.
    if (auto *label = qobject_cast<QLabel *>(&component))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(&component))
        SetButtonCaption(*button, text);
    else if (auto *item = qobject_cast<QAction *>(&component))
        item->setText(text);
    else if (auto *combo = qobject_cast<TZqLabeledComboBox *>(&component))
        combo->SetCaption(text);
    else if (auto *edit = qobject_cast<TZqLabeledFolderSelectionEdit *>(&component))
        edit->SetCaption(text);
    else if (auto *folderCombo = qobject_cast<TZqLabeledFolderSelectionComboBox *>(&component))
        folderCombo->SetCaption(text);
    else if (auto *labelledEdit = qobject_cast<TLabeledEdit *>(&component))
        labelledEdit->SetCaption(text);
    else if (QLabel *buddy = BuddyLabelOf(component)) {
        buddy->setText(text);
        // The edit is named after its label for accessibility tools. The cast holds because
        // BuddyLabelOf only returns a label for a QLineEdit.
        static_cast<QWidget &>(component).setAccessibleName(text);
    } else if (QTabWidget *tabs = TabWidgetOf(component))
        tabs->setTabText(tabs->indexOf(static_cast<QWidget *>(&component)), text);
}

// A value stands at `left` unless the caption beside it reaches further: then
// it starts a small gap after the caption's text, so the two never touch.
int ValueLeft(const QWidget &value, int left)
{
    // Worked example: with left 140 and a caption at x 10 whose text needs 150 pixels, the value
    // starts at 10 + 150 + 8 = 168; if the caption needs only 100, 10 + 100 + 8 = 118 is less than
    // 140 and the value stays at 140.
    constexpr int Gap = 8;
    const QWidget *parent = value.parentWidget();
    if (!parent)
        return left;
    for (const QLabel *caption : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        // A caption counts only if it is another label, starts left of `left` and overlaps the
        // value vertically. An empty caption is ignored.
        const bool besideIt = caption != &value && caption->x() < left && caption->y() < value.y() + value.height() &&
                              value.y() < caption->y() + caption->height();
        if (besideIt && !caption->text().isEmpty())
            left = std::max(left, caption->x() + caption->sizeHint().width() + Gap);
    }
    return left;
}

void Apply(QObject &component, const TTranslationRow &row, const TTranslationContext &context)
{
    // Title, SubTitle and TextHint rows are built with the WizardPage or ComboBox class, and
    // IsOfTranslationClass has checked that class before this runs, which is what the static casts
    // below depend on.
    switch (row.Target) {
    case TTranslationTarget::None:
        break;
    case TTranslationTarget::Caption:
        SetCaption(component, TranslationText(row, context));
        break;
    case TTranslationTarget::Title:
        static_cast<TZqWizardPage &>(component).SetTitle(TranslationText(row, context));
        break;
    case TTranslationTarget::SubTitle:
        static_cast<TZqWizardPage &>(component).SetSubTitle(TranslationText(row, context));
        break;
    case TTranslationTarget::TextHint:
        static_cast<QComboBox &>(component).setPlaceholderText(TranslationText(row, context));
        break;
    case TTranslationTarget::Clear:
        SetCaption(component, QString());
        break;
    }
    // Only rows with a non-negative Left are moved. Only the x position changes; y stays as
    // designed.
    if (row.Left >= 0)
        if (auto *widget = qobject_cast<QWidget *>(&component))
            widget->move(ValueLeft(*widget, row.Left), widget->y());
}

} // namespace

QLabel *BuddyLabelOf(const QObject &component)
{
    // Only a QLineEdit can have a buddy here, and only labels that are direct children of the
    // edit's parent are searched.
    const auto *edit = qobject_cast<const QLineEdit *>(&component);
    if (!edit || !edit->parentWidget())
        return nullptr;
    for (QLabel *label : edit->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == edit)
            return label;
    return nullptr;
}

QObject *FindComponent(const QObject &form, const QString &name)
{
    // Searches every descendant of the form, not just its direct children. The name compares
    // case-insensitively, and the first match in findChildren's order is returned, so a duplicate
    // name further on is never reached.
    for (QObject *candidate : form.findChildren<QObject *>())
        if (candidate->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return nullptr;
}

bool IsOfTranslationClass(const QObject &component, TTranslationClass kind)
{
    // A class that does not match leaves the component untouched, which is how a control of
    // another kind keeps its design-time caption.
    const QObject *c = &component;
    switch (kind) {
    case TTranslationClass::Label:
    case TTranslationClass::HtmlLabel:
        return qobject_cast<const QLabel *>(c);
    case TTranslationClass::PlainButton:
        return qobject_cast<const QPushButton *>(c);
    case TTranslationClass::ImageButton:
        return qobject_cast<const TZqImageButton *>(c);
    case TTranslationClass::PngButton:
        return qobject_cast<const TPNGBtnEx *>(c) || qobject_cast<const TZqPngButton *>(c);
    case TTranslationClass::PlainOrImageButton:
        return qobject_cast<const QPushButton *>(c) || qobject_cast<const TZqImageButton *>(c);
    case TTranslationClass::AnyButton:
        return IsPushButtonKind(component);
    case TTranslationClass::CheckBox:
        return qobject_cast<const QCheckBox *>(c);
    case TTranslationClass::RadioButton:
        return qobject_cast<const QRadioButton *>(c);
    case TTranslationClass::TabSheet:
        // Besides having a tab widget as its grandparent, the page must actually be one of that
        // widget's tabs.
        return c->isWidgetType() && TabWidgetOf(component) &&
               TabWidgetOf(component)->indexOf(static_cast<QWidget *>(const_cast<QObject *>(c))) >= 0;
    case TTranslationClass::MenuItem:
        return qobject_cast<const QAction *>(c);
    case TTranslationClass::Wizard:
        return qobject_cast<const TZqWizard *>(c);
    case TTranslationClass::WizardPage:
        return qobject_cast<const TZqWizardPage *>(c);
    case TTranslationClass::Panel:
        return c->isWidgetType();
    case TTranslationClass::LabeledEdit:
        // A plain QLineEdit also counts when a label names it as buddy; SetCaption then writes to
        // that label.
        return qobject_cast<const TLabeledEdit *>(c) || BuddyLabelOf(component);
    case TTranslationClass::LabeledComboBox:
        return qobject_cast<const TZqLabeledComboBox *>(c);
    case TTranslationClass::LabeledFolderSelection:
        return qobject_cast<const TZqLabeledFolderSelectionEdit *>(c) ||
               qobject_cast<const TZqLabeledFolderSelectionComboBox *>(c);
    case TTranslationClass::ComboBox:
        return qobject_cast<const QComboBox *>(c);
    }
    return false;
}

QString TranslationText(const TTranslationRow &row, const TTranslationContext &context)
{
    // Each argument kind decides which context values fill the text's placeholders, in the order
    // listed.
    switch (row.Argument) {
    case TTranslationArgument::None:
        return LoadGlobalString(row.Decorations, row.TextId, {});
    case TTranslationArgument::TargetAppName:
        return LoadGlobalString(row.Decorations, row.TextId, {context.TargetAppName});
    case TTranslationArgument::FileExtensions:
        return LoadGlobalString(row.Decorations, row.TextId,
                                {context.BackupFileExtension, context.ParameterFileExtension});
    case TTranslationArgument::ProductNamePrefix:
        // The product name is not passed as an argument; it is put in front of the loaded text
        // with a single space between them.
        return context.ProductName + QLatin1Char(' ') + LoadGlobalString(row.Decorations, row.TextId, {});
    }
    // Reached only for a value outside the enumerators, and gives an empty text.
    return {};
}

void ApplyTranslationRows(QObject &form, const TTranslationRows &rows, const TTranslationContext &context)
{
    // Lives for this one call only, so a parent recorded while applying one table does not count
    // for another.
    QSet<QString> found;
    for (const TTranslationRow &row : rows) {
        const QString name = QString::fromLatin1(row.Component);
        // Names are stored lowercased and compared lowercased, matching FindComponent's
        // case-insensitive lookup.
        if (row.Parent && !found.contains(QString::fromLatin1(row.Parent).toLower()))
            continue;
        QObject *component = FindComponent(form, name);
        if (!component || !IsOfTranslationClass(*component, row.Class))
            continue;
        // Recorded before the row is applied, so a component passes the parent check for later
        // rows even when its own row is only a Gate.
        found.insert(name.toLower());
        Apply(*component, row, context);
    }
}
