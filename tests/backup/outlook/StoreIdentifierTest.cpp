/*
 * Checks that StorePathFromIdentifier turns a hex-encoded store identifier into a file path. Each
 * case builds its identifier from readable text with HexOf, so only the hand-written groups such
 * as "ZZZZ" are raw digits.
 */
#include "backup/outlook/StoreIdentifier.h"

#include <gtest/gtest.h>

namespace {

// The hex text of UTF-16 little-endian bytes, as a store identifier holds them.
QString HexOf(const QString &text)
{
    // Each QChar is two bytes, so the byte count is twice the length.
    QByteArray bytes(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // Two upper-case digits per byte make four digits per character.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

struct IdentifierCase
{
    const char *name;
    QString identifier;
    QString path;
};

class StoreIdentifier : public testing::TestWithParam<IdentifierCase>
{
};

TEST_P(StoreIdentifier, DecodesTheStorePath)
{
    EXPECT_EQ(StorePathFromIdentifier(GetParam().identifier), GetParam().path);
}

// Two of these in a row form the pair the decoder searches for. The path starts after the last
// pair.
const QString Nul(1, QChar(0));

// The lambda names each run after the case's name, so every name must be a valid test name.
INSTANTIATE_TEST_SUITE_P(
    , StoreIdentifier,
    testing::Values(
        IdentifierCase{"PathAfterTheLastNulPair",
                       HexOf("\x38\xA1" + Nul + Nul + "mspst.dll" + Nul + Nul + "C:\\Mail\\Grüße.pst" + Nul),
                       "C:\\Mail\\Grüße.pst"},
        IdentifierCase{"WithoutNulPairTheWholeText", HexOf("D:\\a.pst"), "D:\\a.pst"},
        IdentifierCase{"GroupThatIsNoNumberIsSkipped", HexOf(Nul + Nul + "C:") + "ZZZZ" + HexOf("\\b.pst"),
                       "C:\\b.pst"},
        IdentifierCase{"ShortLastGroupReadAsItIs", HexOf(Nul + Nul + "x") + "41", "x" + QString(QChar(0x4100))},
        IdentifierCase{"SingleTrailingDigitIgnored", HexOf(Nul + Nul + "x") + "4", "x"}),
    [](const testing::TestParamInfo<IdentifierCase> &info) { return std::string(info.param.name); });

} // namespace
