/*
 * Drives a file-name label whose hint appears after the pointer rests on it. One single-shot timer
 * serves two phases. Entering the label starts it for RestBeforeHint. Its first timeout creates
 * the hint and restarts it for HintShownFor, and its second timeout hides the hint. Leaving the
 * label cancels either phase.
 */
#include "app/restore/ODRMLabel.h"

#include <QCursor>
#include <QEnterEvent>

TODRMLabel::TODRMLabel(QWidget *parent, const TODRMTexts &texts) : QLabel(parent), m_texts(texts)
{
    setTextFormat(Qt::PlainText);
    setMouseTracking(true);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { TimerFired(); });
    // An empty path starts the label in black with the arrow cursor.
    SetPath(QString());
}

TODRMLabel::~TODRMLabel() = default;

void TODRMLabel::SetName(const QString &name)
{
    m_name = name;
    setAccessibleName(name);
    ShowElided();
}

// A name with a path is blue and offers its hint with the help cursor.
void TODRMLabel::SetPath(const QString &path)
{
    m_path = path;
    const bool hasPath = !path.trimmed().isEmpty();
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, hasPath ? QColor(Qt::blue) : QColor(Qt::black));
    setPalette(palette);
    setCursor(hasPath ? Qt::WhatsThisCursor : Qt::ArrowCursor);
    setAccessibleDescription(path);
}

void TODRMLabel::ShowElided()
{
    // Elides from the stored full name each time, so widening the label brings back text that was
    // cut.
    setText(fontMetrics().elidedText(m_name, Qt::ElideRight, width()));
}

void TODRMLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    ShowElided();
}

void TODRMLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // Names without a path get neither the underline nor the timer, so no hint appears for them.
    if (m_path.trimmed().isEmpty())
        return;
    m_timer.start(RestBeforeHint);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void TODRMLabel::TimerFired()
{
    if (m_hint) {
        HideHint();
        return;
    }
    m_hint = std::make_unique<TODRMHint>(m_texts, m_path, m_size, m_comment);
    m_hint->ShowAtMouse(QCursor::pos());
    m_timer.start(HintShownFor);
}

void TODRMLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    if (m_hint)
        m_hint->ShowAtMouse(QCursor::pos());
}

void TODRMLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    m_timer.stop();
    HideHint();
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
}

void TODRMLabel::HideHint()
{
    m_timer.stop();
    if (m_hint)
        m_hint->Hide();
    // Resetting destroys the hint and its window, so the next rest builds a fresh hint from the
    // current path, size and comment.
    m_hint.reset();
}
