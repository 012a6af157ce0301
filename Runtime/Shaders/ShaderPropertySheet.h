#pragma once
// ShaderPropertySheet: the value table that feeds shader programs. Named
// values of five kinds (floats, vectors, matrices, textures, buffers), keyed
// by interned property names (ShaderPropertyName IDs), in one compact,
// reference-counted block. A shader keeps its default values in one, a
// material its built properties, the global pass context the global shader
// properties; pass set-up reads by name from a material's sheet and falls
// back to the global one.
//
// Layout
// - Entries are kept in kind ranges: [B0,B1) floats, [B1,B2) vectors,
//   [B2,B3) matrices, [B3,B4) textures, [B4,B5) buffers (B0 = 0, B5 = the
//   entry count), in three parallel arrays: names, value offsets, flags.
//   Within a range entries keep the order in which they were added; a name
//   occurs at most once per range; entries are never removed on their own.
// - Values are appended to one byte buffer in order of addition: float 4
//   bytes, vector 16, matrix 64 (copied as given), texture 28 (a
//   TexturePropertyRecord), buffer 4 (a ComputeBufferID). Adding never
//   moves an existing value's offset, but may move the buffer: texture
//   records are addressed by offset and looked up again after anything that
//   may add an entry.
// - Flags: bit 0 a gamma-space colour value, bit 1 a texture companion.
//
// Colour space: while the player renders in linear space, a value flagged
// as a gamma colour is stored converted to linear (x, y, z of a vector; w is
// alpha and stays as given) and converted back by GetFloatAt / GetVectorAt.
// The raw readers (Get*Value) give what shaders receive.
//
// Texture companions: a texture property "_MainTex" comes with the vector
// entries "_MainTex_ST" (scale x, y, offset x, y), "_MainTex_TexelSize"
// (texel width, texel height, width, height) and "_MainTex_HDR" (the decode
// values of the texture's encoding), flagged as companions, which the
// texture's record points at by value offset.
//
// Flat form: the whole sheet as one block (for the threaded device's
// command stream): B0..B5, names, offsets, flags padded to 4 bytes, the
// value buffer, then the hash. ReadFlattened makes the sheet a read-only
// view of such a block without copying; any setter called on a view first
// copies the block's contents into storage of the sheet's own.
//
// Threads: only the reference count is atomic. One thread (the main thread)
// changes a sheet; a sheet shared with render work is read-only, and its
// writers copy it first.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class Texture;
struct ShaderTextureInfo;

enum ShaderPropertyKind : int32_t
{
    kShaderPropertyFloat = 0,
    kShaderPropertyVector = 1,
    kShaderPropertyMatrix = 2,
    kShaderPropertyTexture = 3,
    kShaderPropertyBuffer = 4,
    kShaderPropertyKindCount = 5,
};

enum ShaderPropertyFlags : uint8_t
{
    kShaderPropertyGammaColor = 1,
    kShaderPropertyTextureCompanion = 2,
};

// The value of a texture property.
struct TexturePropertyRecord
{
    TextureID textureID;        // 0: none
    int32_t dimension;          // TextureDimension of the assigned texture, 0 for none
    int32_t requiredDimension;  // what the shader declares; 5 accepts any
    int32_t defaultName;        // the default texture's name ID, -1 for none
    int32_t scaleOffsetOffset;  // value offset of "_ST", -1 when absent
    int32_t texelSizeOffset;    // value offset of "_TexelSize", -1 when absent
    int32_t hdrOffset;          // value offset of "_HDR", -1 when absent
};
static_assert(sizeof(TexturePropertyRecord) == 28);

// Stores the texture ID and dimension in the record. Unless both are 0,
// a dimension other than the required one (when that is not 5) logs
// "Error assigning %s texture to %s texture property '%s': Dimensions must
// match"; the values are stored all the same.
void AssignTextureToProperty(TexturePropertyRecord& record, TextureID textureID, int32_t dimension,
                             int32_t propertyName);
