/*
 * Records what a GPU program reads and packs the values for a draw into a byte stream. Adds that
 * alter the packed layout clear cached state, and MakeReady uses that state to decide whether to
 * sort the value lists, bump the revision and recompute the space a stream needs. PrepareValues
 * writes a full stream from two sheets and PrepareOverrideValues a sparse one from a single sheet.
 * Both call MakeReady first, because stream entries name parameters by their position in the
 * sorted lists. ApplyTextureBlock reads one section of such a stream back into the device.
 */
#include "Runtime/Shaders/GpuProgramParameters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertyLookups.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

// Four 32-bit fields and three single bytes make 19 bytes, padded to 20 by the alignment of
// int32_t.
static_assert(sizeof(GpuProgramParameters::ValueParameter) == 20);
static_assert(sizeof(GpuProgramParameters::TextureParameter) == 16);
static_assert(sizeof(GpuProgramParameters::BufferParameter) == 16);
static_assert(sizeof(GpuProgramParameters::BuiltinMatrixParam) == 12);
// Texture block entries are handed to SetTextures as they are.
static_assert(sizeof(GfxTextureBinding) == 12 && offsetof(GfxTextureBinding, textureUnit) == 0 &&
              offsetof(GfxTextureBinding, samplerUnit) == 4 && offsetof(GfxTextureBinding, texture) == 8);

namespace
{
constexpr int32_t kEndOfBlock = -1;

// Decides in AddBufferParam whether buffer records are placed by binding index or simply appended.
bool IsOpenGLFamily(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

void InsertUsedName(dynamic_array<int32_t>* usedNames, int32_t name)
{
    if (usedNames == nullptr)
        return;
    // kNotInitialized needs its own test: it is -1, so it has the built-in bits set too and would
    // otherwise be dropped with the built-in names.
    if (name != ShaderPropertyName::kNotInitialized && (name & ShaderPropertyName::kBuiltinTypeMask) != 0)
        return;
    // The binary search relies on the caller's list being sorted already. The insert position is
    // turned into an index before the insert, which may move the storage.
    int32_t* position = std::lower_bound(usedNames->begin(), usedNames->end(), name);
    if (position == usedNames->end() || *position != name)
        usedNames->insert(static_cast<size_t>(position - usedNames->begin()), name);
}

// ValueBytes and both packing functions depend on this one test, so the space reserved for a value
// and the bytes written for it agree.
bool IsMatrixValue(const GpuProgramParameters::ValueParameter& p) { return p.isMatrix != 0 || p.arraySize > 1; }

size_t ValueBytes(const GpuProgramParameters::ValueParameter& p) { return IsMatrixValue(p) ? 64 : 16; }

// Sequential writes into memory reserved beforehand.
struct BufferWriter
{
    // Advances with every write and has no end to compare with; the reservation of
    // m_MaxPreparedSize bytes is what keeps it inside the buffer.
    uint8_t* out;

    void Int(int32_t value)
    {
        std::memcpy(out, &value, 4);
        out += 4;
    }
    void Bytes(const void* data, size_t size)
    {
        std::memcpy(out, data, size);
        out += size;
    }
    void Scalar(float value)
    {
        // A scalar fills a whole 16-byte slot, so 2.5 is written as {2.5, 0, 0, 0} and takes the
        // same space as a vector.
        const float padded[4] = {value, 0.0f, 0.0f, 0.0f};
        Bytes(padded, sizeof(padded));
    }
};

// Files the patch under its kind. The source value packs both where a property came from and its
// index there; only the index is stored.
void AddPatch(ParameterPatchList* patches, ParameterPatchList::Kind kind, uint64_t source, int32_t name,
              uint64_t position, int32_t word0 = 0, int32_t word1 = 0)
{
    patches->patches[kind].push_back(
        ParameterPatch{GetShaderPropertySourceIndex(source), name, position, word0, word1});
}
}

GpuProgramParameters::GpuProgramParameters() {}

// --- Building ---------------------------------------------------------------------

GpuProgramParameters::ValueParameterList* GpuProgramParameters::SelectList(int32_t constantBuffer, const char* name)
{
    // The returned pointer refers to storage inside this record, and adding another constant
    // buffer may move it, so callers use it at once. Negative indices other than -1 fall through
    // to the error.
    if (constantBuffer == -1)
        return &m_ValueParams;
    if (constantBuffer >= 0 && static_cast<size_t>(constantBuffer) < m_ConstantBuffers.size())
        return &m_ConstantBuffers[constantBuffer].values;
    ErrorString(FormatString("GPU program parameter '%s' names constant buffer %d, which the program does not have",
                             name != nullptr ? name : "", constantBuffer));
    return nullptr;
}

void GpuProgramParameters::AddValueParam(int32_t index, int32_t type, int32_t name, int32_t rows, int32_t columns,
                                         bool isMatrix, int32_t constantBuffer, dynamic_array<int32_t>* usedNames)
{
    // The list is chosen before anything changes, so a refused parameter leaves the record and
    // usedNames as they were.
    ValueParameterList* list = SelectList(constantBuffer, ShaderPropertyName::GetName(name));
    if (list == nullptr)
        return;
    list->push_back(ValueParameter{name, index, 1, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns),
                                   static_cast<uint8_t>(isMatrix ? 1 : 0)});
    // The status makes MakeReady sort and rebuild the keys; the cleared flag makes it recompute
    // the size and raise the revision. A new value parameter needs both, since sorting may shift
    // the positions of existing ones.
    m_Status = kStatusDirty;
    m_MaxPreparedSizeKnown = false;
    InsertUsedName(usedNames, name);
}

