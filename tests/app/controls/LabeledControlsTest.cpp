/*
 * Tests labelled controls, the gradient panel, the glyph label and the line label. For the
 * labelled controls, one table gives the label's expected top left at each position.
 * CheckLabelFollows builds a control on a window for each row and checks that its label, a sibling
 * in the control's parent, keeps that place and follows the control's visibility, enabled state,
 * parent and deletion. The other tests grab rendered pixels and compare them with palette or
 * picture colours.
 */
#include "app/controls/FolderButton.h"
#include "app/controls/GPanel.h"
#include "app/controls/SkinPictures.h"
#include "app/controls/ZqGlyphLabel.h"
#include "app/controls/ZqLabeldFolderSelectionComboBox.h"
#include "app/controls/ZqLabeledComboBox.h"
#include "app/controls/ZqLabeledFolderSelectionEdit.h"
#include "app/controls/ZqLineLabel.h"
#include "fixtures/TemporaryPrefix.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct PlacementCase
{
    const char *name;
    TLabelPosition position;
    // The label's expected top left from the control's bounds, the label's
    // size and the folder button's width.
    QPoint (*expected)(QRect control, QSize label, int button);
};

// A gap of 3 pixels separates label and control. Left and right centre the label vertically, and
// right also skips the folder button. Example: a control at (200, 100) sized 150 by 24, with a
// label 50 by 16 on its left, gives x = 200 - 50 - 3 = 147 and y = 100 + (24 - 16) / 2 = 104.
const PlacementCase Placements[] = {
    {"Above", TLabelPosition::lpAbove,
     [](QRect c, QSize l, int) { return QPoint(c.left(), c.top() - l.height() - 3); }},
    {"Below", TLabelPosition::lpBelow, [](QRect c, QSize, int) { return QPoint(c.left(), c.bottom() + 1 + 3); }},
    {"Left", TLabelPosition::lpLeft,
     [](QRect c, QSize l, int) { return QPoint(c.left() - l.width() - 3, c.top() + (c.height() - l.height()) / 2); }},
    {"Right", TLabelPosition::lpRight, [](QRect c, QSize l, int button) {
         // right() + 1 is the first column past the control, followed by the gap and then the
         // button.
         return QPoint(c.right() + 1 + 3 + button, c.top() + (c.height() - l.height()) / 2);
     }},
};

// Places a labelled control at each position, then moves, hides, disables,
// reparents and destroys it, checking that its label follows each time.
template <typename Control>
void CheckLabelFollows(QLabel *(Control::*labelOf)() const, int buttonWidth(Control &))
{
    for (const PlacementCase &c : Placements) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh window, so no state carries over between positions.
        QWidget window;
        window.resize(600, 300);
        auto *control = new Control(&window);
        control->setGeometry(200, 100, 150, 24);
        control->SetCaption(QStringLiteral("&Profile:"));
        control->SetLabelPosition(c.position);
        window.show();
        // QPointer turns null when the label is deleted, which the last check relies on.
        QPointer<QLabel> label = (control->*labelOf)();
        ASSERT_TRUE(label);
        // The label lives in the control's parent, not inside the control, and names the control
        // as its buddy.
        EXPECT_EQ(label->parentWidget(), &window);
        EXPECT_EQ(label->buddy(), control);
        // The accessible name is the caption without its mnemonic ampersand.
        EXPECT_EQ(control->accessibleName(), QStringLiteral("Profile:"));
        EXPECT_EQ(label->pos(), c.expected(control->geometry(), label->size(), buttonWidth(*control)));

        control->setGeometry(40, 150, 120, 30);
        EXPECT_EQ(label->pos(), c.expected(control->geometry(), label->size(), buttonWidth(*control)));

        control->hide();
        EXPECT_FALSE(label->isVisible());
        control->show();
        EXPECT_TRUE(label->isVisible());
        control->setEnabled(false);
        EXPECT_FALSE(label->isEnabled());
        control->setEnabled(true);
        EXPECT_TRUE(label->isEnabled());

        QWidget other(&window);
        other.show();
        control->setParent(&other);
        control->show();
        EXPECT_EQ(label->parentWidget(), &other);
        EXPECT_TRUE(label->isVisibleTo(&window));

        delete control;
        EXPECT_TRUE(label.isNull()) << "the label goes with its control";
    }
}

