/*
 * Captures a widget as an RGB32 image and writes images into the test artefacts folder. Under xcb
 * it grabs the window from its screen; on other platforms it uses the widget's own rendering.
 */
#include "ScreenshotSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

QImage Screenshot(QWidget &window)
{
    // Lets queued events, paints included, run for 200 ms before the grab.
    QTest::qWait(200);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString SaveArtefact(const QImage &image, const QString &fileName)
{
    // mkpath creates the artefacts folder when it is missing, so the save below has a folder to
    // write into.
    const QDir folder(QStringLiteral(SERRAVEL_TEST_ARTEFACTS));
    folder.mkpath(QStringLiteral("."));
    const QString path = folder.filePath(fileName);
    image.save(path);
    return path;
}
