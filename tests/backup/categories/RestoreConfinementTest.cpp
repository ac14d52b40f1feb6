#include "backup/categories/RestoreConfinement.h"

#include "fixtures/TemporaryPrefix.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TargetCase
{
    const char *name;
    const char *target;
    bool inside;
};

void PrintTo(const TargetCase &entry, std::ostream *out)
{
    *out << entry.name;
}

class RestoreConfinement : public testing::TestWithParam<TargetCase>
{
protected:
    static void SetUpTestSuite() { s_prefix = new fixtures::TemporaryPrefix; }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }

    static fixtures::TemporaryPrefix *s_prefix;
};

fixtures::TemporaryPrefix *RestoreConfinement::s_prefix = nullptr;

TEST_P(RestoreConfinement, KeepsTargetsBelowTheRoot)
{
    const TargetCase &entry = GetParam();
    EXPECT_EQ(IsInsideRestoreRoots(entry.target, {"C:\\Restore\\"}), entry.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RestoreConfinement,
    testing::Values(TargetCase{"PlainFile", "C:\\Restore\\a.txt", true},
                    TargetCase{"OtherCaseAndSlashes", "c:/restore//Sub/a.txt", true},
                    TargetCase{"DotInside", "C:\\Restore\\Sub\\.\\a.txt", true},
                    TargetCase{"UpAndBackIn", "C:\\Restore\\Sub\\..\\a.txt", true},
                    TargetCase{"ClimbsOut", "C:\\Restore\\..\\Windows\\win.ini", false},
                    TargetCase{"ClimbsOutWithSlashes", "C:/Restore/Sub/../../x.txt", false},
                    TargetCase{"ClimbsAboveDrive", "C:\\..\\..\\x.txt", false},
                    TargetCase{"OtherDrive", "D:\\Restore\\a.txt", false},
                    TargetCase{"HostRootDrive", "Z:\\etc\\passwd", false},
                    TargetCase{"HostPath", "/etc/passwd", false},
                    TargetCase{"SiblingWithSamePrefix", "C:\\RestoreX\\a.txt", false},
                    TargetCase{"RootItself", "C:\\Restore\\", false},
                    TargetCase{"Relative", "Restore\\a.txt", false},
                    TargetCase{"NetworkShare", "\\\\server\\share\\a.txt", false},
                    TargetCase{"DataStream", "C:\\Restore\\a.txt:hidden", false},
                    TargetCase{"DisguisedDots", "C:\\Restore\\.. \\x.txt", false},
                    TargetCase{"ThreeDots", "C:\\Restore\\...\\x.txt", false}),
    [](const testing::TestParamInfo<TargetCase> &info) { return std::string(info.param.name); });

TEST_F(RestoreConfinement, RefusesALinkBelowTheRootThatLeadsOut)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(s_prefix->HostPath("drive_c/Restore/Real")));
    ASSERT_TRUE(QFile::link(outside.path(), s_prefix->HostPath("drive_c/Restore/Link")));

    EXPECT_TRUE(IsInsideRestoreRoots("C:\\Restore\\Real\\a.txt", {"C:\\Restore\\"}));
    EXPECT_FALSE(IsInsideRestoreRoots("C:\\Restore\\Link\\a.txt", {"C:\\Restore\\"}));
    EXPECT_FALSE(IsInsideRestoreRoots("C:\\Restore\\Link\\New\\a.txt", {"C:\\Restore\\"}));
}

TEST_F(RestoreConfinement, RefusalNamesThePathAndTheCategory)
{
    try {
        ConfineRestoreTarget("C:\\Restore\\..\\x.txt", {"C:\\Restore\\"}, "Signatures");
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(), "The file \"C:\\Restore\\..\\x.txt\" of the data category \"Signatures\" was not "
                                   "restored: its place lies outside the folders of that category.");
    }
    EXPECT_EQ(ConfineRestoreTarget("c:/Restore/a.txt", {"C:\\Restore\\"}, "Signatures"), "C:\\Restore\\a.txt");
}

} // namespace
