/*
 * Checks the translation tables that give each control of the main form, options form and info
 * screen its text from the string table. A parameterised test walks every table from
 * TKelTranslationManager::Tables() against a started program and requires each row's control to
 * exist with the row's class and a known text id. Other tests compare the forms as constructed
 * with the started forms to find captions that rows replace, and they check captions, skin
 * pictures and product texts. Small hand-built forms check the rules of ApplyTranslationRows:
 * case-insensitive lookup, class checks, gating parents, cleared and moved value labels,
 * formatting arguments and decorations.
 */
#include "app/translation/KelTranslationManager.h"
#include "TranslationTestSupport.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqImageButton.h"
#include "app/shell/StartApplication.h"
#include "functions/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using namespace translation;
using C = TTranslationClass;

// Parameterised by one whole table, so each table runs as its own test, named by TableName.
class TranslationRows : public testing::TestWithParam<TTranslationManager::TTable>
{
};

TEST_P(TranslationRows, EveryRowFindsAControlOfItsClassOnItsForm)
{
    const TTranslationManager::TTable &table = GetParam();
    TranslatedProgram program;
    QObject *form = program.Form(table.Form);
    for (const TTranslationRow &row : table.Rows) {
        const QString key = QString::fromLatin1(table.Name) + QLatin1Char('/') + QString::fromLatin1(row.Component);
        // A form that is not there yields no component, which the assertion below reports as a
        // missing control instead of dereferencing null.
        const QObject *component = form ? FindComponent(*form, QString::fromLatin1(row.Component)) : nullptr;
        const bool resolves = component && IsOfTranslationClass(*component, row.Class);
        // Rows with TextId 0 carry no text, so only nonzero ids are looked up in the program's
        // string table.
        if (row.TextId != 0)
            EXPECT_TRUE(TStringTable::Program().Contains(row.TextId)) << key.toStdString() << ": no text " << row.TextId;
        // Stops the table at its first missing control, because the class check below dereferences
        // component.
        ASSERT_NE(component, nullptr) << key.toStdString() << ": no control of this name";
        EXPECT_TRUE(resolves) << key.toStdString() << ": the control is a " << component->metaObject()->className()
                              << ", not of the row's class " << int(row.Class);
    }
}

std::string TableName(const testing::TestParamInfo<TTranslationManager::TTable> &info)
{
    return info.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Tables, TranslationRows, testing::ValuesIn(TKelTranslationManager::Tables()), TableName);

// Flags a text as German when it holds any umlaut or sharp s; German words without these
// characters pass.
bool LooksGerman(const QString &text)
{
    static const QString umlauts = QStringLiteral("äöüÄÖÜß");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return umlauts.contains(c); });
}

