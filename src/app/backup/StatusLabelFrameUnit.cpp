/*
 * Keeps a frame's status labels by category index and switches a label between its plain caption
 * and the refused-entries caption. While the mark is on, m_plainCaptions holds the plain text, so
 * clearing the mark restores exactly what was shown before.
 */
#include "app/backup/StatusLabelFrameUnit.h"

#include "app/backup/RefusedEntriesMark.h"
#include "app/controls/ZqGlyphLabel.h"
#include "platform/Exception.h"

TStatusLabelFrame::TStatusLabelFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusLabelFrame"));
    TStatusLabelFrame::BuildLabelList();
}

void TStatusLabelFrame::BuildLabelList()
{
    m_labels.clear();
}

TZqGlyphLabel *TStatusLabelFrame::GetLabel(int index) const
{
    ZqAssert(index >= 0 && index < LabelCount(), QStringLiteral("Index Error"));
    return m_labels[std::size_t(index)];
}

void TStatusLabelFrame::SetLabel(int index, TZqGlyphLabel *label)
{
    ZqAssert(index >= 0 && index < LabelCount(), QStringLiteral("Index Error"));
    m_labels[std::size_t(index)] = label;
}

void TStatusLabelFrame::DisableAll()
{
    for (TZqGlyphLabel *label : m_labels)
        if (label)
            label->setEnabled(false);
}

void TStatusLabelFrame::MarkRefusedEntries(int index, bool refused)
{
    TZqGlyphLabel *shown = GetLabel(index);
    // An index is in m_plainCaptions exactly while its label is marked, so a call that asks for
    // the present state changes nothing; an unset label is skipped too.
    if (!shown || refused == m_plainCaptions.contains(index))
        return;
    TZqGlyphLabel &label = *shown;
    const QString caption =
        refused ? RefusedEntriesMark::Marked(*m_plainCaptions.insert(index, label.text())) : m_plainCaptions.take(index);
    label.setText(caption);
    label.setWordWrap(refused);
    QSizePolicy policy = label.sizePolicy();
    // An ignored horizontal hint together with height-for-width lets the layout keep the column's
    // width and give the wrapped caption more lines instead.
    policy.setHorizontalPolicy(refused ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    policy.setHeightForWidth(refused);
    label.setSizePolicy(policy);
}
