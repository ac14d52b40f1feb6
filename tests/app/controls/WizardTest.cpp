/*
 * Exercises the plain wizard and its skinned variant through a fixture that builds a wizard on a
 * host widget with pages P0, P1 and so on, each holding a line edit, and logs every wizard event
 * to a string list. Navigation is table-driven: each case names the pages, start page and step,
 * then checks the page reached, the events in order, the buttons shown and the title. Other tests
 * cover the page counter, titles, errors on invalid steps, page ordering and removal, help, focus,
 * keyboard handling for both kinds, button layout and the skinned panel sizes. The last test
 * checks the list type's change notifications.
 */
#include "app/controls/ZqImageButton.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqWizard.h"
#include "platform/Exception.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Setup of one fixture page: only active pages can be shown, counted pages enter the title's
// counter, and buttons is the mask of navigation buttons the page allows.
struct PageSpec
{
    bool active = true;
    bool counted = true;
    TZqWizardButtonTypeSet buttons = wbtBack | wbtNextOrFinish | wbtCancel;
};

// A wizard on a host window with pages P0, P1, ... and every event recorded.
class WizardFixture
{
public:
    // skinned chooses the image-button wizard over the plain one; both are then driven through the
    // TZqWizard interface.
    explicit WizardFixture(const std::vector<PageSpec> &specs, bool skinned = false)
    {
        // 632 by 420 matches the skinned wizard's background pictures.
        host.resize(632, 420);
        wizard = skinned ? new TZqKelWizard(&host) : new TZqWizard(&host);
        wizard->setGeometry(0, 0, 632, 420);
        for (int i = 0; i < int(specs.size()); ++i) {
            auto *page = new TZqWizardPage(wizard);
            // Object name, title and help topic all come from the page's number, so expectations
            // can name them as page1, P0 or Topic0.html.
            page->setObjectName(QStringLiteral("page%1").arg(i));
            page->SetTitle(QStringLiteral("P%1").arg(i));
            page->SetActive(specs[i].active);
            page->SetEnableForPageCount(specs[i].counted);
            page->SetVisibleButtons(specs[i].buttons);
            page->SetHelpURL(QStringLiteral("Topic%1.html").arg(i));
            // The line edit gives each page a control for the focus and key tests.
            auto *edit = new QLineEdit(page);
            edit->setObjectName(QStringLiteral("edit%1").arg(i));
            // The index is set last; a page joins the wizard only once it has one, as the sorting
            // test shows.
            page->SetWizardIndex(i);
        }
        // Logs first, then applies the veto, then runs the test's hook, so a hook runs with the
        // step already logged.
        wizard->OnNextChanging = [this](QObject *, bool &cancel) {
            events << QStringLiteral("NextChanging");
            cancel = vetoNext;
            if (onNextChanging)
                onNextChanging();
        };
        wizard->OnNextChange = [this](QObject *) { events << QStringLiteral("NextChange"); };
        wizard->OnBackChanging = [this](QObject *, bool &) { events << QStringLiteral("BackChanging"); };
        wizard->OnBackChange = [this](QObject *) { events << QStringLiteral("BackChange"); };
        wizard->OnCancelClick = [this](QObject *) { events << QStringLiteral("Cancel"); };
        wizard->OnFinishClick = [this](QObject *) { events << QStringLiteral("Finish"); };
        // Help reports the active page's index and its help URL.
        wizard->OnHelpClick = [this](QObject *, int index, const QString &url) {
            events << QStringLiteral("Help %1 %2").arg(index).arg(url);
        };
    }

    TZqWizardPage *Page(int index) const { return wizard->PageByIndex(index); }
    // The first line edit found under the page, normally the one the constructor created.
    QLineEdit *Edit(int index) const { return Page(index)->findChild<QLineEdit *>(); }
    // Which of Back, Next, Finish, Cancel are shown, as letters.
    QString ShownButtons() const
    {
        QString shown;
        const std::pair<QAbstractButton *, QChar> buttons[] = {{wizard->BackButton(), u'B'},
                                                               {wizard->NextButton(), u'N'},
                                                               {wizard->FinishButton(), u'F'},
                                                               {wizard->CancelButton(), u'C'}};
        for (const auto &[button, letter] : buttons) {
            // isHidden rather than isVisible, so the letters reflect the wizard's own choice even
            // when the host window was never shown.
            if (!button->isHidden())
                shown += letter;
        }
        return shown;
    }