void GpuProgramParameters::AddVectorParam(int32_t index, int32_t type, int32_t columns, const char* name,
                                          int32_t constantBuffer, dynamic_array<int32_t>* usedNames)
{
    // A vector is stored as one row; with a single column it is packed as a scalar instead.
    AddValueParam(index, type, InternShaderPropertyName(name), 1, columns, false, constantBuffer, usedNames);
}

void GpuProgramParameters::AddMatrixParam(int32_t index, int32_t type, const char* name, int32_t rows,
                                          int32_t columns, int32_t constantBuffer, dynamic_array<int32_t>* usedNames)
{
    int32_t builtin = 0;
    if (name != nullptr && FindBuiltinInstanceMatrix(name, &builtin))
    {
        // SelectList serves here as the range check, with its logged error, before the slot is
        // touched. The buffer is then indexed directly below.
        if (constantBuffer != -1 && SelectList(constantBuffer, name) == nullptr)
            return;
        BuiltinMatrixParam& slot = m_BuiltinMatrixParams[builtin];
        slot.index = index;
        slot.rowCount = static_cast<int16_t>(rows);
        slot.columnCount = static_cast<int16_t>(columns);
        slot.constantBufferKey = 0;
        if (constantBuffer != -1)
        {
            const ConstantBuffer& buffer = m_ConstantBuffers[constantBuffer];
            slot.constantBufferKey = static_cast<uint32_t>(buffer.name) | (static_cast<uint32_t>(buffer.size) << 16);
        }
        // Built-in matrices are not part of the packed stream, so the sort order, size and
        // revision all stay valid. Adding the same matrix again overwrites its slot.
        return;
    }
    AddValueParam(index, type, InternShaderPropertyName(name), rows, columns, true, constantBuffer, usedNames);
}

void GpuProgramParameters::AddTextureParam(int32_t index, int32_t samplerIndex, const char* name, int32_t dimension,
                                           dynamic_array<int32_t>* usedNames)
{
    const int32_t id = InternShaderPropertyName(name);
    // Textures are never sorted: the texture block follows the order of these calls.
    m_TextureParams.push_back(TextureParameter{id, index, samplerIndex, dimension});
    m_Status = kStatusDirty;
    m_MaxPreparedSizeKnown = false;
    InsertUsedName(usedNames, id);
}

void GpuProgramParameters::AddBufferParam(int32_t index, const char* name, dynamic_array<int32_t>* usedNames,
                                          int32_t value0, int32_t value1)
{
    // The binding index comes from program data: it sizes the list below.
    if (index < 0 || index >= kMaxBufferBindings)
    {
        ErrorString(FormatString("GPU program buffer '%s' binds index %d; bindings run from 0 to %d",
                                 name != nullptr ? name : "", index, kMaxBufferBindings - 1));
        return;
    }
    const int32_t id = InternShaderPropertyName(name);
    const BufferParameter record{id, index, value0, value1};
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device != nullptr && IsOpenGLFamily(device->GetRenderer()))
    {
        // The list only grows, and here a record's position equals its binding index. Index 3 on
        // an empty list gives four records, with 0 to 2 as padding; a second add at the same index
        // replaces the first.
        if (m_BufferParams.size() <= static_cast<size_t>(index))
            m_BufferParams.resize_initialized(index + 1, BufferParameter{-1, 0, -1, -1});
        m_BufferParams[index] = record;
    }
    else
    {
        m_BufferParams.push_back(record);
    }
    // Buffers are not in the lookup keys, so no new sort is needed, but each record adds 8 bytes
    // to the stream.
    m_MaxPreparedSizeKnown = false;
    InsertUsedName(usedNames, id);
}

