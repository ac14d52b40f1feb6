#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <vector>

class TZqGlyphLabel;

// One status label per category index, which the process managers set to
// the progress of each category.
class TStatusLabelFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TStatusLabelFrame(QWidget *parent = nullptr);

    // EAssertionFailed ("Index Error") for an index outside the labels.
    virtual TZqGlyphLabel *GetLabel(int index) const;
    virtual void SetLabel(int index, TZqGlyphLabel *label);
    virtual void ApplyTexts() {}

    int LabelCount() const { return int(m_labels.size()); }
    // Disables every label that is set.
    void DisableAll();
    // Marks the label as that of a category whose entries a restore refuses,
    // or gives it back its plain caption. A marked caption wraps within the
    // label's column instead of widening it.
    void MarkRefusedEntries(int index, bool refused);

protected:
    // Builds the label array; the base empties it. Subclasses call it (and
    // ApplyTexts) at the end of their constructors.
    virtual void BuildLabelList();
    void SetLabels(std::vector<TZqGlyphLabel *> labels) { m_labels = std::move(labels); }

private:
    std::vector<TZqGlyphLabel *> m_labels;
    // The plain captions of the marked labels, by index.
    QHash<int, QString> m_plainCaptions;
};
