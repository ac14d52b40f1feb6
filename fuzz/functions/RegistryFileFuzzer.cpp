// Reads arbitrary bytes as a .reg file. What the model writes must read back
// to the same keys, and from then on to the same text; every value's data
// must be readable. (A string left open at the end of one of two sections of
// the same key may take in the lines of the other once the sections are
// joined, so the text itself is compared from the second writing on.)
#include "functions/ZqFileFunctions.h"
#include "functions/ZqRegistryFile.h"

#include <cstdlib>

namespace {

void ReadEveryValue(TZqRegistryTree &tree, const TRegTreeNode &node, const QString &path)
{
    if (!path.isEmpty() && tree.OpenKey(path)) {
        (void)tree.GetSubkeyNames();
        for (const TRegValue &value : node.Values)
            (void)tree.ReadBinaryHex(value.Name);
    }
    for (const auto &child : node.Subkeys)
        ReadEveryValue(tree, *child, path + child->Name + QLatin1Char('\\'));
}

QStringList KeyLines(const QStringList &lines)
{
    QStringList keys;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1Char('[')))
            keys << line;
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TZqRegistryTree tree;
    tree.Load(StringListFromBytes(bytes));
    ReadEveryValue(tree, tree.Root(), QString());
    const QStringList written = tree.ExportKey(QString());

    TZqRegistryTree second;
    second.Load(written);
    const QStringList rewritten = second.ExportKey(QString());
    if (KeyLines(rewritten) != KeyLines(written))
        std::abort();

    TZqRegistryTree third;
    third.Load(rewritten);
    if (third.ExportKey(QString()) != rewritten)
        std::abort();
    return 0;
}
