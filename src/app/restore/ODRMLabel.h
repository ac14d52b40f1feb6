#pragma once

#include "app/restore/ODRMHint.h"

#include <QLabel>
#include <QTimer>

#include <memory>

// The name of a backed-up data file, cut with an ellipsis to its column.
// Resting the pointer on a name that has a path shows the file's original
// path, size and comment for a while.
class TODRMLabel : public QLabel
{
public:
    TODRMLabel(QWidget *parent, const TODRMTexts &texts);
    ~TODRMLabel() override;

    void SetName(const QString &name);
    const QString &Name() const { return m_name; }
    void SetPath(const QString &path);
    void SetSizeText(const QString &size) { m_size = size; }
    void SetComment(const QString &comment) { m_comment = comment; }

    // The hint while it is shown.
    const TODRMHint *Hint() const { return m_hint.get(); }

    static constexpr int RestBeforeHint = 1000;
    static constexpr int HintShownFor = 10000;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void TimerFired();
    void HideHint();
    void ShowElided();

    const TODRMTexts &m_texts;
    QTimer m_timer;
    std::unique_ptr<TODRMHint> m_hint;
    QString m_name;
    QString m_path;
    QString m_size;
    QString m_comment;
};