    // The host owns the wizard and its pages and frees them with the fixture.
    QWidget host;
    TZqWizard *wizard = nullptr;
    QStringList events;
    // Copied into the cancel flag of every NextChanging call.
    bool vetoNext = false;
    // Optional hook run inside NextChanging, while a step is still in progress.
    std::function<void()> onNextChanging;
};

// On takes every default; Off is a counted page that is switched off.
const PageSpec On{};
const PageSpec Off{false};

// Next and Back click the buttons; ClickNext calls the wizard directly, with no button involved.
enum class Step { Next, Back, ClickNext };

struct NavigationCase
{
    const char *name;
    std::vector<PageSpec> pages;
    int start;
    Step step;
    bool veto;
    int expectedPage;
    QStringList expectedEvents;
    QString expectedButtons;
    QString expectedTitle;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const NavigationCase &c, std::ostream *os)
{
    *os << c.name;
}

class WizardNavigation : public testing::TestWithParam<NavigationCase>
{
};

TEST_P(WizardNavigation, MovesOverActivePagesAndReportsInOrder)
{
    const NavigationCase &c = GetParam();
    WizardFixture f(c.pages);
    f.wizard->ActivatePage(f.Page(c.start));
    // The veto is set once the start page is active, so only the tested step sees it.
    f.vetoNext = c.veto;

    switch (c.step) {
    case Step::Next:
        QTest::mouseClick(f.wizard->NextButton(), Qt::LeftButton);
        break;
    case Step::Back:
        QTest::mouseClick(f.wizard->BackButton(), Qt::LeftButton);
        break;
    case Step::ClickNext:
        f.wizard->ClickNext();
        break;
    }

    EXPECT_EQ(f.wizard->ActivePage(), f.Page(c.expectedPage));
    EXPECT_EQ(f.events, c.expectedEvents);
    EXPECT_EQ(f.ShownButtons(), c.expectedButtons);
    EXPECT_EQ(f.wizard->TitleLabel()->text(), c.expectedTitle);
    // Exactly one page, the expected one, is left unhidden.
    for (int i = 0; i < f.wizard->PageCount(); ++i)
        EXPECT_EQ(f.Page(i)->isHidden(), i != c.expectedPage) << i;
}

// Titles read "Pn (position/total)" over active counted pages only: with the middle page off, page
// 2 is 2 of 2 and shows Finish instead of Next. Going back fires only BackChanging; BackChange
// appears only when Back is pressed on the first active page, which stays put. On the last active
// page ClickNext stays but still reports both events, and it runs even on a page whose mask hides
// Next.
INSTANTIATE_TEST_SUITE_P(
    Table, WizardNavigation,
    testing::Values(
        NavigationCase{"NextToFollowingPage", {On, On, On}, 0, Step::Next, false, 1,
                       {"NextChanging", "NextChange"}, "BNC", "P1 (2/3)"},
        NavigationCase{"NextSkipsInactivePage", {On, Off, On}, 0, Step::Next, false, 2,
                       {"NextChanging", "NextChange"}, "BFC", "P2 (2/2)"},
        NavigationCase{"NextOnLastActivePageStaysAndStillReports", {On, On, Off}, 1, Step::ClickNext, false, 1,
                       {"NextChanging", "NextChange"}, "BFC", "P1 (2/2)"},
        NavigationCase{"ClickNextRunsWhereThePageHidesNext", {PageSpec{true, true, wbtCancel}, On}, 0,
                       Step::ClickNext, false, 1, {"NextChanging", "NextChange"}, "BFC", "P1 (2/2)"},
        NavigationCase{"VetoedNextChangesNothing", {On, On, On}, 0, Step::Next, true, 0, {"NextChanging"}, "NC",
                       "P0 (1/3)"},
        NavigationCase{"BackToPreviousActivePageWithoutBackChange", {On, Off, On}, 2, Step::Back, false, 0,
                       {"BackChanging"}, "NC", "P0 (1/2)"},
        NavigationCase{"BackOnFirstActivePageReportsBackChange", {Off, On, On}, 1, Step::Back, false, 1,
                       {"BackChanging", "BackChange"}, "NC", "P1 (1/2)"}),
    [](const testing::TestParamInfo<NavigationCase> &info) { return std::string(info.param.name); });