// A control's text has one place, its row: the forms as they are built show
// none, and after the start no German caption is left anywhere on a form.
TEST(Translation, GivesEachControlItsTextFromOnePlaceAndLeavesNoGermanCaption)
{
    // Forms only constructed, never started, so they show just what their construction sets; the
    // options form and info screen are parented to this main form.
    TBackupAppMainForm designedMainForm;
    TKelOptionsForm designedOptionsForm(&designedMainForm);
    TKelInfoScreenForm designedInfoScreen(&designedMainForm);
    const auto designed = [&](TTranslationManager::TForm form) -> QObject * {
        switch (form) {
        case TTranslationManager::TForm::MainForm:
            return &designedMainForm;
        case TTranslationManager::TForm::OptionsForm:
            return &designedOptionsForm;
        case TTranslationManager::TForm::InfoScreen:
            return &designedInfoScreen;
        }
        return nullptr;
    };
    // Placeholder captions a constructed form may carry; showing one of these before the start
    // does not count as a second source of the control's text.
    const QSet<QString> designTimeCaptions = {QStringLiteral("Programm"), QStringLiteral("Hilfe"),
                                              QStringLiteral("Extras"),   QStringLiteral("Zurück"),
                                              QStringLiteral("Seitentitel"), QStringLiteral("Subtitel")};
    TranslatedProgram program;
    QSet<QString> replaced;
    QSet<QString> translated;
    for (const TTranslationManager::TTable &table : TKelTranslationManager::Tables())
        for (const TTranslationRow &row : table.Rows) {
            const QString name = QString::fromLatin1(row.Component);
            // Each row's control is looked up twice: on the constructed form (before) and on the
            // started program's form (after); either may be null.
            QObject *before = designed(table.Form) ? FindComponent(*designed(table.Form), name) : nullptr;
            QObject *after = program.Form(table.Form) ? FindComponent(*program.Form(table.Form), name) : nullptr;
            // Every caption a row produces is collected so that a replaced caption equal to some
            // other control's translated text is not reported later.
            if (after)
                translated << CaptionOf(*after, row.Target);
            // The row is the one place of its control's text: the form as built
            // shows at most one of the German design-time captions.
            if (before && row.TextId != 0)
                EXPECT_TRUE(CaptionOf(*before, row.Target).isEmpty() ||
                            designTimeCaptions.contains(CaptionOf(*before, row.Target)))
                    << table.Name << '/' << row.Component << " is given a text on the form as well: \""
                    << CaptionOf(*before, row.Target).toStdString() << '"';
            // A caption counts as replaced only when both controls exist and the start changed it;
            // for example, a button built as Hilfe and shown as Help puts Hilfe into replaced.
            if (before && after && CaptionOf(*before, row.Target) != CaptionOf(*after, row.Target))
                replaced << CaptionOf(*before, row.Target);
        }
    // An empty caption would match every control without text, so it is dropped.
    replaced.remove(QString());
    replaced -= translated; // another control's own text, such as "Comment:" beside "Comment"

    // Every text the three started forms show, window titles included, must be neither a replaced
    // caption nor contain an umlaut.
    for (const QObject *form : {static_cast<QObject *>(&program.mainForm), static_cast<QObject *>(&program.optionsForm),
                                static_cast<QObject *>(&program.infoScreen)})
        for (const QString &text : ShownTexts(*form)) {
            EXPECT_FALSE(replaced.contains(text)) << form->objectName().toStdString() << " still shows \""
                                                  << text.toStdString() << '"';
            EXPECT_FALSE(LooksGerman(text)) << form->objectName().toStdString() << " shows \"" << text.toStdString()
                                            << '"';
        }
}

// Spot-checks menu and page buttons against the string table's English captions. It also checks
// each start button's normal and hover pictures against the skin pictures named by its
// start-picture entry.
TEST(Translation, MainFormShowsTheStringTableCaptionsAndTheProductsStartPictures)
{
    TranslatedProgram program;
    TBackupAppMainForm &form = program.mainForm;
    EXPECT_EQ(form.ProgramMenuBt->text(), QStringLiteral("Program"));
    EXPECT_EQ(form.HelpMenuBt->text(), QStringLiteral("Help"));
    EXPECT_EQ(form.ExtrasMenuBt->text(), QStringLiteral("Extras"));
    EXPECT_EQ(form.HelpMenuHelpBt->text(), QStringLiteral("Program-Help"));
    EXPECT_EQ(form.updateBackBt->text(), QStringLiteral("Back"));
    EXPECT_EQ(form.updateHelpBt->text(), QStringLiteral("Help")); // named "UpdateHelpBt" in its row
    EXPECT_EQ(form.startViewerBt->text(), QStringLiteral("File viewer"));
    for (const auto &start : TKelTranslationManager::StartButtonPictures()) {
        auto *button = qobject_cast<TZqImageButton *>(FindComponent(form, QString::fromLatin1(start.Button)));
        ASSERT_NE(button, nullptr) << start.Button;
        EXPECT_EQ(button->ImageNormal(), LoadSkinPicture(QString::fromLatin1(start.Normal))) << start.Button;
        EXPECT_EQ(button->ImageOver(), LoadSkinPicture(QString::fromLatin1(start.Over))) << start.Button;
    }
    EXPECT_EQ(program.optionsForm.windowTitle(), QStringLiteral("Options"));
}