TEST(LabeledControls, LabelFollowsTheControlAtEveryPosition)
{
    fixtures::TemporaryPrefix prefix;
    // The combo box has no folder button, so its right-side label takes no extra width.
    CheckLabelFollows<TZqLabeledComboBox>(&TZqLabeledComboBox::CaptionLabel, [](TZqLabeledComboBox &) { return 0; });
    CheckLabelFollows<TZqLabeledFolderSelectionEdit>(
        &TZqLabeledFolderSelectionEdit::EditLabel,
        [](TZqLabeledFolderSelectionEdit &edit) { return edit.FolderButton()->width(); });
    CheckLabelFollows<TZqLabeledFolderSelectionComboBox>(
        &TZqLabeledFolderSelectionComboBox::EditLabel,
        [](TZqLabeledFolderSelectionComboBox &box) { return box.FolderButton()->width(); });
}

// A new caption re-places the combo box's label at once. The folder edit's label keeps its old
// place until the edit is next placed, here by a one-pixel move.
TEST(LabeledControls, ALongerCaptionOnTheLeftMovesTheComboBoxLabelAtOnceAndTheFolderLabelAtItsNextPlacement)
{
    fixtures::TemporaryPrefix prefix;
    QWidget window;
    auto *combo = new TZqLabeledComboBox(&window);
    auto *edit = new TZqLabeledFolderSelectionEdit(&window);
    for (QWidget *control : {static_cast<QWidget *>(combo), static_cast<QWidget *>(edit)})
        control->setGeometry(300, 20 + 40 * (control == edit), 150, 24);
    combo->SetCaption(QStringLiteral("Profile:"));
    combo->SetLabelPosition(TLabelPosition::lpLeft);
    edit->SetCaption(QStringLiteral("Folder:"));
    edit->SetLabelPosition(TLabelPosition::lpLeft);
    window.show();
    const int comboLabelLeft = combo->CaptionLabel()->x();
    const int editLabelLeft = edit->EditLabel()->x();

    combo->SetCaption(QStringLiteral("The Outlook profile to back up:"));
    edit->SetCaption(QStringLiteral("The folder that receives the backup:"));
    EXPECT_LT(combo->CaptionLabel()->x(), comboLabelLeft);
    EXPECT_EQ(combo->CaptionLabel()->geometry().right() + 1 + 3, 300) << "ends its spacing left of the box";
    EXPECT_EQ(edit->EditLabel()->x(), editLabelLeft) << "stays until the edit is placed again";

    edit->move(edit->x(), edit->y() + 1);
    EXPECT_EQ(edit->EditLabel()->geometry().right() + 1 + 3, 300);
}

TEST(GradientPanel, EqualColoursShowNoGradientAndStripesStepEvenly)
{
    TGPanel panel;
    panel.setFrameStyle(QFrame::NoFrame);
    panel.resize(80, 20);
    panel.SetColor_1(Qt::red);
    panel.SetColor_2(Qt::red);
    // Equal colours paint nothing over the panel's own background.
    const QColor background = panel.palette().color(panel.backgroundRole());
    const QImage plain = panel.grab().toImage();
    EXPECT_EQ(QColor(plain.pixel(0, 10)), background);
    EXPECT_EQ(QColor(plain.pixel(79, 10)), background);

    panel.SetColor_2(Qt::white);
    const QImage band = panel.grab().toImage();
    EXPECT_EQ(QColor(band.pixel(0, 10)), QColor(Qt::red));
    EXPECT_GT(qGreen(band.pixel(79, 10)), 240) << "nearly white at the far end";

    // Black to white over 510 pixels: stripes two pixels wide, one grey step each.
    const QList<TGradientStripe> wide = GradientStripes(510, Qt::black, Qt::white);
    ASSERT_EQ(wide.size(), 255);
    EXPECT_EQ(wide[1].start, 2);
    EXPECT_EQ(wide[1].colour, QColor(1, 1, 1));
    EXPECT_EQ(wide.last().colour, QColor(254, 254, 254));
    // Over 100 pixels the stripes are one pixel wide and step by 2.55.
    const QList<TGradientStripe> narrow = GradientStripes(100, Qt::black, Qt::white);
    ASSERT_EQ(narrow.size(), 100);
    // Stripe 50 would be 50 * 2.55 = 127.5, expected as 127.
    EXPECT_EQ(narrow[50].colour, QColor(127, 127, 127));
    // Equal colours or a zero width give no stripes.
    EXPECT_TRUE(GradientStripes(100, Qt::red, Qt::red).isEmpty());
    EXPECT_TRUE(GradientStripes(0, Qt::black, Qt::white).isEmpty());
}

