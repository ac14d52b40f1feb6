#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QRect>

// One stripe of a gradient band: its extent along the band and its colour.
struct TGradientStripe
{
    int start = 0;
    int length = 0;
    QColor colour;
};

// The stripes of a band of the given length from one colour to another; none
// when the colours are equal or the band is empty.
QList<TGradientStripe> GradientStripes(int length, const QColor &from, const QColor &to);

// A panel filled with a gradient of three colours: the first pair over
// Percent per cent of its length, the second pair over the rest (the info
// screen).
class TGPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TGPanel(QWidget *parent = nullptr);

    bool Active() const { return m_active; }
    void SetActive(bool value);
    QColor Color_1() const { return m_colours[0]; }
    void SetColor_1(const QColor &colour);
    QColor Color_2() const { return m_colours[1]; }
    void SetColor_2(const QColor &colour);
    QColor Color_3() const { return m_colours[2]; }
    void SetColor_3(const QColor &colour);
    // True: the colours change from left to right; False: from top to bottom.
    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool value);
    int Percent() const { return m_percent; }
    void SetPercent(int percent); // clamped to 1..100

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintBand(QPainter &painter, const QRect &area, int start, int length, const QColor &from,
                   const QColor &to) const;

    bool m_active = true;
    QColor m_colours[3];
    bool m_horizontal = true;
    int m_percent = 100;
};
