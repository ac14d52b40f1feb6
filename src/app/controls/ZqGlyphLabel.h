#pragma once

#include <QImage>
#include <QLabel>
#include <QList>

enum class TGlyphStatus { gsDefault, gsActive, gsFinished, gsDisabled };

// A label with a status glyph left of its text (the per-category progress
// labels). Each status has its picture; an image list (images 0 to 3) stands
// in for missing ones. Enabling shows the default glyph, disabling the
// disabled one.
class TZqGlyphLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TZqGlyphLabel(QWidget *parent = nullptr);

    QImage Glyph(TGlyphStatus status) const;
    void SetGlyph(TGlyphStatus status, const QImage &picture);
    QImage GlyphDefault() const { return Glyph(TGlyphStatus::gsDefault); }
    void SetGlyphDefault(const QImage &picture) { SetGlyph(TGlyphStatus::gsDefault, picture); }
    QImage GlyphActive() const { return Glyph(TGlyphStatus::gsActive); }
    void SetGlyphActive(const QImage &picture) { SetGlyph(TGlyphStatus::gsActive, picture); }
    QImage GlyphFinished() const { return Glyph(TGlyphStatus::gsFinished); }
    void SetGlyphFinished(const QImage &picture) { SetGlyph(TGlyphStatus::gsFinished, picture); }
    QImage GlyphDisabled() const { return Glyph(TGlyphStatus::gsDisabled); }
    void SetGlyphDisabled(const QImage &picture) { SetGlyph(TGlyphStatus::gsDisabled, picture); }
    TGlyphStatus GlyphStatus() const { return m_status; }
    void SetGlyphStatus(TGlyphStatus status);
    int GlyphSpacing() const { return m_spacing; }
    void SetGlyphSpacing(quint8 spacing);
    bool GlyphTransparent() const { return m_transparent; }
    void SetGlyphTransparent(bool value);
    // Images of one size; the first four stand in for missing glyph pictures.
    const QList<QImage> &ImageList() const { return m_imageList; }
    void SetImageList(const QList<QImage> &images);
    // Whether the label sizes itself to its text and glyph (a right-aligned
    // label keeps its right edge).
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);

    // The size of the largest glyph picture, else of the image list's images.
    QSize GlyphSize() const;
    // What the current status shows; null when nothing.
    QImage CurrentGlyph() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void GlyphChanged();

    QImage m_glyphs[4];
    TGlyphStatus m_status = TGlyphStatus::gsDefault;
    int m_spacing = 5;
    bool m_transparent = true;
    bool m_autoSize = true;
    bool m_enabledItself = true;
    QList<QImage> m_imageList;
};
