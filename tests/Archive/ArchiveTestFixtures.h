/*
 * Composes whole archive files in memory, field by field, so the order of the append calls is the
 * file layout. LegacyDataStream makes the uncompressed stream that MakeLegacyArchive wraps in a
 * header, with or without LZMA, while MakeOlderArchive lays out its own directory and data. Both
 * archive builders store offsets that depend on the size of earlier parts, so a new field must
 * also be counted in those sums.
 */
#pragma once
// Test helpers: byte builders for archive variants the engine reads but never
// writes (legacy web and raw archives, the older "TavixArchive" layout), and
// for hand-made current headers.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/Compression/LzmaTestEncoder.h"

// Appends the most significant byte first, so U16(0x1234) adds 0x12, then 0x34. Appending calls
// return the object for chaining. Str adds a closing zero byte, Raw adds neither length nor
// terminator.
struct BigEndianBytes
{
    std::vector<uint8_t> bytes;

    BigEndianBytes& U8(uint8_t v) { bytes.push_back(v); return *this; }
    BigEndianBytes& U16(uint16_t v) { U8(uint8_t(v >> 8)); return U8(uint8_t(v)); }
    BigEndianBytes& U32(uint32_t v) { for (int i = 3; i >= 0; --i) U8(uint8_t(v >> (8 * i))); return *this; }
    BigEndianBytes& I64(int64_t v) { for (int i = 7; i >= 0; --i) U8(uint8_t(uint64_t(v) >> (8 * i))); return *this; }
    BigEndianBytes& Str(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); return U8(0); }
    BigEndianBytes& Raw(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
    BigEndianBytes& Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); return *this; }
    size_t Size() const { return bytes.size(); }
};

struct FixtureMember
{
    std::string path;
    std::vector<uint8_t> data;
};

// The decoded stream of a legacy archive: directory, then the members.
inline std::vector<uint8_t> LegacyDataStream(const std::vector<FixtureMember>& members)
{
    // Offsets count from the start of the stream, so the directory's size is needed before its
    // first record. One member "big" gives 4 + 3 + 1 + 8 = 16, and its data starts at byte 16.
    size_t directorySize = 4;
    for (const FixtureMember& m : members)
        directorySize += m.path.size() + 1 + 8;
    BigEndianBytes out;
    out.U32(static_cast<uint32_t>(members.size()));
    size_t offset = directorySize;
    for (const FixtureMember& m : members)
    {
        out.Str(m.path).U32(static_cast<uint32_t>(offset)).U32(static_cast<uint32_t>(m.data.size()));
        offset += m.data.size();
    }
    for (const FixtureMember& m : members)
        out.Raw(m.data);
    return out.bytes;
}

// A legacy web ("TavixWeb", LZMA) or raw ("TavixRaw") archive.
inline std::vector<uint8_t> MakeLegacyArchive(bool web, uint32_t version, const std::vector<FixtureMember>& members,
                                              uint32_t limit = 1)
{
    const std::vector<uint8_t> stream = LegacyDataStream(members);
    std::vector<uint8_t> payload;
    if (web)
    {
        const std::vector<uint8_t> packed = LzmaEncodeRaw(stream);
        // 5 property bytes, an 8-byte size field the reader skips, the coded bytes.
        payload.assign(packed.begin(), packed.begin() + 5);
        BigEndianBytes size;
        // This field is little-endian, unlike the header: the lowest byte goes first, and
        // BigEndianBytes serves only as a byte buffer.
        for (int i = 0; i < 8; ++i)
            size.U8(uint8_t(uint64_t(stream.size()) >> (8 * i)));
        payload.insert(payload.end(), size.bytes.begin(), size.bytes.end());
        payload.insert(payload.end(), packed.begin() + 5, packed.end());
    }
    else
    {
        payload = stream;
    }

    auto build = [&](uint32_t headerSize) {
        BigEndianBytes h;
        h.Str(web ? "TavixWeb" : "TavixRaw").U32(version).Str("5.x.x").Str("5.3.2p4");
        // Later versions add fields, so the header grows: version 1 takes 51 bytes, version 3
        // takes 59 and version 4 takes 79.
        if (version >= 4)
            h.Zeros(16).U32(0);
        h.U32(0).U32(headerSize).U32(limit).U32(1);
        h.U32(static_cast<uint32_t>(payload.size())).U32(static_cast<uint32_t>(stream.size()));
        if (version >= 2)
            h.U32(headerSize + static_cast<uint32_t>(payload.size()));
        if (version >= 3)
            h.U32(0);
        return h;
    };
    // The header contains its own size, so it is built once with 0 to measure it and again with
    // the result. Numbers have fixed width, so both builds are equally long.
    const uint32_t headerSize = static_cast<uint32_t>(build(0).Size());
    BigEndianBytes out = build(headerSize);
    out.Raw(payload);
    return out.bytes;
}

// An older "TavixArchive" archive with the members stored in one block of
// kind 0 (or as given).
inline std::vector<uint8_t> MakeOlderArchive(const std::vector<FixtureMember>& members, uint32_t version = 5)
{
    std::vector<uint8_t> data;
    BigEndianBytes nodes;
    nodes.U32(static_cast<uint32_t>(members.size()));
    for (const FixtureMember& m : members)
    {
        // Offsets here start at 0 with the first member's data, unlike the legacy records, which
        // count the directory too.
        nodes.I64(static_cast<int64_t>(data.size())).I64(static_cast<int64_t>(m.data.size())).U32(4).Str(m.path);
        data.insert(data.end(), m.data.begin(), m.data.end());
    }
    BigEndianBytes out;
    out.Str("TavixArchive");
    const int64_t headerOffset = static_cast<int64_t>(out.Size()) + 8;
    out.I64(headerOffset);
    BigEndianBytes header;
    header.U32(version).Str("5.x.x").Str("5.3.2p4").Zeros(16).U32(0).U32(0);
    // This offset counts from the start of the header: 42 bytes so far plus this field give 46.
    // The header starts at byte 21, so the directory part starts at byte 67 with dataOffset, which
    // in turn counts from the start of the file.
    const uint32_t directoryOffset = static_cast<uint32_t>(header.Size()) + 4;
    header.U32(directoryOffset);
    out.Raw(header.bytes);
    BigEndianBytes directory;
    directory.Raw(nodes.bytes).U32(1);
    directory.I64(0).I64(static_cast<int64_t>(data.size()));
    directory.I64(0).U32(0).U32(0).I64(static_cast<int64_t>(data.size())).U32(0).U32(0);
    const uint32_t dataOffset = static_cast<uint32_t>(out.Size()) + 4 + static_cast<uint32_t>(directory.Size());
    out.U32(dataOffset).Raw(directory.bytes).Raw(data);
    return out.bytes;
}