int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t bindPoint)
{
    // Adding in 64 bits keeps sizes near the int32_t limit from overflowing. A size of 20 becomes
    // 35, then 32 once the low four bits are cleared; a negative size becomes 0. The cap below is
    // the largest multiple of 16 that fits an int32_t.
    const int64_t rounded = (static_cast<int64_t>(std::max(size, 0)) + 15) & ~int64_t(15);
    ConstantBuffer buffer{InternShaderPropertyName(name), ValueParameterList(), 0, bindPoint};
    buffer.size = static_cast<int32_t>(std::min<int64_t>(rounded, 0x7FFFFFF0));
    m_ConstantBuffers.push_back(buffer);
    // The new buffer starts without values but still adds a 4-byte end marker to the stream.
    m_MaxPreparedSizeKnown = false;
    return static_cast<int32_t>(m_ConstantBuffers.size() - 1);
}

void GpuProgramParameters::SetConstantBufferBindPoint(const char* name, int32_t bindPoint)
{
    const int32_t id = InternShaderPropertyName(name);
    for (ConstantBuffer& buffer : m_ConstantBuffers)
    {
        // Only the first buffer with this name is changed. Bind points are not packed, so the
        // revision stays the same.
        if (buffer.name == id)
        {
            buffer.bindPoint = bindPoint;
            return;
        }
    }
}

void GpuProgramParameters::AddImageParam(const char* name, int32_t binding)
{
    // PrepareValues packs no images, so the cached size and the keys remain valid.
    m_ImageParams.push_back(ImageParameter{InternShaderPropertyName(name), binding});
}

// --- Making ready -----------------------------------------------------------------

GpuProgramParameters& GpuProgramParameters::MakeReady()
{
    if (m_Status == kStatusDirty)
    {
        m_Keys.clear();
        const auto byName = [](const ValueParameter& a, const ValueParameter& b) { return a.name < b.name; };
        // List -1 stands for the default block; the sizing and packing loops walk the lists in
        // this same order.
        for (int32_t list = -1; list < static_cast<int32_t>(m_ConstantBuffers.size()); ++list)
        {
            ValueParameterList& values = list < 0 ? m_ValueParams : m_ConstantBuffers[list].values;
            // A stable sort keeps parameters of the same name in the order they were added.
            std::stable_sort(values.begin(), values.end(), byName);
            for (size_t position = 0; position < values.size(); ++position)
            {
                // The key holds the name in the low 32 bits, the list in the next 16 and the
                // position in the top 16. Name 7 at position 2 of constant buffer 1 gives
                // 0x0002000100000007; the default block's -1 is stored as 0xFFFF.
                m_Keys.push_back(uint64_t(uint32_t(values[position].name)) | (uint64_t(uint16_t(list)) << 32) |
                                 (uint64_t(position) << 48));
            }
        }
        // Names compare as signed numbers, exactly as in FindValueParam, whose binary search
        // depends on it. Stability leaves the default block ahead of the constant buffers when
        // they share a name.
        std::stable_sort(m_Keys.begin(), m_Keys.end(),
                         [](uint64_t a, uint64_t b) { return int32_t(uint32_t(a)) < int32_t(uint32_t(b)); });
    }
    // Written only when it changes: the render thread may be reading the
    // ready record for an earlier draw while this thread readies it again.
    if (m_Status != kStatusReady)
        m_Status = kStatusReady;
    // Separate from the status because buffer parameters and constant buffers change the stream's
    // size without requiring a sort. The first call always passes here, so a ready record has a
    // revision of at least 1.
    if (!m_MaxPreparedSizeKnown)
    {
        // Any parameter added since the last call lands here.
        ++m_Revision;
        m_MaxPreparedSize = ComputeMaxPreparedSize();
        m_MaxPreparedSizeKnown = true;
    }
    return *this;
}

// Must mirror what PrepareValues writes, since the writer trusts this total. With no constant
// buffers, one scalar, one matrix and one texture take 20 + 68 + 4 for the value block, 4 + 12 for
// textures and 4 for the end: 112 bytes.
size_t GpuProgramParameters::ComputeMaxPreparedSize() const
{
    size_t size = 0;
    for (int32_t list = -1; list < static_cast<int32_t>(m_ConstantBuffers.size()); ++list)
    {
        const ValueParameterList& values = list < 0 ? m_ValueParams : m_ConstantBuffers[list].values;
        for (const ValueParameter& p : values)
            size += 4 + ValueBytes(p);
        size += 4;
    }
    size += 4 + 12 * m_TextureParams.size();
    size += 8 * m_BufferParams.size();
    return size + 4;
}