// Product-specific rows: the version label is formatted with the product name, and the
// quick-action combo box gets a placeholder, no selection and four items in table order.
TEST(Translation, ProductTextsFollowTheGenericOnes)
{
    TranslatedProgram program;
    const auto *version = program.mainForm.findChild<QLabel *>(QStringLiteral("ViewerBackupAppVersionCap"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Serravel Version"));

    const auto *quickActions = program.mainForm.findChild<QComboBox *>(QStringLiteral("loadODRMQuickActionCB"));
    ASSERT_NE(quickActions, nullptr);
    EXPECT_EQ(quickActions->placeholderText(), QStringLiteral("Select an action"));
    // An index of -1 means no action is preselected, so the placeholder is what the box shows.
    EXPECT_EQ(quickActions->currentIndex(), -1);
    QStringList items;
    for (int index = 0; index < quickActions->count(); ++index)
        items << quickActions->itemText(index);
    EXPECT_EQ(items, QStringList({QStringLiteral("No restoration"), QStringLiteral("Insert into Outlook"),
                                  QStringLiteral("Only unpack"), QStringLiteral("Overwrite Outlook files")}));

    const auto *mailsOnly = program.mainForm.findChild<QAbstractButton *>(QStringLiteral("saveStartMailsOnlyBackupBt"));
    ASSERT_NE(mailsOnly, nullptr);
    EXPECT_EQ(mailsOnly->text(), QStringLiteral("PST files only"));
}

// StartApplication is called without an options form or info screen; rows for those forms must be
// skipped rather than fail, both during the start and when TranslateAll runs again.
TEST(Translation, WithoutOptionsFormOrInfoScreenTheirRowsAreSkipped)
{
    fixtures::SampleMachine machine;
    machine.Prefix().WithFile("drive_c/Program Files/Serravel/serravel.exe", "program");
    fixtures::ScopedRecording recording;
    TBackupAppMainForm mainForm;
    const auto app =
        StartApplication(mainForm, {machine.Prefix().HostPath("drive_c/Program Files/Serravel/serravel.exe")});
    EXPECT_EQ(mainForm.ProgramMenuBt->text(), QStringLiteral("Program"));
    app->TranslationManager()->TranslateAll();
    EXPECT_EQ(mainForm.HelpMenuBt->text(), QStringLiteral("Help"));
}

// A small form for the rules every table follows.
struct SampleForm
{
    // The widgets are created by the member initialisers in declaration order; the constructor
    // only names them, wires the buddy and hands page to the tab widget, which reparents it.
    SampleForm()
    {
        head->setObjectName(QStringLiteral("headLb"));
        picture->setObjectName(QStringLiteral("startBt"));
        panel->setObjectName(QStringLiteral("shownPanel"));
        inside->setObjectName(QStringLiteral("insideLb"));
        orphan->setObjectName(QStringLiteral("orphanLb"));
        value->setObjectName(QStringLiteral("valueLb"));
        // A start x that differs from the row's 140, so the test can see the move and that y stays
        // at 30.
        value->move(20, 30);
        version->setObjectName(QStringLiteral("versionLb"));
        only->setObjectName(QStringLiteral("onlyCB"));
        page->setObjectName(QStringLiteral("firstTS"));
        edit->setObjectName(QStringLiteral("nameEdit"));
        // The LabeledEdit row for nameEdit is expected to write its text into this buddy label and
        // into the edit's accessible name.
        editCaption->setBuddy(edit);
        tabs->addTab(page, QStringLiteral("Seite"));
    }

    QWidget form;
    QLabel *head = new QLabel(QStringLiteral("Überschrift"), &form);
    QLabel *picture = new QLabel(QStringLiteral("Bild"), &form);
    QWidget *panel = new QWidget(&form);
    QLabel *inside = new QLabel(QStringLiteral("innen"), panel);
    QLabel *orphan = new QLabel(QStringLiteral("verwaist"), &form);
    QLabel *value = new QLabel(QStringLiteral("Wert"), &form);
    QLabel *version = new QLabel(QStringLiteral("Version"), &form);
    QCheckBox *only = new QCheckBox(QStringLiteral("nur"), &form);
    QTabWidget *tabs = new QTabWidget(&form);
    QLineEdit *edit = new QLineEdit(&form);
    QLabel *editCaption = new QLabel(QStringLiteral("Kennwort"), &form);
    // Created without a parent: addTab in the constructor puts it into the tab widget's stack,
    // which is where CaptionOf looks for its tab.
    QWidget *page = new QWidget;
};

TEST(TranslationRowRules, FindByNameIgnoringCaseCheckTheClassAndLetParentsGateTheirChildren)
{
    SampleForm sample;
    // One row per rule. HEADLB tests case-insensitive lookup, and startBt tests a class mismatch
    // that leaves the text alone. missingPanel is a gate that is not on the form. valueLb is
    // cleared and moved to x 140. The two Formatted rows take the two name arguments, and nameEdit
    // gets a colon decoration.
    TTranslationRows rows = {
        Text("HEADLB", C::Label, 10600),
        Text("startBt", C::PlainButton, 10601), // a label where a button is expected
        Gate("shownPanel", C::Panel),
        Gate("missingPanel", C::Panel),
        Cleared("valueLb", 140),
        Formatted("versionLb", C::Label, 1078, TTranslationArgument::ProductNamePrefix),
        Formatted("onlyCB", C::CheckBox, 10691, TTranslationArgument::TargetAppName),
        Text("firstTS", C::TabSheet, 1130),
        Text("nameEdit", C::LabeledEdit, 1092, gsdColon),
    };
    // Within nests rows under a gate: insideLb is translated because shownPanel exists, while
    // orphanLb keeps its text because missingPanel is not on the form.
    Append(rows, Within("shownPanel", {Text("insideLb", C::Label, 10603)}));
    Append(rows, Within("missingPanel", {Text("orphanLb", C::Label, 10605)}));
    // The first argument fills TargetAppName and the second ProductNamePrefix, as the expected
    // texts below show.
    ApplyTranslationRows(sample.form, rows, {QStringLiteral("Outlook"), QStringLiteral("Serravel"), {}, {}});

    EXPECT_EQ(sample.head->text(), QStringLiteral("Select an action!"));
    EXPECT_EQ(sample.picture->text(), QStringLiteral("Bild"));
    EXPECT_EQ(sample.inside->text(), QStringLiteral("Load data backup"));
    EXPECT_EQ(sample.orphan->text(), QStringLiteral("verwaist"));
    EXPECT_EQ(sample.value->text(), QString());
    EXPECT_EQ(sample.value->pos(), QPoint(140, 30));
    EXPECT_EQ(sample.version->text(), QStringLiteral("Serravel Version"));
    EXPECT_EQ(sample.only->text(), QStringLiteral("Display warning when Outlook is active"));
    EXPECT_EQ(sample.tabs->tabText(0), QStringLiteral("Files"));
    EXPECT_EQ(sample.editCaption->text(), QStringLiteral("Password:"));
    EXPECT_EQ(sample.edit->accessibleName(), QStringLiteral("Password:"));
}

// A value label moved to its place never touches a longer caption beside it.
TEST(TranslationRowRules, AValueStartsAfterACaptionThatReachesPastItsPlace)
{
    QWidget form;
    auto *caption = new QLabel(QStringLiteral("A caption far longer than the room before the values:"), &form);
    caption->setGeometry(16, 12, 300, 20);
    auto *value = new QLabel(QStringLiteral("C:\\Backups"), &form);
    value->setObjectName(QStringLiteral("valueLb"));
    value->setGeometry(150, 12, 300, 20);
    auto *below = new QLabel(QStringLiteral("Status:"), &form);
    below->setGeometry(16, 40, 100, 20);
    auto *belowValue = new QLabel(QStringLiteral("Ready"), &form);
    belowValue->setObjectName(QStringLiteral("belowValueLb"));
    belowValue->setGeometry(150, 40, 300, 20);
    // The caption reaches past x 140, so the first value must move beyond it; the row below has a
    // short caption, so its value lands exactly at 140.
    ApplyTranslationRows(form, {Cleared("valueLb", 140), Cleared("belowValueLb", 140)},
                         {QStringLiteral("Outlook"), QStringLiteral("Serravel"), {}, {}});
    // With a caption size hint of 330, for example, the value must start at 16 + 330 + 4 = 350 or
    // later.
    EXPECT_GE(value->x(), 16 + caption->sizeHint().width() + 4);
    EXPECT_EQ(belowValue->x(), 140);
}

TEST(TranslationRowRules, DecorationsFollowTheStringTableRules)
{
    QWidget form;
    auto *started = new QLabel(&form);
    started->setObjectName(QStringLiteral("startedLb"));
    // Both decorations combine on one row; an empty argument list suffices for a row without
    // formatting arguments.
    ApplyTranslationRows(form, {Text("startedLb", C::Label, 1054, gsdUpperFirst | gsdColon)}, {});
    EXPECT_EQ(started->text(), QStringLiteral("Started:"));
}

} // namespace
