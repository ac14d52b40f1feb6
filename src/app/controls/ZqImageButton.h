#pragma once

#include "app/controls/ButtonImaging.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>

// A focusable button that paints itself from a picture per state, with an
// optional glyph and a caption. All instances share one hover timer, so at
// most one of them shows its hover picture.
class TZqImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class TDrawState { Up, Disabled, Down, Latched };
    enum class TPicture { None, Normal, Over, Down, Disabled, NormalBlended };

    explicit TZqImageButton(QWidget *parent = nullptr);
    ~TZqImageButton() override;

    const QImage &ImageNormal() const { return m_imageNormal; }
    void SetImageNormal(const QImage &image);
    const QImage &ImageOver() const { return m_imageOver; }
    void SetImageOver(const QImage &image);
    const QImage &ImageDown() const { return m_imageDown; }
    void SetImageDown(const QImage &image);
    const QImage &ImageDisabled() const { return m_imageDisabled; }
    void SetImageDisabled(const QImage &image);
    const QImage &Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    ButtonImaging::TGlyphLayout Layout() const { return m_layout; }
    void SetLayout(ButtonImaging::TGlyphLayout layout);
    int Margin() const { return m_margin; }
    void SetMargin(int margin); // values below -1 are refused
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing);
    bool Default() const { return m_default; }
    void SetDefault(bool value);
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    // The caption's colour over the hover and down pictures; without one the
    // caption keeps the palette's ButtonText there too.
    QColor CaptionColourOver() const { return m_captionColourOver; }
    void SetCaptionColourOver(const QColor &colour);
    bool TabStop() const { return focusPolicy() == Qt::StrongFocus; }
    void SetTabStop(bool tabStop);

    bool MouseInside() const { return m_mouseInside; }
    TDrawState DrawState() const;
    // Which picture the button shows in its current state.
    TPicture CurrentPicture() const;
    // Where the glyph and the caption go in the current state.
    ButtonImaging::GlyphCaptionPlacement CurrentPlacement() const;

    // The button that shows its hover picture, if any.
    static TZqImageButton *HoveredButton();

    QSize sizeHint() const override;

protected:
    virtual void LoadImages() {}
    virtual void SetFonts();
    // Sizes the button to its normal picture (after the pictures are loaded).
    void AdoptImageSize();
    void SetLayoutHeight(int height) { m_layoutHeight = height; }

    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void StartHover();
    void MouseLeaveHandling();
    void CheckHover();
    void ApplyModalResult();
    QSize GlyphSize() const;
    QSize CaptionSize() const;
    QImage ParentBackground() const;

    QImage m_imageNormal;
    QImage m_imageOver;
    QImage m_imageDown;
    QImage m_imageDisabled;
    QImage m_glyph;
    QColor m_captionColourOver;
    int m_numGlyphs = 1;
    ButtonImaging::TGlyphLayout m_layout = ButtonImaging::TGlyphLayout::Left;
    int m_margin = -1;
    int m_spacing = 4;
    bool m_default = false;
    int m_modalResult = 0;
    int m_layoutHeight = 0;
    bool m_mouseInside = false;
    bool m_pressedByMouse = false;
};
