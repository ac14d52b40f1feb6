#pragma once

#include <QLabel>

enum class TBevelStyle { blLowered, blRaised };

// A caption followed by a bevelled line across the rest of its width (page
// headings). Created 120 pixels wide; it grows in height to fit its text.
class TZqLineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TZqLineLabel(QWidget *parent = nullptr);

    TBevelStyle Style() const { return m_style; }
    void SetStyle(TBevelStyle style);
    // The gap between the text and the line.
    int Offset() const { return m_offset; }
    void SetOffset(int offset);
    // Shows the text in the highlight colour while the mouse is over it.
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool value) { m_hotTrack = value; }
    QString Version() const { return QStringLiteral("1.011"); }
    void SetVersion(const QString &) {}

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void SetTextRole(QPalette::ColorRole role);

    TBevelStyle m_style = TBevelStyle::blLowered;
    int m_offset = 4;
    bool m_hotTrack = false;
};
