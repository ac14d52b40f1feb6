#include "FuzzRegression.h"

#include <QDir>
#include <QFile>

namespace fuzzing {

namespace {

QDir InputsOf(const char *target)
{
    return QDir(QStringLiteral(FUZZ_REGRESSIONS_DIR)).filePath(QString::fromLatin1(target));
}

} // namespace

// A target aborts when an input breaks what it checks; the standard
// library's assertions and the sanitizers of the fuzz build abort likewise.
TEST_P(FuzzRegression, EveryKeptCrashInputRunsThrough)
{
    const QDir inputs = InputsOf(GetParam().name);
    for (const QString &name : inputs.entryList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(inputs.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        EXPECT_EQ(GetParam().entry(reinterpret_cast<const std::uint8_t *>(input.constData()),
                                   static_cast<std::size_t>(input.size())),
                  0);
    }
}

} // namespace fuzzing
