/*
 * Builds and places the floating hint window for a backed-up data file. TODRMHintForm lays out a
 * black one-pixel frame that holds an orange strip with the help picture and a white grid of bold
 * captions, colons and plain-text values. It sizes the value column from the texts it is given.
 * TODRMHint owns one form and only moves or hides it; the form is a parentless, frameless tool-tip
 * window that does not accept focus, so it floats above the table without taking the focus away.
 */
#include "app/restore/ODRMHint.h"

#include "app/controls/SkinPictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int ArrowWidth = 22;
// The value column ends at this distance from the panel's left edge.
constexpr int MaxValueRight = 440;

// Returns a child frame that fills its background with the given colour and draws its text in
// black.
QFrame *ColouredPanel(QWidget *parent, const char *name, QColor colour)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);
    return panel;
}

} // namespace

TODRMHintForm::TODRMHintForm(const TODRMTexts &texts, const QString &path, const QString &size,
                             const QString &comment)
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("ODRMHintForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    QFrame *arrowPanel = ColouredPanel(this, "ArrowPanel", QColor(0xff, 0xd2, 0x53));
    arrowPanel->setFixedWidth(ArrowWidth);
    auto *picture = new QLabel(arrowPanel);
    picture->setPixmap(QPixmap::fromImage(LoadSkinPicture(QLatin1String(SkinNames::HelpIcon))));
    picture->setGeometry(3, 4, 16, 16);
    layout->addWidget(arrowPanel);

    QFrame *infoPanel = ColouredPanel(this, "InfoPanel", Qt::white);
    auto *grid = new QGridLayout(infoPanel);
    grid->setContentsMargins(6, 4, 11, 4);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(2);
    // Each AddRow call adds a caption, a colon and a value label to the grid. Only the value
    // labels are kept, in the order path, size, comment, which matches valueTexts below.
    const QList<QLabel *> values = {AddRow(infoPanel, QStringLiteral("Path"), texts.OriginalPathCaption, 0),
                                    AddRow(infoPanel, QStringLiteral("Size"), texts.FileSizeCaption, 1),
                                    AddRow(infoPanel, QStringLiteral("Comment"), texts.CommentCaption, 2)};
    const QStringList valueTexts = {path, size, comment};

    // The colon column stands 15 pixels right of the widest caption; the
    // values get what is left up to the panel's limit, a long path elided in
    // its middle.
    int captionWidth = 0;
    for (const QString &caption : {texts.OriginalPathCaption, texts.FileSizeCaption, texts.CommentCaption})
        captionWidth = std::max(captionWidth, QFontMetrics(values.front()->font()).horizontalAdvance(caption));
    grid->setColumnMinimumWidth(0, captionWidth + 10);
    // Worked example: with a widest caption of 60 pixels and the grid's left margin of 6, values
    // start at 60 + 15 + 5 + 6 = 86, which leaves at most 440 - 86 = 354 pixels for them.
    const int valueLeft = captionWidth + 15 + 5 + grid->contentsMargins().left();
    const QFontMetrics metrics(values.front()->font());
    int valueWidth = 0;
    for (const QString &text : valueTexts)
        valueWidth = std::max(valueWidth, metrics.horizontalAdvance(text));
    // The widest value plus 4 pixels, capped. In the example above a 500-pixel path gives min(504,
    // 354) = 354, and every value label gets that same fixed width.
    valueWidth = std::min(valueWidth + 4, MaxValueRight - valueLeft);
    for (int i = 0; i < values.size(); ++i) {
        values[i]->setText(metrics.elidedText(valueTexts[i], Qt::ElideMiddle, valueWidth));
        values[i]->setFixedWidth(valueWidth);
    }
    layout->addWidget(infoPanel);
    // Shrinks the window to its laid-out contents, so the hint is no larger than its texts.
    adjustSize();
}

QLabel *TODRMHintForm::AddRow(QWidget *panel, const QString &name, const QString &caption, int row)
{
    // The panel must already carry a QGridLayout, as the constructor gives it before adding rows.
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    auto *captionLabel = new QLabel(caption, panel);
    captionLabel->setObjectName(name + QStringLiteral("CapLb"));
    QFont bold = captionLabel->font();
    bold.setBold(true);
    captionLabel->setFont(bold);
    auto *colon = new QLabel(QStringLiteral(":"), panel);
    colon->setObjectName(name + QStringLiteral("ColonLb"));
    colon->setFont(bold);
    auto *value = new QLabel(panel);
    value->setObjectName(name + QStringLiteral("Lb"));
    // Plain text keeps a path or comment that contains markup characters from being read as rich
    // text.
    value->setTextFormat(Qt::PlainText);
    grid->addWidget(captionLabel, row, 0);
    grid->addWidget(colon, row, 1);
    grid->addWidget(value, row, 2);
    return value;
}

TODRMHint::TODRMHint(const TODRMTexts &texts, const QString &path, const QString &size, const QString &comment)
    : m_form(std::make_unique<TODRMHintForm>(texts, path, size, comment))
{
}

TODRMHint::~TODRMHint() = default;

void TODRMHint::ShowAtMouse(QPoint pointer)
{
    // The offset of 22 pixels right and 12 pixels down keeps the window off the pointer's own
    // spot.
    m_form->move(pointer.x() + 22, pointer.y() + 12);
    if (!m_form->isVisible())
        m_form->show();
}

void TODRMHint::Hide()
{
    m_form->hide();
}
