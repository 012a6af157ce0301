/*
 * Parses a compiled program blob into a newly allocated record. One cursor moves forward through
 * the sections, and each reader starts exactly where the previous one stopped, so the order of the
 * calls is the file format. Any failed read returns false up the chain, and the half-filled record
 * is then deleted. Keywords are held as plain strings until the parse has succeeded, because
 * registering them changes state outside the record.
 */
#include "Runtime/Shaders/GpuProgramBlob.h"

#include <cstring>
#include <string>

namespace
{
// A bounds-checked little-endian cursor over the blob. Every read fails once
// anything would lie past the end.
class BlobCursor
{
public:
    BlobCursor(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}

    size_t Left() const { return static_cast<size_t>(m_End - m_Cursor); }

    bool Read(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        // Assembled byte by byte, so neither the alignment of the blob nor the byte order of the
        // machine matters.
        value = uint32_t(m_Cursor[0]) | (uint32_t(m_Cursor[1]) << 8) | (uint32_t(m_Cursor[2]) << 16) |
                (uint32_t(m_Cursor[3]) << 24);
        m_Cursor += 4;
        return true;
    }
    bool Read(int32_t& value)
    {
        uint32_t bits;
        if (!Read(bits))
            return false;
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool Skip(size_t bytes)
    {
        if (Left() < bytes)
            return false;
        m_Cursor += bytes;
        return true;
    }
    // length, bytes, zero bytes up to a multiple of 4. data points into the blob.
    bool ReadPadded(const uint8_t*& data, uint32_t& length)
    {
        // The length is read first, so Left() already counts only the bytes after it.
        if (!Read(length) || Left() < length)
            return false;
        data = m_Cursor;
        m_Cursor += length;
        // The outer mask turns a padding of 4 into 0: length 5 skips 3 bytes, length 8 skips none.
        // Missing padding at the end of the blob is a failure too.
        return Skip((4 - (length & 3)) & 3);
    }
    bool ReadString(std::string& text)
    {
        const uint8_t* data;
        uint32_t length;
        if (!ReadPadded(data, length))
            return false;
        text.assign(reinterpret_cast<const char*>(data), length);
        return true;
    }
    // A count of items that take at least itemBytes each must fit the bytes
    // left: checked before anything is reserved for them.
    bool ReadCount(uint32_t& count, size_t itemBytes)
    {
        // Dividing avoids the overflow that multiplying count by itemBytes could cause. With 20
        // bytes left and 8 per item, a count of 3 is refused because 20 / 8 gives 2.
        return Read(count) && count <= Left() / itemBytes;
    }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
};

bool ReadBindings(BlobCursor& blob, VertexChannelBindings& bindings)
{
    uint32_t channelMask;
    uint32_t count;
    if (!blob.Read(channelMask) || !blob.ReadCount(count, 8))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t source;
        int32_t target;
        if (!blob.Read(source) || !blob.Read(target))
            return false;
        // Both values become shift counts and target also an array index, so they are checked
        // before use.
        if (source >= 32 || target < -1 || target >= VertexChannelBindings::kInputSlotCount)
            return false;
        // The pair {3, 5} stores 3 in slot 5 and sets slot bit 5 and channel bit 3; {3, -1} sets
        // only channel bit 3. If a target occurs twice, the later source wins.
        if (target >= 0)
        {
            bindings.slots[target] = static_cast<uint8_t>(source);
            bindings.slotMask |= 1u << target;
        }
        bindings.channelMask |= 1u << source;
    }
    bindings.channelMask |= channelMask;
    return true;
}

bool ReadParameterGroups(BlobCursor& blob, GpuProgramParameters& parameters)
{
    // Smallest group: empty name, size, parameter count.
    uint32_t groupCount;
    if (!blob.ReadCount(groupCount, 12))
        return false;
    std::string name;
    for (uint32_t group = 0; group < groupCount; ++group)
    {
        int32_t size;
        uint32_t parameterCount;
        // A parameter takes at least 28 bytes: the length of an empty name and six values.
        if (!blob.ReadString(name) || !blob.Read(size) || !blob.ReadCount(parameterCount, 28))
            return false;
        // Group 0 passes -1 as the buffer of its parameters; later groups pass what
        // AddConstantBuffer returned. The name must be used here, since the parameter loop reuses
        // the same string.
        const int32_t constantBuffer = group > 0 ? parameters.AddConstantBuffer(name.c_str(), size) : -1;
        for (uint32_t i = 0; i < parameterCount; ++i)
        {
            int32_t index, valueB, valueC, valueA;
            uint32_t matrix, skipped;
            // The reads follow the blob's field order, with value A last. The skipped value still
            // has to be read, or every later field would shift by four bytes.
            if (!blob.ReadString(name) || !blob.Read(index) || !blob.Read(valueB) || !blob.Read(valueC) ||
                !blob.Read(matrix) || !blob.Read(skipped) || !blob.Read(valueA))
                return false;
            // A is the value type, B the row count, C the column count.
            if (matrix != 0)
                parameters.AddMatrixParam(index, valueA, name.c_str(), valueB, valueC, constantBuffer);
            else
                parameters.AddVectorParam(index, valueA, valueC, name.c_str(), constantBuffer);
        }
    }
    return true;
}

bool ReadResourceBindings(BlobCursor& blob, GpuProgramParameters& parameters)
{
    uint32_t count;
    // The smallest entry is an empty name's length plus three values, 16 bytes.
    if (!blob.ReadCount(count, 16))
        return false;
    std::string name;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t kind, extra;
        int32_t index;
        if (!blob.ReadString(name) || !blob.Read(kind) || !blob.Read(index) || !blob.Read(extra))
            return false;
        switch (kind)
        {
        case 0:
        {
            // An extra of 0x302 gives dimension 2 and sampler 3; 0xFFFFFF02 gives dimension 2 and
            // sampler -1.
            const uint32_t upper = extra >> 8;
            const int32_t sampler = upper == 0xFFFFFFu ? -1 : static_cast<int32_t>(upper);
            parameters.AddTextureParam(index, sampler, name.c_str(), static_cast<int32_t>(extra & 0xFFu));
            break;
        }
        case 1:
            parameters.SetConstantBufferBindPoint(name.c_str(), index);
            break;
        case 2:
            parameters.AddBufferParam(index, name.c_str());
            break;
        // The entry has already been read in full, so an unknown kind can be ignored and the
        // cursor stands at the next one.
        default:
            break;
        }
    }
    return true;
}

