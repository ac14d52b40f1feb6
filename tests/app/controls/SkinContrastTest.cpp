/*
 * Measures contrast between the colours of drawn captions and the skin pictures under them, across
 * the main window, every page of both wizards and the update panel. The ratio formula is first
 * checked on two known pairs. ExpectReadableCaptions hides every visible caption widget, grabs the
 * window to get the bare skin and shows them again. For each caption it then compares the text
 * colour with every pixel beneath the estimated text area, laying image buttons' own pictures over
 * that background first. The ratio required depends on font size: 3 for large text, 4.5 otherwise.
 */
#include "ContrastSupport.h"

#include "app/shell/BackupAppMainForm.h"
#include "app/controls/ZqImageButton.h"
#include "app/controls/ZqKelWizard.h"
#include "app/controls/ZqPngButton.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using contrast::Ratio;

// Two fixed points of the formula: 21 for white on black, the largest ratio, and 4.54 for a mid
// grey on white, just above the 4.5 the other checks require.
TEST(SkinContrast, RatiosFollowTheStandardsFormula)
{
    EXPECT_NEAR(Ratio(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(Ratio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

// The least contrast between the text colour and any pixel of the area of
// the picture that lies under the text.
double WorstContrast(const QImage &background, const QRect &area, const QColor &text)
{
    // Starts at 21, the largest ratio, so an area that misses the picture entirely yields 21 and
    // passes.
    double worst = 21.0;
    // Clipping to the picture keeps pixelColor inside the image; a text area hanging past the edge
    // is measured only where it overlaps.
    const QRect inside = area.intersected(background.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            worst = std::min(worst, Ratio(background.pixelColor(x, y), text));
    return worst;
}

// Large text (14 pt bold or 18 pt) needs 3 : 1, all other text 4.5 : 1.
double RequiredRatio(const QFont &font)
{
    // pointSizeF is not positive when the font was set in pixels; pixels then become points at
    // 0.75, so a 24-pixel font counts as 18 points and is large.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // Example: 12-point bold stays at 4.5, while 14-point bold drops to 3.
    return (points >= 18 || (points >= 14 && font.bold())) ? 3.0 : 4.5;
}

// Estimates where a one-line label draws its text: the text's advance and line height, each
// clipped to the label's size, placed inside contentsRect by its alignment. Left is the horizontal
// default and centre the vertical one. For a 200 by 20 contents box at the origin with 80 pixels
// of right-aligned text, left is 199 - 80 = 119 and the area ends at column 198.
QRect TextArea(const QLabel &label)
{
    const int width = std::min(label.fontMetrics().horizontalAdvance(label.text()), label.width());
    const int height = std::min(label.fontMetrics().height(), label.height());
    const QRect box = label.contentsRect();
    const int left = label.alignment() & Qt::AlignRight     ? box.right() - width
                     : label.alignment() & Qt::AlignHCenter ? box.center().x() - width / 2
                                                            : box.left();
    const int top = label.alignment() & Qt::AlignTop      ? box.top()
                    : label.alignment() & Qt::AlignBottom ? box.bottom() - height
                                                          : box.center().y() - height / 2;
    return {left, top, width, height};
}

// A picture of the button state laid over what the window shows under the button.
QImage Composed(const QImage &under, const QImage &picture)
{
    // Painting on the converted image leaves the shared background grab unchanged, since QImage
    // detaches on write.
    QImage composed = under.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The temporary QPainter ends with the statement, finishing the paint before the image is
    // returned; transparent parts of the picture let the background show through.
    QPainter(&composed).drawImage(0, 0, picture);
    return composed;
}

// Every caption drawn on the skin of the shown window against what lies under
// it: one-line labels, and the captions of the image buttons over their normal
// and highlighted pictures.
void ExpectReadableCaptions(QWidget &window, const QString &where)
{
    // Only captions visible now are collected, so only they are shown again after the grab.
    QList<QWidget *> hidden;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        // Empty labels draw no caption and stay in the grab as part of the background.
        const bool caption = (qobject_cast<QLabel *>(widget) && !qobject_cast<QLabel *>(widget)->text().isEmpty()) ||
                             qobject_cast<TZqImageButton *>(widget) || qobject_cast<TZqPngButton *>(widget);
        if (caption && widget->isVisible()) {
            hidden << widget;
            widget->hide();
        }
    }
    // With the captions hidden, the grab shows what lies under each one.
    const QImage background = window.grab().toImage();
    for (QWidget *widget : hidden)
        widget->show();

    for (QWidget *widget : hidden) {
        // The widget's rectangle cut out of the window picture, so everything measured below is in
        // the widget's own coordinates.
        const QImage under = background.copy(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
        const std::string what = (where + u'/' + widget->objectName()).toStdString();
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // Inactive texts stand aside (as the standard lets them), and so
            // does a label placed outside what its parent shows.
            const QRect shown = label->parentWidget()->rect().translated(-label->pos());
            // Wrapped, rich-text and pixmap labels are skipped as well, because TextArea assumes a
            // single plain line.
            if (label->wordWrap() || label->textFormat() == Qt::RichText || !label->pixmap().isNull() ||
                Qt::mightBeRichText(label->text()) || !label->isEnabled() || !shown.contains(TextArea(*label)))
                continue;
            // The colour of the role the label paints its text with.
            const QColor text = label->palette().color(label->foregroundRole());
            EXPECT_GE(WorstContrast(under, TextArea(*label), text), RequiredRatio(label->font()))
                << what << ": " << label->text().toStdString();
        } else if (auto *button = qobject_cast<TZqImageButton *>(widget)) {
            if (button->text().isEmpty() || !button->isEnabled())
                continue;
            // The caption rectangle is in the button's coordinates, matching the composed picture.
            const QRect area = button->CurrentPlacement().caption;
            const QColor normal = button->palette().color(QPalette::ButtonText);
            // Without a colour of its own for the highlighted state, the highlighted caption is
            // measured in the normal colour.
            const QColor over = button->CaptionColourOver().isValid() ? button->CaptionColourOver() : normal;
            EXPECT_GE(WorstContrast(Composed(under, button->ImageNormal()), area, normal),
                      RequiredRatio(button->font()))
                << what << " (normal)";
            // A button without a highlighted picture has no second state to check.
            if (!button->ImageOver().isNull()) {
                EXPECT_GE(WorstContrast(Composed(under, button->ImageOver()), area, over),
                          RequiredRatio(button->font()))
                    << what << " (highlighted)";
            }
        } else if (auto *png = qobject_cast<TZqPngButton *>(widget)) {
            if (png->text().isEmpty())
                continue;
            const QColor text = png->palette().color(QPalette::ButtonText);
            // PNG buttons use one caption colour over both pictures; a null picture is skipped.
            for (const QImage &picture : {png->ImageNormal(), png->ImageOver()}) {
                if (!picture.isNull()) {
                    EXPECT_GE(WorstContrast(Composed(under, picture), png->CaptionRect(), text),
                              RequiredRatio(png->font()))
                        << what;
                }
            }
        }
    }
}

TEST(SkinContrast, EveryCaptionOfTheMainWindowAndItsPanels)
{
    TBackupAppMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ExpectReadableCaptions(form, QStringLiteral("main menu"));

    // Every page of both wizards is visited, including those the program leaves inactive.
    for (TZqKelWizard *wizard : {form.BackupWizard, form.RestoreWizard}) {
        wizard->show();
        wizard->raise();
        for (int index = 0; index < wizard->PageCount(); ++index) {
            TZqWizardPage *page = wizard->PageByIndex(index);
            // Pages are switched on first because ActivatePage raises for an inactive page.
            page->SetActive(true);
            wizard->ActivatePage(page);
            // Each page is measured through the whole form, with the wizard and page names as the
            // report prefix.
            ExpectReadableCaptions(form, wizard->objectName() + u'/' + page->objectName());
        }
        // Hiding each wizard afterwards keeps it from covering the next one's captions.
        wizard->hide();
    }
    // The update panel is raised so its captions lie on top when the form is grabbed.
    form.UpdateAssistantPanel->show();
    form.UpdateAssistantPanel->raise();
    ExpectReadableCaptions(form, QStringLiteral("update panel"));
}

} // namespace
