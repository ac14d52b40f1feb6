#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// One profile that Firefox's "profiles.ini" names.
struct TFirefoxProfileFolder
{
    QString Name;
    // The profile's folder, ending with a backslash.
    QString Folder;
};

// The profiles of a "profiles.ini" text (UTF-8, as Firefox writes it), in
// file order: every section whose name begins with "Profile" and has a
// "Path". A relative path ("IsRelative" not 0, the default) lies below the
// Firefox folder, its "/" read as "\"; an absolute one is taken as written.
// A section or value named twice counts where it first appears, as Windows
// reads INI files.
std::vector<TFirefoxProfileFolder> ReadFirefoxProfilesIni(const QByteArray &text, const QString &firefoxFolder);