// The same for a record of the device's built-in block.
void AssignTextureToProperty(BuiltinTextureRecord& record, TextureID textureID, int32_t dimension,
                             int32_t propertyName);

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    // An empty sheet whose arrays allocate under the label ("Material"
    // inside a material, "Shader" for a shader's defaults).
    explicit ShaderPropertySheet(int32_t label);
    // An independent copy of other, under the label.
    ShaderPropertySheet(int32_t label, const ShaderPropertySheet& other);
    ~ShaderPropertySheet() override;

    // A sheet to share by reference count: made under its label, so that
    // the Release dropping the count to zero frees it there.
    static ShaderPropertySheet* Create(int32_t label);

    int32_t GetMemoryLabel() const { return m_Label; }

    // --- Whole sheet ------------------------------------------------------------
    // Replaces everything (bounds, entries, values, hash) with copies of
    // other's.
    void CopyFrom(const ShaderPropertySheet& other);
    // No entries, hash 0. keepMemory: the arrays keep their capacity.
    void Clear(bool keepMemory);
    // Room for count entries (not in the value buffer).
    void Reserve(int32_t count);
    // MurmurHash2 chained over names, offsets, flags and values from the
    // seed 0x9747b28c (0 for an empty sheet); stored and returned. Setters
    // do not update it.
    int32_t ComputeHash();
    int32_t GetHash() const { return m_Hash; }
    // Changes with every write (and is never shared by two sheets, even one
    // made where another was freed): whoever keeps values read from the
    // sheet compares it to know they still hold.
    uint64_t GetVersion() const { return m_Version; }
    // Any entry of any kind has the name.
    bool HasProperty(int32_t name) const;

    // --- Lookups ----------------------------------------------------------------
    // The entry index of the name in the kind's range, -1 when absent.
    int32_t FindEntry(ShaderPropertyKind kind, int32_t name) const
    {
        return FindName(m_Names.data(), m_Bounds[kind], m_Bounds[kind + 1], name);
    }
    // The value offset of the name in one kind's range, -1 when absent.
    int32_t FindFloatIndex(int32_t name) const { return FindValueOffset(kShaderPropertyFloat, name); }
    int32_t FindVectorIndex(int32_t name) const { return FindValueOffset(kShaderPropertyVector, name); }
    int32_t FindMatrixIndex(int32_t name) const { return FindValueOffset(kShaderPropertyMatrix, name); }
    int32_t FindPropertyOffset(int32_t name) const { return FindValueOffset(kShaderPropertyTexture, name); }
    int32_t FindBufferIndex(int32_t name) const { return FindValueOffset(kShaderPropertyBuffer, name); }
    int32_t FindValueOffset(ShaderPropertyKind kind, int32_t name) const
    {
        const int32_t entry = FindEntry(kind, name);
        return entry < 0 ? -1 : m_Offsets[entry];
    }

    // Reads by entry index (unchecked: an index of the float or vector
    // range), converted back to gamma space when the entry is a gamma
    // colour and the player renders in linear space (a vector's x, y, z).
    float GetFloatAt(int32_t index) const;
    Vector4f GetVectorAt(int32_t index) const;

    // Raw values by value offset, as shaders receive them (unchecked).
    float GetFloatValue(int32_t offset) const { return *ValueAt<float>(offset); }
    const Vector4f& GetVectorValue(int32_t offset) const { return *ValueAt<Vector4f>(offset); }
    const Matrix4x4f& GetMatrixValue(int32_t offset) const { return *ValueAt<Matrix4x4f>(offset); }
    const TexturePropertyRecord& GetTextureRecord(int32_t offset) const { return *ValueAt<TexturePropertyRecord>(offset); }
    ComputeBufferID GetBufferValue(int32_t offset) const { return *ValueAt<ComputeBufferID>(offset); }

    // --- Setters: each adds the entry when the name is absent from its range -----
    // gamma marks a gamma-space colour (a flag once set stays set); a
    // flagged value is stored converted to linear while rendering linear.
    void SetFloat(int32_t name, bool gamma, float value);
    // x, y, z converted as SetFloat; w stored as given.
    void SetVector(int32_t name, const Vector4f& value, bool gamma);
    // SetVector for a value set again and again: entry is the caller's
    // remembered entry index (-1 at first), used while it still holds the
    // name among the vectors, else found (or added) again and updated.
    void SetVector(int32_t name, const Vector4f& value, bool gamma, int32_t& entry)
    {
        // The usual case in line: a plain value into a sheet of its own.
        if (!gamma && entry >= m_Bounds[kShaderPropertyVector] && entry < m_Bounds[kShaderPropertyVector + 1] &&
            m_Names[entry] == name && (m_Flags[entry] & kShaderPropertyGammaColor) == 0 && OwnsStorage())
        {
            m_Version = NextVersion();
            *ValueAt<Vector4f>(m_Offsets[entry]) = value;
            return;
        }
        SetVectorFindingEntry(name, value, gamma, entry);
    }
    // One component (0-3); an absent vector is first added as
    // defaultVector. Components 0-2 convert as SetVector's x, y, z; the
    // fourth is stored as given, as SetVector stores it.
    void SetVectorComponent(int32_t name, int32_t component, const Vector4f& defaultVector, bool gamma, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    void SetBuffer(int32_t name, ComputeBufferID buffer);

    // Textures. A null texture clears the property's texture. The Texture
    // forms read the object through ShaderTextureServices.
    void SetTexture(int32_t name, const Texture* texture);
    void SetTexture(int32_t name, const ShaderTextureInfo* texture);
    void SetTextureWithScaleAndOffset(int32_t name, const Texture* texture, const Vector2f& scale,
                                      const Vector2f& offset);
    void SetTextureWithScaleAndOffset(int32_t name, const ShaderTextureInfo* texture, const Vector2f& scale,
                                      const Vector2f& offset);
    // The same with the texture's unscaled ID and its data size.
    void SetUnscaledTextureWithScaleAndOffset(int32_t name, const Texture* texture, const Vector2f& scale,
                                              const Vector2f& offset);
    void SetUnscaledTextureWithScaleAndOffset(int32_t name, const ShaderTextureInfo* texture, const Vector2f& scale,
                                              const Vector2f& offset);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    // Adds a bare record {0, 0, 5, -1, -1, -1, -1} (no companions) when
    // absent, then assigns the ID and dimension.
    void SetTextureByID(int32_t name, TextureID textureID, int32_t dimension);
    // A 2D texture of a known size ("_TexelSize" from the arguments; ID 0
    // assigns none and (1, 1, 1, 1)); "_HDR" gets the default decode values.
    void SetTextureWithSize(int32_t name, TextureID textureID, int32_t width, int32_t height, float texelWidth,
                            float texelHeight);
    // Overwrites the record's fields. A companion offset that is not the
    // value offset of one of this sheet's vectors is stored as -1 (made
    // again when next needed), so a record from another sheet cannot make
    // this one write outside its values.
    void SetTextureRecord(int32_t name, const TexturePropertyRecord& record);

    // --- Texture property steps (value offsets) -------------------------------------
    // The record's offset, adding the property without a default when absent.
    int32_t FindOrAddTextureProperty(int32_t name);
    // Adds "_ST" (1, 1, 0, 0), "_TexelSize" (1, 1, 1, 1), "_HDR" (default
    // decode values), then the record {0, 0, requiredDimension,
    // defaultName, the three offsets}; returns the record's offset.
    int32_t AddTextureProperty(int32_t name, int32_t defaultName = -1, int32_t requiredDimension = kTexDimAny);
    // The vector named name's text + suffix: an existing one is marked as a
    // companion, else one is added (zero, flagged). Returns its offset.
    int32_t AddTextureCompanion(int32_t name, const char* suffix);
    // Assigns the texture (or none) and writes "_TexelSize" and "_HDR",
    // creating them when the record has none. scaled: the texture's device
    // ID and size, else its unscaled ID and data size.
    void UpdateTextureProperty(int32_t recordOffset, int32_t name, const ShaderTextureInfo* texture, bool scaled);
    // Writes "_ST" (created when missing). A scale within 1e-6 of (1, 1)
    // on both axes becomes exactly (1, 1), an offset within 1e-6 of (0, 0)
    // exactly (0, 0); each snaps only as a pair.
    void UpdateTextureScaleAndOffset(int32_t recordOffset, int32_t name, const Vector2f& scale, const Vector2f& offset);

    // --- Flat form --------------------------------------------------------------
    // 28 + 8N + N rounded up to 4 + the value buffer's length.
    size_t GetFlattenedSize() const;
    // Writes GetFlattenedSize() bytes (4-byte aligned destination).
    void WriteFlattened(void* destination) const;
    // Makes the sheet a view of a block written by WriteFlattened (4-byte
    // aligned; it must outlive the view). A block whose header or sizes do
    // not add up leaves the sheet empty, with a logged error, and gives
    // false.
    bool ReadFlattened(const void* block, size_t size);

    // --- Entries ------------------------------------------------------------------
    int32_t GetRangeStart(ShaderPropertyKind kind) const { return m_Bounds[kind]; }
    int32_t GetRangeEnd(ShaderPropertyKind kind) const { return m_Bounds[kind + 1]; }
    int32_t GetEntryCount() const { return m_Bounds[kShaderPropertyKindCount]; }
    const int32_t* GetNames() const { return m_Names.data(); }
    const int32_t* GetOffsets() const { return m_Offsets.data(); }
    const uint8_t* GetFlags() const { return m_Flags.data(); }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    // False while the sheet is a view of a flat block.
    bool OwnsStorage() const { return m_Names.owns_data(); }

protected:
    void DeleteSelf() override;

private:
    // Lookups run per draw for every program parameter: the range is
    // compared four names at a time.
    static int32_t FindName(const int32_t* names, int32_t begin, int32_t end, int32_t name)
    {
        int32_t i = begin;
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi32(name);
        for (; i + 4 <= end; i += 4)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(names + i));
            const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, key)));
            if (mask != 0)
                return i + __builtin_ctz(static_cast<unsigned>(mask));
        }
