#pragma once

#include <QByteArrayView>

#include <optional>

// The fixed file information of a PE image's version resource
// (VS_FIXEDFILEINFO inside VS_VERSIONINFO), read without the system's loader.
struct TPeFixedVersion
{
    quint32 FileVersionMS = 0;
    quint32 FileVersionLS = 0;
    quint32 ProductVersionMS = 0;
    quint32 ProductVersionLS = 0;
};

// None when the bytes are no PE image or it has no version resource.
std::optional<TPeFixedVersion> ReadPeFixedVersion(QByteArrayView image);
