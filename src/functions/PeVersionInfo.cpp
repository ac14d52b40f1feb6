/*
 * Reads a PE image's fixed version numbers straight from its bytes. PeImage must run ReadHeaders
 * first. ReadHeaders collects the section table and the resource directory's RVA, and it succeeds
 * only when that RVA maps into the file, which the resource walkers rely on when they dereference
 * ResourceOffset. Every read goes through ImageReader's bounds checks, so a truncated or malformed
 * image yields none.
 */
#include "functions/PeVersionInfo.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

namespace {

constexpr quint32 kResourceTypeVersion = 16;
constexpr quint32 kResourceDirectoryIndex = 2;
constexpr quint32 kFixedInfoSignature = 0xFEEF04BD;
// High bit of a resource entry's target: set for a subdirectory, clear for a data entry.
constexpr quint32 kSubdirectoryFlag = 0x80000000u;

// Bounds-checked little-endian reads; every read outside the image fails.
class ImageReader
{
public:
    explicit ImageReader(QByteArrayView image) : m_image(image) {}

    std::optional<quint16> U16(qint64 offset) const
    {
        if (!Holds(offset, 2))
            return std::nullopt;
        return qFromLittleEndian<quint16>(m_image.data() + offset);
    }

    std::optional<quint32> U32(qint64 offset) const
    {
        if (!Holds(offset, 4))
            return std::nullopt;
        return qFromLittleEndian<quint32>(m_image.data() + offset);
    }

    bool Holds(qint64 offset, qint64 length) const
    {
        // Written as offset <= size - length so that offset + length cannot overflow; a zero
        // length at the very end of the image passes.
        return offset >= 0 && length >= 0 && offset <= m_image.size() - length;
    }

    QByteArrayView Slice(qint64 offset, qint64 length) const { return m_image.sliced(offset, length); }

private:
    QByteArrayView m_image;
};

struct Section
{
    quint32 VirtualAddress;
    quint32 VirtualSize;
    quint32 RawSize;
    quint32 RawOffset;
};

class PeImage
{
public:
    explicit PeImage(QByteArrayView image) : m_reader(image) {}

    // Reads the headers; false when the bytes are no PE image.
    bool ReadHeaders()
    {
        if (m_reader.U16(0) != quint16(0x5A4D)) // "MZ"
            return false;
        const auto peOffset = m_reader.U32(0x3C);
        if (!peOffset || m_reader.U32(*peOffset) != quint32(0x00004550)) // "PE\0\0"
            return false;
        // The file header follows the 4-byte signature and is 20 bytes long; the section count is
        // at +2 and the optional header size at +16.
        const qint64 fileHeader = qint64(*peOffset) + 4;
        const auto sectionCount = m_reader.U16(fileHeader + 2);
        const auto optionalHeaderSize = m_reader.U16(fileHeader + 16);
        const qint64 optionalHeader = fileHeader + 20;
        const auto magic = m_reader.U16(optionalHeader);
        if (!sectionCount || !optionalHeaderSize || !magic)
            return false;

        qint64 directoryCountOffset = 0;
        // 0x10B (PE32) puts the data directory count at 92 and 0x20B (PE32+) puts it at 108; any
        // other magic is rejected.
        if (*magic == 0x10B)
            directoryCountOffset = 92;
        else if (*magic == 0x20B)
            directoryCountOffset = 108;
        else
            return false;
        const auto directoryCount = m_reader.U32(optionalHeader + directoryCountOffset);
        if (!directoryCount || *directoryCount <= kResourceDirectoryIndex)
            return false;
        // Directory entries are 8 bytes each and follow the count, so the resource entry is the
        // third; it must lie inside the declared optional header.
        const qint64 resourceEntry = optionalHeader + directoryCountOffset + 4 + 8 * kResourceDirectoryIndex;
        if (resourceEntry + 8 > optionalHeader + *optionalHeaderSize)
            return false;
        const auto resourceRva = m_reader.U32(resourceEntry);
        if (!resourceRva || *resourceRva == 0)
            return false;
        m_resourceRva = *resourceRva;

        // Each section header is 40 bytes; one truncated entry rejects the whole image.
        const qint64 sectionTable = optionalHeader + *optionalHeaderSize;
        for (quint16 i = 0; i < *sectionCount; ++i) {
            const qint64 entry = sectionTable + 40 * qint64(i);
            const auto virtualSize = m_reader.U32(entry + 8);
            const auto virtualAddress = m_reader.U32(entry + 12);
            const auto rawSize = m_reader.U32(entry + 16);
            const auto rawOffset = m_reader.U32(entry + 20);
            if (!virtualSize || !virtualAddress || !rawSize || !rawOffset)
                return false;
            m_sections.push_back(Section{*virtualAddress, *virtualSize, *rawSize, *rawOffset});
        }
        // Success guarantees that ResourceOffset has a value for every later call.
        return ResourceOffset().has_value();
    }