TEST(Wizard, ButtonMasksAndTheOnlyActivePage)
{
    // Active but uncounted, allowing only Cancel.
    const PageSpec cancelOnly{true, false, wbtCancel};
    WizardFixture f({cancelOnly, On, On});
    f.wizard->ActivatePage(f.Page(0));
    EXPECT_EQ(f.ShownButtons(), "C") << "a page that allows only Cancel, wherever it stands";
    EXPECT_FALSE(f.wizard->HelpButton()->isHidden());

    // Only the middle page is active, so it is both first and last: no Back, and Finish rather
    // than Next.
    WizardFixture single({Off, On, Off});
    single.wizard->ActivateFirstPage();
    EXPECT_EQ(single.wizard->ActivePage(), single.Page(1));
    EXPECT_EQ(single.ShownButtons(), "FC");
}

TEST(Wizard, CounterCountsOnlyActiveCountedPages)
{
    // Pages 0 and 1 stay out of the count (one switched off, one not counted).
    WizardFixture f({Off, PageSpec{true, false}, On, On, On, On, On});
    // Page 2 is the first counted page, so 1/5, and page 6 the fifth; the uncounted page 1 shows
    // position 0 against the same total.
    f.wizard->ActivatePage(f.Page(2));
    EXPECT_EQ(f.wizard->TitleLabel()->text(), "P2 (1/5)");
    f.wizard->ActivatePage(f.Page(6));
    EXPECT_EQ(f.wizard->TitleLabel()->text(), "P6 (5/5)");
    f.wizard->ActivatePage(f.Page(1));
    EXPECT_EQ(f.wizard->TitleLabel()->text(), "P1 (0/5)");

    // The page's own switch drops the counter from its caption.
    f.Page(1)->SetShowPageCounter(false);
    EXPECT_EQ(f.wizard->GetPageCaption(f.Page(1)), "P1");
    f.wizard->DesignProperties().SetShowPageCounter(false);
    EXPECT_EQ(f.wizard->TitleLabel()->text(), "P1") << "the design switch retitles the active page at once";

    // Switching a counted page off shrinks the total, so page 6 becomes 4 of 4.
    f.wizard->DesignProperties().SetShowPageCounter(true);
    f.Page(5)->SetActive(false);
    f.wizard->ActivatePage(f.Page(6));
    EXPECT_EQ(f.wizard->TitleLabel()->text(), "P6 (4/4)");
}

TEST(Wizard, TitleAndSubTitleOfTheActivePageShowAtOnce)
{
    WizardFixture f({On, On});
    // Changes to the active page reach the header labels at once; a title set on another page
    // leaves them alone.
    f.Page(0)->SetSubTitle("first steps");
    EXPECT_EQ(f.wizard->SubTitleLabel()->text(), "first steps");
    f.Page(0)->SetTitle("Start");
    EXPECT_EQ(f.wizard->TitleLabel()->text(), "Start (1/2)");
    f.Page(1)->SetTitle("Other");
    EXPECT_EQ(f.wizard->TitleLabel()->text(), "Start (1/2)");
}

TEST(Wizard, ActivatingAnInactivePageRaisesAndKeepsThePreviousPage)
{
    WizardFixture f({On, Off});
    // Right after construction the first active page is already active.
    EXPECT_EQ(f.wizard->ActivePage(), f.Page(0));
    try {
        f.wizard->ActivatePage(f.Page(1));
        FAIL() << "no exception";
    } catch (const Exception &error) {
        // The message names the refused page by its object name.
        EXPECT_EQ(error.Message(), "Page cannot be activated. Page is deactivated. Set page1.Active := true.");
    }
    EXPECT_EQ(f.wizard->ActivePage(), f.Page(0));
    // The previous page stays both active and shown.
    EXPECT_FALSE(f.Page(0)->isHidden());
}

TEST(Wizard, PagesAreSortedByIndexWhateverTheOrderTheyJoin)
{
    QWidget host;
    TZqWizard wizard(&host);
    // Pages join out of order; the wizard keeps its list sorted by WizardIndex.
    for (int index : {2, 0, 3, 1}) {
        auto *page = new TZqWizardPage(&wizard);
        page->setObjectName(QStringLiteral("page%1").arg(index));
        page->SetWizardIndex(index);
    }
    ASSERT_EQ(wizard.PageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wizard.PageAt(i)->WizardIndex(), i);
        EXPECT_EQ(wizard.PageAt(i)->objectName(), QStringLiteral("page%1").arg(i));
    }
    // The lowest-index page is active even though it joined second.
    EXPECT_EQ(wizard.ActivePage(), wizard.PageAt(0));

    // Created without SetWizardIndex, so it stays out of the list.
    auto *unplaced = new TZqWizardPage(&wizard);
    EXPECT_EQ(wizard.PageCount(), 4) << "a page without an index does not join";
    // Adding straight to the list gives the page the next position, 4, and registers it.
    wizard.WizardPages()->Add(unplaced, nullptr);
    EXPECT_EQ(unplaced->WizardIndex(), 4) << "a page added to the list directly takes its position";
    EXPECT_TRUE(unplaced->Registered());
}

