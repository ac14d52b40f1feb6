#pragma once

#include <QImage>
#include <QString>

class QWidget;

// What the user sees of a window: a real screen grab on a display (Xvfb),
// the widget's own rendering on the offscreen platform.
QImage Screenshot(QWidget &window);

// Saves the picture under the test artefacts; returns its path.
QString SaveArtefact(const QImage &image, const QString &fileName);