TEST(GlyphLabel, ShowsItsStatusGlyphAndFollowsTheEnabledState)
{
    QWidget window;
    auto *label = new TZqGlyphLabel(&window);
    label->setText(QStringLiteral("E-mail accounts"));
    const QImage active = LoadSkinPicture(QString::fromLatin1(SkinNames::StatusActive));
    const QImage disabled = LoadSkinPicture(QString::fromLatin1(SkinNames::StatusDisabled));
    ASSERT_FALSE(active.isNull());
    // Measured before any glyph is set, so it is the width of the text alone.
    const int textOnly = label->sizeHint().width();
    label->SetGlyphActive(active);
    label->SetGlyphDisabled(disabled);
    EXPECT_EQ(label->GlyphSize(), active.size());
    EXPECT_EQ(label->width(), textOnly + active.width() + 5) << "sized to glyph, spacing and text";
    EXPECT_GE(label->height(), active.height());
    EXPECT_TRUE(label->CurrentGlyph().isNull()) << "no default picture and no image list";

    label->SetGlyphStatus(TGlyphStatus::gsActive);
    EXPECT_EQ(label->CurrentGlyph(), active);
    label->setEnabled(false);
    // Disabling the label itself switches its status to disabled; enabling returns it to default,
    // not to the active status set before.
    EXPECT_EQ(label->GlyphStatus(), TGlyphStatus::gsDisabled);
    EXPECT_EQ(label->CurrentGlyph(), disabled);
    label->setEnabled(true);
    EXPECT_EQ(label->GlyphStatus(), TGlyphStatus::gsDefault);

    QImage standIn(16, 16, QImage::Format_ARGB32);
    standIn.fill(Qt::blue);
    // All four entries are the same blue image, so whichever one stands in, the glyph is blue.
    label->SetImageList({standIn, standIn, standIn, standIn});
    EXPECT_EQ(label->CurrentGlyph(), standIn) << "the image list stands in for the missing default picture";
    window.show();
    const QImage shown = label->grab().toImage();
    // x 8 on the middle row falls within the 16-pixel glyph drawn at the left.
    EXPECT_EQ(QColor(shown.pixel(8, label->height() / 2)), QColor(Qt::blue));

    // Disabled with its window (a panel not shown, a window under a dialog), it keeps its progress.
    label->SetGlyphStatus(TGlyphStatus::gsActive);
    // Only the window's enabled state changes here, not the label's own, so the status survives.
    window.setEnabled(false);
    window.setEnabled(true);
    EXPECT_EQ(label->GlyphStatus(), TGlyphStatus::gsActive);
}

TEST(LineLabel, DrawsItsBevelledLineRightOfTheText)
{
    TZqLineLabel label;
    label.setText(QStringLiteral("Target"));
    EXPECT_EQ(label.width(), 120);
    label.resize(120, 20);
    EXPECT_EQ(label.Offset(), 4);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const QImage shown = label.grab().toImage();
    const int y = label.height() / 2;
    // In the default style the line's upper row is Dark and the row below it Light; the raised
    // style swaps them.
    EXPECT_EQ(shown.pixel(115, y), label.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(shown.pixel(115, y + 1), label.palette().color(QPalette::Light).rgb());
    EXPECT_NE(shown.pixel(1, y), label.palette().color(QPalette::Dark).rgb()) << "no line under the text";

    label.SetStyle(TBevelStyle::blRaised);
    const QImage raised = label.grab().toImage();
    EXPECT_EQ(raised.pixel(115, y), label.palette().color(QPalette::Light).rgb());
}

} // namespace