TEST(Wizard, DeletingPagesActivatesTheOneThatMovesUp)
{
    WizardFixture f({On, On, On});
    f.wizard->ActivatePage(f.Page(1));
    QPointer<TZqWizardPage> removed = f.Page(1);
    TZqWizardPage *third = f.Page(2);

    // Removing the active page at index 1 frees it and moves the third page into its place, where
    // it becomes active with index 1.
    f.wizard->WizardPages()->Delete(1);
    EXPECT_TRUE(removed.isNull()) << "the removed page is freed";
    EXPECT_EQ(f.wizard->ActivePage(), third);
    EXPECT_EQ(third->WizardIndex(), 1);

    // Index 1 is now the last page; once it is removed the active page falls back to the new last
    // one, index 0.
    f.wizard->WizardPages()->Delete(1);
    EXPECT_EQ(f.wizard->ActivePage(), f.wizard->PageAt(0)) << "past the end: the new last page";

    // Deleting the page object itself takes it out of the list, leaving no active page.
    delete f.wizard->PageAt(0); // a page freed from outside leaves the list
    EXPECT_EQ(f.wizard->PageCount(), 0);
    EXPECT_EQ(f.wizard->ActivePage(), nullptr);
}

TEST(Wizard, StepsWithoutAnActivePageRaise)
{
    QWidget host;
    TZqWizard wizard(&host);
    // std::function gives both lambdas one type so they fit in one list.
    for (const auto &step : {std::function<void()>([&] { wizard.Next(); }), std::function<void()>([&] {
             wizard.Back();
         })}) {
        try {
            step();
            ADD_FAILURE() << "no exception";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), "No active page!");
        }
    }
    // A null button and a null parent are both refused with an exception.
    EXPECT_THROW(wizard.SetNextButton(nullptr), Exception);
    EXPECT_THROW(TZqWizard(nullptr), Exception);
}

TEST(Wizard, HelpReportsTheActivePageAndIsOffWithoutTopic)
{
    WizardFixture f({On, On});
    // Help on page 0, active since construction, reports its index and topic.
    QTest::mouseClick(f.wizard->HelpButton(), Qt::LeftButton);
    EXPECT_EQ(f.events, QStringList{"Help 0 Topic0.html"});
    f.Page(1)->SetHelpURL({});
    f.wizard->ActivatePage(f.Page(1));
    // A page with an empty help URL disables Help once it becomes active.
    EXPECT_FALSE(f.wizard->HelpButton()->isEnabled());
}

TEST(Wizard, ActivationFocusesTheFirstUsableControlOfThePage)
{
    WizardFixture f({On, On});
    // The host is shown so focus can actually be given.
    f.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.host));
    // A second, disabled edit is added and the first is stacked under it; activation must still
    // land on the enabled edit.
    auto *disabled = new QLineEdit(f.Page(1));
    f.Edit(1)->stackUnder(disabled);
    disabled->setEnabled(false);
    f.wizard->ActivatePage(f.Page(1));
    EXPECT_EQ(f.host.focusWidget(), f.Edit(1));
}

// Both the plain wizard (push buttons) and the skinned one (image buttons).
class WizardKeys : public testing::TestWithParam<bool>
{
};

TEST_P(WizardKeys, EnterAndEscapeInAPageControlActOnTheWizard)
{
    // GetParam picks plain or skinned.
    WizardFixture f({On, On}, GetParam());
    f.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.host));

    // Return in a page's edit acts as Next, or as Finish on the last page, and Escape acts as
    // Cancel.
    QTest::keyClick(f.Edit(0), Qt::Key_Return);
    EXPECT_EQ(f.wizard->ActivePage(), f.Page(1));
    QTest::keyClick(f.Edit(1), Qt::Key_Return);
    QTest::keyClick(f.Edit(1), Qt::Key_Escape);
    EXPECT_EQ(f.events, (QStringList{"NextChanging", "NextChange", "Finish", "Cancel"}));
}

