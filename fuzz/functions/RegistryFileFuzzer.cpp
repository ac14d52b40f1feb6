// Reads arbitrary bytes as a .reg file. What the model writes must read back
// to the same keys with the same values, and from then on to the same text;
// every value's data must be readable.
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

// Every key's path (as the lookups compare it) with the values read into it.
void DescribeKeys(const TRegTreeNode &node, const QString &path, QStringList &described)
{
    described << QLatin1Char('[') + path + QLatin1Char(']');
    for (const TRegValue &value : node.Values)
        described << value.Name + u'|' + QString::number(value.DataType) + u'|' + value.Data + u'|' + value.RawLine;
    for (const auto &child : node.Subkeys)
        DescribeKeys(*child, path + child->Name + QLatin1Char('\\'), described);
}

QStringList KeysAndValues(TZqRegistryTree &tree)
{
    QStringList described;
    DescribeKeys(tree.Root(), QString(), described);
    return described;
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
    if (KeysAndValues(second) != KeysAndValues(tree))
        std::abort();
    const QStringList rewritten = second.ExportKey(QString());
    if (rewritten != written)
        std::abort();
    return 0;
}