    std::optional<TPeFixedVersion> FixedVersion() const
    {
        // The walk goes from the version type to the first name, then to the first language, which
        // leads to a data entry holding the block's RVA and size.
        const auto typeDirectory = Subdirectory(0, kResourceTypeVersion);
        if (!typeDirectory)
            return std::nullopt;
        const auto nameDirectory = FirstEntry(*typeDirectory, true);
        if (!nameDirectory)
            return std::nullopt;
        const auto dataEntry = FirstEntry(*nameDirectory, false);
        if (!dataEntry)
            return std::nullopt;
        const auto resourceBase = ResourceOffset();
        const auto dataRva = m_reader.U32(*resourceBase + *dataEntry);
        const auto dataSize = m_reader.U32(*resourceBase + *dataEntry + 4);
        if (!dataRva || !dataSize)
            return std::nullopt;
        // The RVA is mapped through the sections, and the whole block must fit in the image.
        const auto dataOffset = FileOffset(*dataRva);
        if (!dataOffset || !m_reader.Holds(*dataOffset, *dataSize))
            return std::nullopt;
        return ParseVersionInfo(m_reader.Slice(*dataOffset, *dataSize));
    }

private:
    std::optional<qint64> FileOffset(quint32 rva) const
    {
        for (const Section &section : m_sections) {
            // A section covers the larger of its virtual and raw sizes, and the first covering
            // section wins. Take VA 0x1000, raw offset 0x400, raw size 0x200 and virtual size
            // 0x1000: RVA 0x1010 gives 0x410, while RVA 0x1300 lies beyond the raw data and gives
            // none.
            const quint32 extent = std::max(section.VirtualSize, section.RawSize);
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < extent) {
                const quint32 delta = rva - section.VirtualAddress;
                if (delta >= section.RawSize)
                    return std::nullopt;
                return qint64(section.RawOffset) + delta;
            }
        }
        return std::nullopt;
    }

    std::optional<qint64> ResourceOffset() const { return FileOffset(m_resourceRva); }

    // The subdirectory that the entry of that ID points at; offsets are
    // relative to the start of the resource section.
    std::optional<quint32> Subdirectory(quint32 directory, quint32 id) const
    {
        // Dereferenced unchecked; a successful ReadHeaders guarantees a value.
        const qint64 base = *ResourceOffset();
        // A directory header is 16 bytes, with the named and ID entry counts at +12 and +14; the
        // 8-byte entries follow it.
        const auto named = m_reader.U16(base + directory + 12);
        const auto ids = m_reader.U16(base + directory + 14);
        if (!named || !ids)
            return std::nullopt;
        for (quint32 i = 0; i < quint32(*named) + *ids; ++i) {
            const qint64 entry = base + directory + 16 + 8 * qint64(i);
            const auto name = m_reader.U32(entry);
            const auto target = m_reader.U32(entry + 4);
            if (!name || !target)
                return std::nullopt;
            if (*name == id && (*target & kSubdirectoryFlag))
                return *target & ~kSubdirectoryFlag;
        }
        return std::nullopt;
    }

    // What the directory's first entry points at, when it is of the kind wanted.
    std::optional<quint32> FirstEntry(quint32 directory, bool wantSubdirectory) const
    {
        const qint64 base = *ResourceOffset();
        const auto named = m_reader.U16(base + directory + 12);
        const auto ids = m_reader.U16(base + directory + 14);
        if (!named || !ids || quint32(*named) + *ids == 0)
            return std::nullopt;
        // Only the first entry's target is read, so the first name and the first language are the
        // ones taken.
        const auto target = m_reader.U32(base + directory + 16 + 4);
        if (!target || bool(*target & kSubdirectoryFlag) != wantSubdirectory)
            return std::nullopt;
        return *target & ~kSubdirectoryFlag;
    }

    static std::optional<TPeFixedVersion> ParseVersionInfo(QByteArrayView block)
    {
        // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO"
        // in UTF-16 with its NUL, padding to 32 bits, then VS_FIXEDFILEINFO.
        const ImageReader reader(block);
        const auto valueLength = reader.U16(2);
        // The key's 16 UTF-16 units end at byte 38; rounded up to 32 bits, the fixed info starts
        // at 40.
        constexpr qint64 keyEnd = 6 + 16 * 2;
        constexpr qint64 fixedInfo = (keyEnd + 3) & ~qint64(3);
        // 52 bytes is the size of VS_FIXEDFILEINFO; after its signature and structure version come
        // the file pair at +8 and the product pair at +16.
        if (!valueLength || *valueLength < 52 || reader.U32(fixedInfo) != kFixedInfoSignature)
            return std::nullopt;
        const auto fileMS = reader.U32(fixedInfo + 8);
        const auto fileLS = reader.U32(fixedInfo + 12);
        const auto productMS = reader.U32(fixedInfo + 16);
        const auto productLS = reader.U32(fixedInfo + 20);
        if (!fileMS || !fileLS || !productMS || !productLS)
            return std::nullopt;
        return TPeFixedVersion{*fileMS, *fileLS, *productMS, *productLS};
    }

    ImageReader m_reader;
    quint32 m_resourceRva = 0;
    std::vector<Section> m_sections;
};

} // namespace

std::optional<TPeFixedVersion> ReadPeFixedVersion(QByteArrayView image)
{
    PeImage pe(image);
    if (!pe.ReadHeaders())
        return std::nullopt;
    return pe.FixedVersion();
}
