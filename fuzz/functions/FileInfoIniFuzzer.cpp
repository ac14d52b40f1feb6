// Reads arbitrary text as a typed INI document. A document that was read must
// write a text that reads back to the same text (when its names are short
// enough for the 80-column heads).
#include "functions/FileInfoIni.h"

#include <cstdlib>

namespace {

bool NamesFitTheirHeads(const TFileInfoIni &document)
{
    for (int s = 0; s < document.GetSectionCount(); ++s) {
        const TFileInfoIniSection &section = *document.GetSection(s);
        for (int v = 0; v < section.Count(); ++v) {
            if (section.GetValueByIndex(v)->Name.size() > 60)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const TFileInfoIni document = TFileInfoIni::CreateFromText(text);
    const QString written = document.SaveToText();
    if (!NamesFitTheirHeads(document))
        return 0;
    const QString again = TFileInfoIni::CreateFromText(written).SaveToText();
    if (again != written)
        std::abort();
    return 0;
}
