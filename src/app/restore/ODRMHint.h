#pragma once

#include "backup/outlook/OLDatafile.h"

#include <QFrame>
#include <QPoint>

#include <memory>

class QLabel;

// The small window that tells where a backed-up data file came from: a
// black frame, an orange strip with a picture, and the original path, size
// and comment.
class TODRMHintForm : public QFrame
{
public:
    TODRMHintForm(const TODRMTexts &texts, const QString &path, const QString &size, const QString &comment);

private:
    QLabel *AddRow(QWidget *panel, const QString &name, const QString &caption, int row);
};

class TODRMHint
{
public:
    TODRMHint(const TODRMTexts &texts, const QString &path, const QString &size, const QString &comment);
    ~TODRMHint();

    // Shows the hint below and right of the pointer; when shown, only moves it.
    void ShowAtMouse(QPoint pointer);
    void Hide();
    const TODRMHintForm &Form() const { return *m_form; }
    TODRMHintForm &Form() { return *m_form; }

private:
    std::unique_ptr<TODRMHintForm> m_form;
};
