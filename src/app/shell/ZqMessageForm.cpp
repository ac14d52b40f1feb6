/*
 * Builds the message dialog by hand from a MessageDialogRequest. Sizes come from the font's dialog
 * units, and the wrapped text is measured against a width of at most half the screen. The optional
 * check box and help link are stacked under the text, then the fixed window size is computed and
 * the button panel is placed along the bottom. Each button closes the dialog with its modal
 * result, except mrNone buttons, which open help instead. Closing goes through reject with the
 * cancel button's result, and Ctrl+C copies a plain-text copy of the dialog.
 */
#include "app/shell/ZqMessageForm.h"

#include "functions/Mnemonics.h"
#include "functions/ZqCommonFunctions.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int IconSize = 32;
constexpr int CheckBoxWidth = 200;
// Twenty-seven dashes frame each part of the text that Ctrl+C copies.
const QString DashLine = QString(27, u'-');
const QString LineEnd = QStringLiteral("\r\n");

// Dialog units of a font: the average width and the height of the letters.
struct DialogUnits
{
    explicit DialogUnits(const QFontMetrics &metrics)
    {
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        const QRect box = metrics.boundingRect(letters);
        // The advance of all 52 letters, divided by 52, gives the average letter width in whole
        // pixels: 364 pixels give 7.
        x = metrics.horizontalAdvance(letters) / 52;
        y = box.height();
    }

    int x = 0;
    int y = 0;
};

QIcon IconFor(platform::DialogIcon icon, const QStyle *style)
{
    switch (icon) {
    case platform::DialogIcon::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case platform::DialogIcon::Error:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case platform::DialogIcon::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case platform::DialogIcon::Question:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case platform::DialogIcon::None:
        break;
    }
    return {};
}

} // namespace

TZqMessageDialogHelpLabel::TZqMessageDialogHelpLabel(QWidget *owner, const QString &helpTopic,
                                                     const QString &helpFile, const QString &caption)
    : QLabel(caption, owner), HelpFile(helpFile), HelpTopic(helpTopic)
{
    setObjectName(QStringLiteral("HelpLabel"));
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    setPalette(blue);
    setCursor(Qt::PointingHandCursor);
}

void TZqMessageDialogHelpLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        HelpLabelClick();
    QLabel::mousePressEvent(event);
}

void TZqMessageDialogHelpLabel::HelpLabelClick()
{
    ShowHtmlHelp(HelpFile, HelpTopic);
}