TEST_P(WizardKeys, KeysNeverPressAHiddenOrDisabledButton)
{
    const PageSpec cancelOnly{true, true, wbtCancel};
    WizardFixture f({On, cancelOnly, On}, GetParam());
    f.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.host));

    // With Next disabled neither Return nor a click moves on; not even NextChanging is logged, as
    // the empty log checked below shows.
    f.wizard->NextButton()->setEnabled(false);
    QTest::keyClick(f.Edit(0), Qt::Key_Return);
    QTest::mouseClick(f.wizard->NextButton(), Qt::LeftButton);
    EXPECT_EQ(f.wizard->ActivePage(), f.Page(0));

    f.wizard->NextButton()->setEnabled(true);
    f.wizard->CancelButton()->setEnabled(false);
    // A disabled Cancel ignores Escape.
    QTest::keyClick(f.Edit(0), Qt::Key_Escape);
    EXPECT_TRUE(f.events.isEmpty()) << f.events.join(',').toStdString();

    f.wizard->CancelButton()->setEnabled(true);
    f.wizard->ActivatePage(f.Page(1)); // Next and Finish both masked
    // Return finds no button to press, so the log stays empty.
    QTest::keyClick(f.Edit(1), Qt::Key_Return);
    EXPECT_TRUE(f.events.isEmpty()) << f.events.join(',').toStdString();
}

TEST_P(WizardKeys, EnterDuringARunningStepStartsNoSecondOne)
{
    WizardFixture f({On, On, On}, GetParam());
    f.host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.host));
    // The step pumps events; the user presses Enter and clicks Next meanwhile.
    f.onNextChanging = [&f] {
        QTest::keyClick(f.Edit(0), Qt::Key_Return);
        QTest::mouseClick(f.wizard->NextButton(), Qt::LeftButton);
        QTest::keyClick(f.Edit(0), Qt::Key_Escape);
    };
    // Only one step happens: the wizard ends on page 1, and the Escape pressed meanwhile is logged
    // between NextChanging and NextChange.
    QTest::keyClick(f.Edit(0), Qt::Key_Return);
    EXPECT_EQ(f.wizard->ActivePage(), f.Page(1));
    EXPECT_EQ(f.events, (QStringList{"NextChanging", "Cancel", "NextChange"})) << "Cancel still gets through";
}

// Each keyboard test runs once with push buttons and once with image buttons.
INSTANTIATE_TEST_SUITE_P(Kinds, WizardKeys, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Skinned" : "Plain");
                         });

// Expected x of Back, Cancel and Next for one sort style.
struct ArrangeCase
{
    const char *name;
    TButtonSortStyle style;
    int back, cancel, next;
};

