#pragma once

#include "app/backup/StatusLabelFrameUnit.h"

#include <array>

// The 30 status labels of the Outlook categories, in three columns.
class TOLStatusLabelFrame : public TStatusLabelFrame
{
    Q_OBJECT

public:
    explicit TOLStatusLabelFrame(QWidget *parent = nullptr);

    void ApplyTexts() override;

protected:
    void BuildLabelList() override;

private:
    static constexpr int LabelTotal = 30;
    std::array<TZqGlyphLabel *, LabelTotal> m_statusLabels{};
};