const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(int32_t name,
                                                                                 int32_t* constantBuffer) const
{
    // Finds the first key with the name, so a name present in several lists resolves to the
    // default block, or else to the lowest constant buffer.
    const uint64_t* found = std::lower_bound(m_Keys.begin(), m_Keys.end(), name,
                                             [](uint64_t key, int32_t n) { return int32_t(uint32_t(key)) < n; });
    // Until MakeReady has run after an add, the keys may hold stale positions, so the lookup
    // reports nothing.
    if (m_Status != kStatusReady || found == m_Keys.end() || int32_t(uint32_t(*found)) != name)
        return nullptr;
    const uint16_t list = uint16_t(*found >> 32);
    const size_t position = size_t(*found >> 48);
    const int32_t buffer = list == 0xFFFF ? -1 : list;
    if (constantBuffer != nullptr)
        *constantBuffer = buffer;
    return buffer < 0 ? &m_ValueParams[position] : &m_ConstantBuffers[buffer].values[position];
}

// --- Preparing values -----------------------------------------------------------------

void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet,
                                         dynamic_array<uint8_t>& buffer, uint64_t baseOffset,
                                         ParameterPatchList* patches, bool* missingTexture)
{
    // Has to come first: it settles the positions written below and the size reserved for them.
    MakeReady();
    const ShaderPropertySheets sheets(localSheet, globalSheet);
    const size_t start = buffer.size();
    buffer.resize_uninitialized(start + m_MaxPreparedSize);
    // Taken after the resize, which may move the storage. The buffer must not grow again while the
    // writer points into it.
    uint8_t* const base = buffer.data();
    BufferWriter w{base + start};
    // Patch positions count from the start of the whole buffer, not of this append. With 100 bytes
    // already present and a base offset of 1000, the first value lies at 1104, after its 4-byte
    // position.
    const auto positionOf = [&](const uint8_t* at) { return uint64_t(at - base) + baseOffset; };

    for (int32_t list = -1; list < static_cast<int32_t>(m_ConstantBuffers.size()); ++list)
    {
        const ValueParameterList& values = list < 0 ? m_ValueParams : m_ConstantBuffers[list].values;
        for (size_t position = 0; position < values.size(); ++position)
        {
            const ValueParameter& p = values[position];
            w.Int(static_cast<int32_t>(position));
            const uint8_t* valueAt = w.out;
            uint64_t source;
            ParameterPatchList::Kind kind;
            if (IsMatrixValue(p))
            {
                w.Bytes(&LookupMatrixProperty(sheets, p.name, GetDefaultShaderMatrix(), &source), 64);
                kind = ParameterPatchList::kMatrices;
            }
            else if (p.columnCount == 1)
            {
                w.Scalar(LookupFloatProperty(sheets, p.name, &source));
                kind = ParameterPatchList::kFloats;
            }
            else
            {
                w.Bytes(&LookupVectorProperty(sheets, p.name, Vector4f::zero, &source), 16);
                kind = ParameterPatchList::kVectors;
            }
            // A value found in no sheet is also recorded, so it can be picked up if it is set
            // later.
            if (patches != nullptr && GetShaderPropertySource(source) != kShaderPropertyFromMaterial)
                AddPatch(patches, kind, source, p.name, positionOf(valueAt));
        }
        w.Int(kEndOfBlock);
    }

    uint8_t* const countAt = w.out;
    // Holds the place of the count, which stays 0 when the program has no textures.
    w.Int(0);
    bool missing = false;
    for (const TextureParameter& t : m_TextureParams)
    {
        uint64_t source;
        int32_t sourceName;
        TextureID texture = LookupTextureProperty(sheets, t.name, t.dimension, &source, &sourceName);
        // An unset texture still gets an entry, so the block has exactly one per texture parameter
        // and the count can be taken from the list size.
        if (texture == 0)
            texture = GetDefaultTextureID(t.dimension);
        const uint8_t* entryAt = w.out;
        w.Int(t.index);
        w.Int(t.samplerIndex);
        w.Int(texture);
        if (patches == nullptr)
            continue;
        const ShaderPropertySource from = GetShaderPropertySource(source);
        // The patch points at the start of the 12-byte entry rather than at the texture ID, and
        // carries both units along. A texture found nowhere gets no patch and is reported through
        // missingTexture.
        if (from == kShaderPropertyFromGlobal || from == kShaderPropertyFromBuiltin)
            AddPatch(patches, ParameterPatchList::kTextures, source, sourceName, positionOf(entryAt), t.index,
                     t.samplerIndex);
        else if (from != kShaderPropertyFromMaterial)
            missing = true;
    }
    if (!m_TextureParams.empty())
    {
        const int32_t count = static_cast<int32_t>(m_TextureParams.size());
        std::memcpy(countAt, &count, 4);
    }

    // Buffer entries have no count; the closing -1 ends them, and no position can equal it.
    // Padding records are written too, which keeps position and binding index equal on OpenGL.
    for (size_t position = 0; position < m_BufferParams.size(); ++position)
    {
        const BufferParameter& b = m_BufferParams[position];
        uint64_t source;
        const ComputeBufferID value = LookupBufferProperty(sheets, b.name, 0, &source);
        w.Int(static_cast<int32_t>(position));
        const uint8_t* valueAt = w.out;
        w.Int(static_cast<int32_t>(value));
        if (patches != nullptr && GetShaderPropertySource(source) != kShaderPropertyFromMaterial)
            AddPatch(patches, ParameterPatchList::kBuffers, source, b.name, positionOf(valueAt));
    }
    w.Int(kEndOfBlock);
    buffer.resize_uninitialized(static_cast<size_t>(w.out - base));
    if (missingTexture != nullptr)
        *missingTexture = missing;
}

