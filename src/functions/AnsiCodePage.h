#pragma once

#include <QByteArray>
#include <QString>

// The system's ANSI code page (Windows-1252); characters it cannot hold
// become question marks.
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);