bool ReadBlob(BlobCursor& blob, GpuProgramBlobRecord& record, std::vector<std::string>& keywordNames)
{
    uint32_t magic;
    if (!blob.Read(magic) || magic != kGpuProgramBlobMagic || !blob.Read(record.programType) || !blob.Skip(12))
        return false;

    uint32_t keywordCount;
    // Each keyword needs at least its 4-byte length, which bounds the resize below by the size of
    // the blob.
    if (!blob.ReadCount(keywordCount, 4))
        return false;
    keywordNames.resize(keywordCount);
    for (std::string& keyword : keywordNames)
    {
        if (!blob.ReadString(keyword))
            return false;
    }

    const uint8_t* data;
    uint32_t dataLength;
    if (!blob.ReadPadded(data, dataLength))
        return false;
    // Copied, so the record does not depend on the blob's memory after parsing.
    record.programData.assign(data, data + dataLength);

    // The && chain runs left to right, which keeps the sections in blob order and adds the
    // constant buffers before their bind points are set. Bytes after the last section are not
    // examined.
    return ReadBindings(blob, record.channelBindings) && ReadParameterGroups(blob, record.parameters) &&
           ReadResourceBindings(blob, record.parameters);
}
}

uint32_t GetGpuProgramBlobType(const uint8_t* begin, const uint8_t* end)
{
    BlobCursor blob(begin, end);
    uint32_t magic, type;
    if (begin == nullptr || !blob.Read(magic) || magic != kGpuProgramBlobMagic || !blob.Read(type))
        return 0;
    return type;
}

GpuProgramBlobRecord* ReadGpuProgramBlob(const uint8_t* begin, const uint8_t* end)
{
    // A reversed range must be stopped here, because the cursor would turn the negative distance
    // into a huge unsigned size.
    if (begin == nullptr || end < begin)
        return nullptr;
    GpuProgramBlobRecord* record = TAVIX_NEW(GpuProgramBlobRecord, kMemShader)();
    std::vector<std::string> keywordNames;
    BlobCursor blob(begin, end);
    if (!ReadBlob(blob, *record, keywordNames))
    {
        DeleteGpuProgramBlobRecord(record);
        return nullptr;
    }
    // Registered only now: a malformed blob must not fill the registry.
    for (const std::string& keyword : keywordNames)
        record->keywords.Enable(GetOrCreateShaderKeyword(keyword.c_str()));
    return record;
}

void DeleteGpuProgramBlobRecord(GpuProgramBlobRecord* record)
{
    TAVIX_DELETE(record, kMemShader);
}
