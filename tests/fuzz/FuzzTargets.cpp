// The fuzz targets of the function library, the platform layer and the
// backup engine.
#include "FuzzRegression.h"

#include <QDir>
#include <QStringList>

extern "C" int FuzzFileInfoIni(const std::uint8_t *data, std::size_t size);
extern "C" int FuzzRegistryFile(const std::uint8_t *data, std::size_t size);
extern "C" int FuzzWineRegistryFile(const std::uint8_t *data, std::size_t size);
extern "C" int FuzzRegFileImport(const std::uint8_t *data, std::size_t size);
extern "C" int FuzzParameterFile(const std::uint8_t *data, std::size_t size);

namespace fuzzing {

namespace {

const FuzzTarget Targets[] = {
    {"fuzz_file_info_ini", FuzzFileInfoIni},
    {"fuzz_registry_file", FuzzRegistryFile},
    {"fuzz_wine_registry_file", FuzzWineRegistryFile},
    {"fuzz_reg_file_import", FuzzRegFileImport},
    {"fuzz_parameter_file", FuzzParameterFile},
};

INSTANTIATE_TEST_SUITE_P(Others, FuzzRegression, testing::ValuesIn(Targets), FuzzTargetName);

// A folder named after no target would keep its inputs without running them.
TEST(FuzzRegressionFolders, EachIsNamedAfterAFuzzTarget)
{
    const QStringList targets = QStringLiteral(FUZZ_TARGET_NAMES).split(u',');
    const QDir regressions(QStringLiteral(FUZZ_REGRESSIONS_DIR));
    for (const QString &folder : regressions.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(targets.contains(folder)) << folder.toStdString();
}

} // namespace

} // namespace fuzzing