void GpuProgramParameters::PrepareOverrideValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& buffer)
{
    MakeReady();
    const size_t start = buffer.size();
    // Overrides are a subset of the full stream, so its size is a sufficient upper bound; the
    // final resize drops what was not used.
    buffer.resize_uninitialized(start + m_MaxPreparedSize);
    uint8_t* const base = buffer.data();
    BufferWriter w{base + start};

    for (int32_t list = -1; list < static_cast<int32_t>(m_ConstantBuffers.size()); ++list)
    {
        const ValueParameterList& values = list < 0 ? m_ValueParams : m_ConstantBuffers[list].values;
        for (size_t position = 0; position < values.size(); ++position)
        {
            const ValueParameter& p = values[position];
            if (IsMatrixValue(p))
            {
                const int32_t offset = sheet.FindMatrixIndex(p.name);
                // Nothing is written for a value the sheet lacks. The entries that remain keep
                // their positions in the full list, so a reader can tell which parameters they
                // belong to.
                if (offset < 0)
                    continue;
                w.Int(static_cast<int32_t>(position));
                w.Bytes(&sheet.GetMatrixValue(offset), 64);
            }
            else if (p.columnCount == 1)
            {
                const int32_t offset = sheet.FindFloatIndex(p.name);
                if (offset < 0)
                    continue;
                w.Int(static_cast<int32_t>(position));
                w.Scalar(sheet.GetFloatValue(offset));
            }
            else
            {
                const int32_t offset = sheet.FindVectorIndex(p.name);
                if (offset < 0)
                    continue;
                w.Int(static_cast<int32_t>(position));
                w.Bytes(&sheet.GetVectorValue(offset), 16);
            }
        }
        w.Int(kEndOfBlock);
    }

    uint8_t* const countAt = w.out;
    w.Int(0);
    int32_t count = 0;
    for (const TextureParameter& t : m_TextureParams)
    {
        const int32_t offset = sheet.FindPropertyOffset(t.name);
        if (offset < 0)
            continue;
        const TexturePropertyRecord& record = sheet.GetTextureRecord(offset);
        // An entry is written only for a texture that is set and fits the parameter's dimension,
        // so an override never substitutes a default texture.
        if (record.textureID == 0 || (t.dimension != kTexDimAny && record.dimension != t.dimension))
            continue;
        w.Int(t.index);
        w.Int(t.samplerIndex);
        w.Int(record.textureID);
        ++count;
    }
    // Skipped textures make the count known only after the loop, so it is filled in here.
    std::memcpy(countAt, &count, 4);
    // With no buffer entries, the end marker follows the texture block directly.
    w.Int(kEndOfBlock);
    buffer.resize_uninitialized(static_cast<size_t>(w.out - base));
}

const uint8_t* ApplyTextureBlock(const uint8_t* block, GfxDevice& device, ShaderType stage)
{
    int32_t count;
    std::memcpy(&count, block, 4);
    block += 4;
    // An empty block is just its 4-byte count, and the device is not called.
    if (count <= 0)
        return block;
    device.SetTextures(stage, count, reinterpret_cast<const GfxTextureBinding*>(block));
    // With a count of 2 the result lies 28 bytes past the start of the block: 4 for the count and
    // 24 for the entries.
    return block + 12 * static_cast<size_t>(count);
}
