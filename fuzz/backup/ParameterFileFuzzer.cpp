// Parameter files arrive as command-line arguments and may come from anywhere.
// A file that loads must save to bytes that load and save to the same bytes.
#include "FuzzInput.h"
#include "backup/ParameterFile.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// A private prefix and data folder, so the key and any prefix stay out of
// the real home.
QString WorkFolder()
{
    static QTemporaryDir folder;
    static const bool prepared = [] {
        qputenv("WINEPREFIX", QFile::encodeName(folder.filePath("prefix")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
        return true;
    }();
    (void)prepared;
    return folder.path();
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray LoadAndSave(const QString &from, const QString &to)
{
    TParameterFile file({TVersion(2, 1, 0, 25), QStringLiteral("Outlook"), 30, QStringLiteral(".kep")});
    file.LoadFromFile(from, false);
    if (file.LoadResult() != plrLoaded)
        return {};
    file.SaveToFile(to, file.Settings(), file.FileSelections(), file.CategorySelection());
    return ReadAll(to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = WorkFolder();
    const QString input = folder + QStringLiteral("/input.kep");
    if (!fuzzing::WriteInput(input, data, size))
        return 0;
    const QByteArray saved = LoadAndSave(input, folder + QStringLiteral("/saved.kep"));
    if (saved.isEmpty())
        return 0;
    if (LoadAndSave(folder + QStringLiteral("/saved.kep"), folder + QStringLiteral("/again.kep")) != saved)
        std::abort();
    return 0;
}
