#include "functions/ZqCommonFunctions.h"

namespace {

// 0 equal, 1 greater, 2 smaller
int CompareNumbers(quint32 first, quint32 second)
{
    return first == second ? 0 : (first > second ? 1 : 2);
}

} // namespace

int CompareVersions(const TVersion &first, const TVersion &second, int depth)
{
    if (const int result = CompareNumbers(first.Major, second.Major))
        return result;
    if (depth != 0 && depth != 2)
        return 0;
    if (const int result = CompareNumbers(first.Minor, second.Minor))
        return result;
    if (depth == 2)
        return 0;
    if (const int result = CompareNumbers(first.Release, second.Release))
        return result;
    return CompareNumbers(first.Build, second.Build);
}

int CompareVersionText(const TVersion &version, const QString &versionText, int depth)
{
    return CompareVersions(version, TVersion::CreateFromText(versionText), depth);
}

TOfficeVersion OfficeVersionOf(const std::optional<TVersion> &version)
{
    if (!version)
        return ovUnknown;
    switch (version->Major) {
    case 9: return ov2000;
    case 10: return ovXP;
    case 11: return ov2003;
    case 12: return ov2007;
    case 13: return ov2010v13;
    case 14: return ov2010;
    default: return ovUnknown;
    }
}
