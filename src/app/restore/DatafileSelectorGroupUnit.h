#pragma once

#include "app/restore/ODRMModel.h"

#include <QFrame>

#include <vector>

class QLabel;
class TDatafileSelector;

// The rows of one kind of data file under a headline and a description.
// The group shows its model's rows and passes what the user does in a row
// to the model, which keeps the rules across rows.
class TDatafileSelectorGroup : public QFrame
{
    Q_OBJECT

public:
    TDatafileSelectorGroup(QWidget *parent, const TODRMTexts &texts, TODRMGroupModel &model);

    int Kind() const { return m_model.Kind(); }
    const std::vector<TDatafileSelector *> &Rows() const { return m_rows; }
    // Shows the model's state in every row.
    void ShowRows();

signals:
    // A row's action changed.
    void OnChange();

private:
    void SelectorActionChanged(std::size_t row, int index);
    void SelectorTargetChanged(std::size_t row, int index);

    TODRMGroupModel &m_model;
    QLabel *m_headline;
    QLabel *m_description;
    std::vector<TDatafileSelector *> m_rows;
};