#endif
        for (; i < end; ++i)
        {
            if (names[i] == name)
                return i;
        }
        return -1;
    }

    template<class T>
    const T* ValueAt(int32_t offset) const
    {
        return reinterpret_cast<const T*>(m_Values.data() + offset);
    }
    template<class T>
    T* ValueAt(int32_t offset)
    {
        return reinterpret_cast<T*>(m_Values.data() + offset);
    }
    // Adds an entry at the end of the kind's range with a zeroed value at
    // the end of the buffer; returns the value offset.
    int32_t AddNewProperty(int32_t name, ShaderPropertyKind kind, int32_t valueSize, uint8_t flags);
    // Finds or adds a float or vector entry, sets the gamma flag when asked;
    // returns its entry index.
    int32_t FindOrAddColorEntry(ShaderPropertyKind kind, int32_t name, bool gamma, int32_t valueSize);
    // A view of a flat block becomes a copy before anything is written.
    void PrepareForWrite();
    // A version no sheet had before.
    static uint64_t NextVersion();
    void SetVectorFindingEntry(int32_t name, const Vector4f& value, bool gamma, int32_t& entry);
    int32_t EnsureCompanion(int32_t recordOffset, int32_t TexturePropertyRecord::*field, int32_t name,
                            const char* suffix);
    void SetTextureObject(int32_t name, const Texture* texture, const Vector2f* scale, const Vector2f* offset,
                          bool scaled);
    void SetTextureInfo(int32_t name, const ShaderTextureInfo* texture, const Vector2f* scale,
                        const Vector2f* offset, bool scaled);
    bool IsVectorValueOffset(int32_t offset) const;

    int32_t m_Bounds[kShaderPropertyKindCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t> m_Values;
    int32_t m_Hash = 0;
    int32_t m_Label;
    uint64_t m_Version;
};
