#include "samplemachine/PeImageWriter.h"

#include <QStringList>
#include <QtEndian>

#include <vector>

namespace samplemachine {

namespace {

constexpr quint32 kFileAlignment = 0x200;
constexpr quint32 kSectionAlignment = 0x1000;
constexpr quint32 kResourceRva = 0x1000;
constexpr quint16 kResourceTypeVersion = 16;
constexpr quint16 kLanguageEnglishUs = 0x0409;
constexpr quint16 kCodePageUnicode = 1200;

quint32 AlignUp(quint32 value, quint32 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Little-endian bytes appended in order.
class ByteWriter
{
public:
    void U16(quint16 value) { Append(qToLittleEndian(value)); }
    void U32(quint32 value) { Append(qToLittleEndian(value)); }
    void Bytes(const QByteArray &bytes) { m_bytes += bytes; }
    void PadTo(qsizetype size) { m_bytes.append(size - m_bytes.size(), '\0'); }
    void Align(qsizetype alignment) { PadTo((m_bytes.size() + alignment - 1) / alignment * alignment); }
    void PutU32(qsizetype offset, quint32 value) { qToLittleEndian(value, m_bytes.data() + offset); }
    void PutU16(qsizetype offset, quint16 value) { qToLittleEndian(value, m_bytes.data() + offset); }
    qsizetype Size() const { return m_bytes.size(); }
    const QByteArray &Data() const { return m_bytes; }

private:
    template <class T>
    void Append(T littleEndian)
    {
        m_bytes.append(reinterpret_cast<const char *>(&littleEndian), sizeof littleEndian);
    }

    QByteArray m_bytes;
};

QByteArray Utf16WithNul(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text + QChar(0)) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// One node of a version resource: key, value (text or binary) and children,
// each 32-bit aligned, the length fields filled in when written.
struct VersionNode
{
    QString key;
    QByteArray value;
    bool isText = false;
    std::vector<VersionNode> children;

    static VersionNode Text(const QString &key, const QString &text)
    {
        return {key, Utf16WithNul(text), true, {}};
    }

    QByteArray Encode() const
    {
        ByteWriter out;
        out.U16(0);
        out.U16(quint16(isText ? value.size() / 2 : value.size()));
        out.U16(isText ? 1 : 0);
        out.Bytes(Utf16WithNul(key));
        out.Align(4);
        out.Bytes(value);
        for (const VersionNode &child : children) {
            out.Align(4);
            out.Bytes(child.Encode());
        }
        out.PutU16(0, quint16(out.Size()));
        return out.Data();
    }
};

struct VersionParts
{
    quint32 mostSignificant = 0;
    quint32 leastSignificant = 0;
};

VersionParts ParseVersion(const QString &version)
{
    const QStringList parts = version.split(u'.');
    auto part = [&](int i) { return quint32(parts.value(i).toUInt() & 0xFFFF); };
    return {part(0) << 16 | part(1), part(2) << 16 | part(3)};
}

QByteArray FixedFileInfo(const VersionParts &version)
{
    ByteWriter out;
    out.U32(0xFEEF04BD); // signature
    out.U32(0x00010000); // structure version 1.0
    out.U32(version.mostSignificant);
    out.U32(version.leastSignificant);
    out.U32(version.mostSignificant);
    out.U32(version.leastSignificant);
    out.U32(0x3F);       // flags mask
    out.U32(0);          // flags
    out.U32(0x00040004); // VOS_NT_WINDOWS32
    out.U32(1);          // VFT_APP
    out.U32(0);          // subtype
    out.U32(0);          // date, high
    out.U32(0);          // date, low
    return out.Data();
}

QByteArray VersionResource(const QString &version, const QString &fileDescription, const QString &originalFileName)
{
    const QString languageBlock = QStringLiteral("%1%2")
                                      .arg(kLanguageEnglishUs, 4, 16, QLatin1Char('0'))
                                      .arg(kCodePageUnicode, 4, 16, QLatin1Char('0'))
                                      .toUpper();
    VersionNode strings{languageBlock, {}, true, {}};
    strings.children = {
        VersionNode::Text(QStringLiteral("CompanyName"), QStringLiteral("Microsoft Corporation")),
        VersionNode::Text(QStringLiteral("FileDescription"), fileDescription),
        VersionNode::Text(QStringLiteral("FileVersion"), version),
        VersionNode::Text(QStringLiteral("OriginalFilename"), originalFileName),
        VersionNode::Text(QStringLiteral("ProductName"), QStringLiteral("Microsoft Office 2010")),
        VersionNode::Text(QStringLiteral("ProductVersion"), version),
    };
    ByteWriter translation;
    translation.U16(kLanguageEnglishUs);
    translation.U16(kCodePageUnicode);

    VersionNode root{QStringLiteral("VS_VERSION_INFO"), FixedFileInfo(ParseVersion(version)), false, {}};
    root.children = {
        VersionNode{QStringLiteral("StringFileInfo"), {}, true, {strings}},
        VersionNode{QStringLiteral("VarFileInfo"), {}, true,
                    {VersionNode{QStringLiteral("Translation"), translation.Data(), false, {}}}},
    };
    return root.Encode();
}

void ResourceDirectory(ByteWriter &out, quint32 id, quint32 target)
{
    out.U32(0); // characteristics
    out.U32(0); // time stamp
    out.U16(0); // major version
    out.U16(0); // minor version
    out.U16(0); // named entries
    out.U16(1); // ID entries
    out.U32(id);
    out.U32(target);
}

// The resource tree type 16 / name 1 / language en-US leading to the data.
QByteArray ResourceSection(const QByteArray &versionData)
{
    constexpr quint32 subdirectory = 0x80000000u;
    constexpr quint32 typeDirectory = 0x18, nameDirectory = 0x30, dataEntry = 0x48, data = 0x58;
    ByteWriter out;
    ResourceDirectory(out, kResourceTypeVersion, subdirectory | typeDirectory);
    ResourceDirectory(out, 1, subdirectory | nameDirectory);
    ResourceDirectory(out, kLanguageEnglishUs, dataEntry);
    out.U32(kResourceRva + data);
    out.U32(quint32(versionData.size()));
    out.U32(0); // code page
    out.U32(0); // reserved
    out.Bytes(versionData);
    return out.Data();
}

// The versions of the optional header: operating system, image, subsystem,
// each major and minor, then the reserved Win32 version.
void VersionFields(ByteWriter &out, quint16 system, quint16 systemMinor, quint16 image, quint16 imageMinor)
{
    out.U16(system);
    out.U16(systemMinor);
    out.U16(image);
    out.U16(imageMinor);
    out.U16(system);
    out.U16(systemMinor);
    out.U32(0);
}

void SectionHeader(ByteWriter &out, const QByteArray &name, quint32 size, quint32 rva, quint32 rawSize,
                   quint32 rawOffset, quint32 characteristics)
{
    out.Bytes(name.leftJustified(8, '\0'));
    out.U32(size);
    out.U32(rva);
    out.U32(rawSize);
    out.U32(rawOffset);
    out.U32(0); // relocations
    out.U32(0); // line numbers
    out.U16(0);
    out.U16(0);
    out.U32(characteristics);
}

} // namespace

QByteArray MakeVersionedPeImage(const QString &version, const QString &fileDescription,
                                const QString &originalFileName)
{
    const QByteArray resources = ResourceSection(VersionResource(version, fileDescription, originalFileName));
    const quint32 rawSize = AlignUp(quint32(resources.size()), kFileAlignment);
    constexpr quint32 peHeader = 0x40;

    ByteWriter out;
    out.Bytes("MZ");
    out.PadTo(0x3C);
    out.U32(peHeader);
    out.PadTo(peHeader);
    out.Bytes(QByteArray("PE\0\0", 4));
    // File header: i386, one section, the 224-byte optional header of PE32.
    out.U16(0x014C);
    out.U16(1);
    out.U32(0);
    out.U32(0);
    out.U32(0);
    out.U16(224);
    out.U16(0x0102); // executable image, 32-bit machine
    // Optional header.
    out.U16(0x010B);
    out.U16(10);     // linker version 10.0
    out.U32(0);      // size of code
    out.U32(rawSize); // size of initialised data
    out.U32(0);      // size of uninitialised data
    out.U32(0);      // entry point: none, the image holds no code
    out.U32(kResourceRva); // base of code
    out.U32(kResourceRva); // base of data
    out.U32(0x00400000);   // image base
    out.U32(kSectionAlignment);
    out.U32(kFileAlignment);
    VersionFields(out, 5, 1, 14, 0); // Windows XP, image version 14.0
    out.U32(kResourceRva + AlignUp(quint32(resources.size()), kSectionAlignment)); // size of image
    out.U32(kFileAlignment); // size of headers
    out.U32(0);              // checksum
    out.U16(2);              // Windows GUI
    out.U16(0);
    out.U32(0x00100000); // stack reserve
    out.U32(0x00001000); // stack commit
    out.U32(0x00100000); // heap reserve
    out.U32(0x00001000); // heap commit
    out.U32(0);          // loader flags
    out.U32(16);         // data directories
    for (int directory = 0; directory < 16; ++directory) {
        const bool isResources = directory == 2;
        out.U32(isResources ? kResourceRva : 0);
        out.U32(isResources ? quint32(resources.size()) : 0);
    }
    // The one section.
    SectionHeader(out, ".rsrc", quint32(resources.size()), kResourceRva, rawSize, kFileAlignment,
                  0x40000040); // initialised data, readable
    out.PadTo(kFileAlignment);
    out.Bytes(resources);
    out.PadTo(kFileAlignment + rawSize);
    return out.Data();
}

QByteArray MakeWinePlaceholderImage(bool isDll)
{
    constexpr quint32 peHeader = 0x80;
    constexpr quint32 codeRva = 0x1000;
    ByteWriter out;
    out.Bytes("MZ");
    out.PadTo(0x3C);
    out.U32(peHeader);
    out.Bytes("Wine placeholder DLL");
    out.PadTo(peHeader);
    out.Bytes(QByteArray("PE\0\0", 4));
    // File header: x86-64, one section, the 240-byte optional header of PE32+.
    out.U16(0x8664);
    out.U16(1);
    out.U32(0);
    out.U32(0);
    out.U32(0);
    out.U16(240);
    out.U16(isDll ? 0x2022 : 0x0022); // executable image, large addresses, DLL
    // Optional header.
    out.U16(0x020B);
    out.U16(14);            // linker version 14.0
    out.U32(kFileAlignment); // size of code
    out.U32(0);
    out.U32(0);
    out.U32(0); // entry point: none, Wine never runs a placeholder
    out.U32(codeRva);
    const quint64 imageBase = isDll ? 0x180000000ull : 0x140000000ull;
    out.U32(quint32(imageBase));
    out.U32(quint32(imageBase >> 32));
    out.U32(kSectionAlignment);
    out.U32(kFileAlignment);
    VersionFields(out, 6, 0, 0, 0); // Windows Vista
    out.U32(codeRva + kSectionAlignment); // size of image
    out.U32(kFileAlignment);               // size of headers
    out.U32(0);                            // checksum
    out.U16(3);                            // console
    out.U16(0x0160); // relocatable, NX compatible, high-entropy addresses
    for (quint32 reserveAndCommit : {0x00100000u, 0x00001000u, 0x00100000u, 0x00001000u}) {
        out.U32(reserveAndCommit);
        out.U32(0);
    }
    out.U32(0);  // loader flags
    out.U32(16); // data directories, all empty
    out.PadTo(out.Size() + 16 * 8);
    SectionHeader(out, ".text", kFileAlignment, codeRva, kFileAlignment, kFileAlignment,
                  0x60000020); // code, executable, readable
    out.PadTo(kFileAlignment);
    out.Bytes("\xC3"); // ret
    out.PadTo(2 * kFileAlignment);
    return out.Data();
}

} // namespace samplemachine