void PrintTo(const ArrangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class WizardArrangement : public testing::TestWithParam<ArrangeCase>
{
};

TEST_P(WizardArrangement, ButtonsStandRightToLeftWithTheirGaps)
{
    const ArrangeCase &c = GetParam();
    QWidget host;
    TZqWizard wizard(&host);
    // Width 400, and below the middle page is made active so Back, Next and Cancel are all shown.
    wizard.resize(400, 300);
    for (int i = 0; i < 3; ++i)
        (new TZqWizardPage(&wizard))->SetWizardIndex(i);
    wizard.ActivatePage(wizard.PageAt(1));
    // The style is applied after activation, and the positions checked are those after it.
    wizard.DesignProperties().SetButtonSortStyle(c.style);

    // The rightmost button stands at 315 in both styles. With Cancel in the middle the buttons are
    // 85 apart (145, 230, 315); with Cancel on the right, Cancel is 90 from Next and Next 85 from
    // Back (140, 225, 315).
    EXPECT_EQ(wizard.BackButton()->x(), c.back);
    EXPECT_EQ(wizard.CancelButton()->x(), c.cancel);
    EXPECT_EQ(wizard.NextButton()->x(), c.next);
    EXPECT_EQ(wizard.FinishButton()->x(), c.next) << "Next and Finish share one place";
    // Help stands apart, 10 pixels in from the left edge.
    EXPECT_EQ(wizard.HelpButton()->x(), 10);
    // Every button is centred as if in a band 51 pixels high, so a 25-pixel button sits at y 13.
    for (QWidget *button : {static_cast<QWidget *>(wizard.BackButton()), static_cast<QWidget *>(wizard.NextButton()),
                            static_cast<QWidget *>(wizard.CancelButton()),
                            static_cast<QWidget *>(wizard.HelpButton())})
        EXPECT_EQ(button->y(), (51 - button->height()) / 2);
}

INSTANTIATE_TEST_SUITE_P(Styles, WizardArrangement,
                         testing::Values(ArrangeCase{"CancelMiddle", bssCancelMiddle, 145, 230, 315},
                                         ArrangeCase{"CancelRight", bssCancelRight, 140, 315, 225}),
                         [](const testing::TestParamInfo<ArrangeCase> &info) { return std::string(info.param.name); });

TEST(KelWizard, IsSkinnedWithImageButtonsAndItsOwnPanelSizes)
{
    QWidget host;
    TZqKelWizard wizard(&host);
    wizard.resize(632, 420);
    // 30 + 344 + 46 = 420, the wizard height, and the backgrounds match the sizes the skin picture
    // test expects.
    EXPECT_EQ(wizard.HeaderPanel()->height(), 30);
    EXPECT_EQ(wizard.ButtonPanel()->height(), 46);
    EXPECT_EQ(wizard.BackgroundHeader().size(), QSize(632, 30));
    EXPECT_EQ(wizard.BackgroundMain().size(), QSize(632, 344));
    EXPECT_EQ(wizard.BackgroundButton().size(), QSize(632, 46));
    EXPECT_EQ(wizard.DesignProperties().TitleOffsetY(), 3);
    EXPECT_EQ(wizard.DesignProperties().SubTitleOffsetY(), -20);
    EXPECT_EQ(wizard.DesignProperties().ButtonSortStyle(), bssCancelMiddle);

    const std::pair<QAbstractButton *, const char *> buttons[] = {{wizard.BackButton(), "Back"},
                                                                  {wizard.NextButton(), "Next"},
                                                                  {wizard.FinishButton(), "Finish"},
                                                                  {wizard.CancelButton(), "Cancel"}};
    // Each button is an image button, not a QPushButton, in the button panel and centred in its 46
    // pixels: a 27-pixel button, the height of the skin's button pictures, sits at y (46 - 27) / 2
    // = 9.
    for (const auto &[button, caption] : buttons) {
        EXPECT_EQ(qobject_cast<QPushButton *>(button), nullptr) << caption;
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->y(), (46 - 27) / 2) << caption;
        EXPECT_EQ(button->parentWidget(), wizard.ButtonPanel());
    }
    EXPECT_EQ(wizard.findChildren<QPushButton *>().size(), 0) << "the standard buttons are gone";
    EXPECT_EQ(wizard.ButtonHelpCaption(), "Help");
}

// TZqList holds pairs of pointers and reports each change with the pair as it stood before the
// change.
TEST(ZqList, ReportsEveryChangeWithThePairAsItWas)
{
    TZqList list;
    QStringList seen;
    // Only the addresses of a, b and c matter, as three distinct pointers.
    int a = 0, b = 0, c = 0;
    list.OnItemAdded = [&](TZqList *, const TZqListChange &change) {
        seen << QStringLiteral("added %1").arg(change.Index);
    };
    list.OnItem1Changed = [&](TZqList *, const TZqListChange &change) {
        seen << QStringLiteral("item1 %1 was %2").arg(change.Index).arg(change.Item1 == &a ? "a" : "?");
    };
    list.OnItemDeleted = [&](TZqList *, const TZqListChange &change) {
        seen << QStringLiteral("deleted %1 %2").arg(change.Index).arg(change.Item2 == &c ? "c" : "?");
    };
    list.OnBeforeClear = [&](TZqList *sender) { seen << QStringLiteral("clearing %1").arg(sender->GetCount()); };
    list.OnAfterClear = [&](TZqList *sender) { seen << QStringLiteral("cleared %1").arg(sender->GetCount()); };

    // Add returns the new pair's index.
    EXPECT_EQ(list.Add(&a, &c), 0);
    EXPECT_EQ(list.Add(&b, nullptr), 1);
    // The report gives the old first item, a, though b now stands there.
    list.SetItem1(0, &b);
    EXPECT_EQ(list.IndexOf1(&b), 0);
    EXPECT_EQ(list.IndexOf2(&c), 0);
    // Deleting index 0 reports the pair it held, with c as its second item.
    list.Delete(0);
    // Clear reports the count before (1, only b's pair left) and after (0).
    list.Clear();
    EXPECT_EQ(seen, (QStringList{"added 0", "added 1", "item1 0 was a", "deleted 0 c", "clearing 1", "cleared 0"}));

    // With the list empty, both -1 and 0 are out of bounds.
    for (int bad : {-1, 0}) {
        try {
            list.SetItem2(bad, &a);
            ADD_FAILURE() << bad;
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), "Index out of bounds!");
        }
    }
}

} // namespace