TZqMessageForm::TZqMessageForm(const platform::MessageDialogRequest &request, QWidget *parent)
    : TReadingOrderDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), HelpFile(request.helpFile),
      m_helpTopic(request.helpTopic)
{
    setWindowTitle(request.caption);
    // The dialog units below are measured in the font Qt assigns to QMessageBox.
    setFont(QApplication::font("QMessageBox"));
    setAutoFillBackground(true);
    // A white client area; the button panel later takes the Button role, so the panel stands apart
    // from it.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const DialogUnits units(fontMetrics());
    // Horizontal sizes are in quarters of units.x and vertical ones in eighths of units.y: with x
    // = 7 and y = 16 the margins come to 14 and 16 pixels.
    const int horizontalMargin = 8 * units.x / 4;
    const int verticalMargin = 8 * units.y / 8;
    const int horizontalSpacing = 10 * units.x / 4;
    const int buttonHeight = 14 * units.y / 8;
    const int buttonSpacing = 4 * units.x / 4;
    const bool withIcon = request.icon != platform::DialogIcon::None;

    // Buttons share one width: the widest caption without its mnemonic marker plus 18, but at
    // least 50 horizontal units, which is 87 pixels with x = 7.
    int buttonWidth = 50 * units.x / 4;
    for (const platform::DialogButton &button : request.buttons)
        buttonWidth = std::max(buttonWidth, fontMetrics().horizontalAdvance(WithoutMnemonics(button.caption)) + 18);

    // Without a parent the primary screen is used; with no screen at all the text may be 640
    // pixels wide.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    int textWidth = screen ? screen->geometry().width() / 2 : 640;
    // A request's maximum only narrows the width: zero, negative or larger values keep half the
    // screen width.
    if (request.maxTextWidth >= 1 && request.maxTextWidth < textWidth)
        textWidth = request.maxTextWidth;
    // A zero-height rectangle with word wrap yields the wrapped text's real size, which may be
    // narrower than textWidth.
    const QRect textBox =
        fontMetrics().boundingRect(QRect(0, 0, textWidth, 0), Qt::TextWordWrap | Qt::TextExpandTabs, request.text);

    int contentWidth = textBox.width();
    int contentHeight = textBox.height();
    // The icon sits left of the text, so it widens the content and sets its minimum height.
    if (withIcon) {
        contentWidth += IconSize + horizontalSpacing;
        contentHeight = std::max(contentHeight, IconSize);
    }
    const int textLeft = horizontalMargin + (withIcon ? IconSize + horizontalSpacing : 0);

    if (withIcon) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Image"));
        icon->setPixmap(IconFor(request.icon, style()).pixmap(IconSize, IconSize));
        icon->setGeometry(horizontalMargin, verticalMargin, IconSize, IconSize);
    }

    MessageLabel = new QLabel(request.text, this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setTextFormat(Qt::PlainText);
    MessageLabel->setGeometry(textLeft, verticalMargin, textBox.width(), textBox.height());

    // The optional controls stack under the text; the content grows to hold them.
    const auto placeBelow = [&](QWidget *control, int width) {
        // Each control goes one margin below everything placed so far, at the text's left edge.
        // The width is counted from the left margin, so a control reaching past the text widens
        // the content.
        control->setGeometry(textLeft, verticalMargin + contentHeight + verticalMargin, width,
                             control->sizeHint().height());
        contentWidth = std::max(contentWidth, control->geometry().right() + 1 - horizontalMargin);
        contentHeight += verticalMargin + control->height();
    };
    if (request.withDontShowAgain) {
        DontShowAgainBox = new QCheckBox(request.dontShowAgainCaption, this);
        DontShowAgainBox->setObjectName(QStringLiteral("DontShowAgainBox"));
        DontShowAgainBox->setChecked(request.dontShowAgainChecked);
        // The check box gets a fixed width rather than its size hint.
        placeBelow(DontShowAgainBox, CheckBoxWidth);
    }
    if (!request.helpFile.isEmpty()) {
        auto *link = new TZqMessageDialogHelpLabel(this, request.helpTopic, request.helpFile, request.helpLinkCaption);
        // Placed after the check box, so the link sits beneath it when both exist.
        placeBelow(link, link->sizeHint().width());
    }

    const int buttonCount = static_cast<int>(request.buttons.size());
    // With three 87-pixel buttons and 7-pixel spacing the row is 3 × 87 + 2 × 7 = 275 pixels wide;
    // no buttons give 0.
    const int groupWidth = buttonCount * buttonWidth + std::max(0, buttonCount - 1) * buttonSpacing;
    // Two spacings above and two below the button: x = 7 and a button height of 28 make a 56-pixel
    // panel.
    const int panelHeight = 4 * buttonSpacing + buttonHeight;
    // The wider of content and button row sets the width. The height adds a margin above and below
    // the content, then the panel.
    const int clientWidth = 2 * horizontalMargin + std::max(contentWidth, groupWidth);
    const int clientHeight = contentHeight + 2 * verticalMargin + panelHeight;
    // The size is fixed because every child is placed at absolute coordinates that a resize would
    // not move.
    setFixedSize(clientWidth, clientHeight);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ButtonPanel"));
    panel->setGeometry(0, clientHeight - panelHeight, clientWidth, panelHeight);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Button);

    // The row is right-aligned, and the buttons follow left to right in the request's order.
    int left = clientWidth - horizontalMargin - groupWidth;
    for (int index = 0; index < buttonCount; ++index) {
        const platform::DialogButton &described = request.buttons[index];
        auto *button = new QPushButton(described.caption, panel);
        button->setObjectName(described.name);
        button->setGeometry(left, (panelHeight - buttonHeight) / 2, buttonWidth, buttonHeight);
        left += buttonWidth + buttonSpacing;
        // Kept in button order for the copied text.
        m_buttonCaptions << described.caption;
        // An mrNone button opens help and leaves the dialog open; every other button ends exec
        // with its modal result.
        if (described.modalResult == mrNone) {
            connect(button, &QPushButton::clicked, this, &TZqMessageForm::HelpButtonClick);
        } else {
            const int result = described.modalResult;
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        // An index outside the buttons matches none, leaving no default, or no cancel button with
        // the result staying mrCancel.
        if (index == request.defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
        // Having a cancel button is what lets Escape close the dialog.
        if (index == request.cancelButton) {
            m_hasCancelButton = true;
            m_cancelResult = described.modalResult;
        }
    }
}

bool TZqMessageForm::IsDontShowAgainChecked() const
{
    // The box is null when the request asked for none, which reads as unchecked.
    return DontShowAgainBox && DontShowAgainBox->isChecked();
}

QString TZqMessageForm::GetFormText() const
{
    QString buttons;
    for (const QString &caption : m_buttonCaptions)
        buttons += WithoutMnemonics(caption) + QStringLiteral("   ");
    return DashLine + LineEnd + windowTitle() + LineEnd + DashLine + LineEnd + MessageLabel->text() + LineEnd +
           DashLine + LineEnd + buttons + LineEnd + DashLine + LineEnd;
}

void TZqMessageForm::WriteToClipboard() const
{
    QGuiApplication::clipboard()->setText(GetFormText());
}

void TZqMessageForm::reject()
{
    // Title-bar closing ends with the cancel button's result, or mrCancel without one. Escape gets
    // here only when a cancel button exists.
    done(m_cancelResult);
}

void TZqMessageForm::keyPressEvent(QKeyEvent *event)
{
    CustomKeyDown(event);
    // Keys left ignored get QDialog's handling, such as Return pressing the default button and
    // Escape calling reject.
    if (!event->isAccepted())
        QDialog::keyPressEvent(event);
}

void TZqMessageForm::CustomKeyDown(QKeyEvent *event)
{
    // Copy beeps and takes the whole dialog text, not a selection.
    if (event->matches(QKeySequence::Copy)) {
        QApplication::beep();
        WriteToClipboard();
        event->accept();
        return;
    }
    // Escape stands for the cancel button; a dialog without one stays open.
    if (event->key() == Qt::Key_Escape && !m_hasCancelButton) {
        event->accept();
        return;
    }
    // Ignored explicitly, because a key event arrives accepted and keyPressEvent would otherwise
    // skip QDialog's handling.
    event->ignore();
}

void TZqMessageForm::HelpButtonClick()
{
    ShowHtmlHelp(HelpFile, m_helpTopic);
}

std::unique_ptr<TZqMessageForm> CreateMessageDialogEx(const QString &text, TMsgDlgType type, TZqMsgDlgButtons buttons,
                                                      TZqMsgDlgBtn defaultButton, int maxTextWidth, bool remember,
                                                      int messageId, bool checkBoxChecked, const QString &helpFile,
                                                      const QString &helpTopic)
{
    // The active window may be null, and the form then measures against the primary screen.
    return std::make_unique<TZqMessageForm>(MessageDialogRequestFor(text, type, buttons, defaultButton, maxTextWidth,
                                                                     remember, messageId, checkBoxChecked, helpFile,
                                                                     helpTopic),
                                            QApplication::activeWindow());
}

std::unique_ptr<TZqMessageForm> CreateMessageDialogDefault(const QString &text, TMsgDlgType type,
                                                           TZqMsgDlgButtons buttons, int maxTextWidth, bool remember,
                                                           int messageId, bool checkBoxChecked,
                                                           const QString &helpFile, const QString &helpTopic)
{
    // The default button is derived from the button set by DefaultButtonOf; everything else passes
    // through unchanged.
    return CreateMessageDialogEx(text, type, buttons, DefaultButtonOf(buttons), maxTextWidth, remember, messageId,
                                 checkBoxChecked, helpFile, helpTopic);
}
