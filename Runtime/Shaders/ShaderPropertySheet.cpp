/*
 * Keeps shader properties in parallel arrays of names, value offsets and flags, grouped by kind
 * through m_Bounds, with the values themselves in one byte buffer. Setters call PrepareForWrite,
 * find or add an entry, and write through its offset; the getters here undo the colour conversion
 * that the setters applied. A texture entry is a record that refers by offset to companion vectors
 * for scale and offset, texel size and decode values. The whole sheet can be written as one flat
 * block, and a sheet read from such a block uses the block's memory in place until its first
 * write.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <atomic>

#include <cmath>
#include <string>

#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/MurmurHash.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
constexpr uint32_t kHashSeed = 0x9747b28c;
// Indexed by ShaderPropertyKind, so the order must follow that enum. ReadFlattened uses these
// sizes to check that a value ends inside the buffer.
constexpr int32_t kValueSizes[kShaderPropertyKindCount] = {4, 16, 64, sizeof(TexturePropertyRecord), 4};
constexpr float kSnapEpsilon = 1e-6f;
// Six int32 bounds, one more than the five kinds: 6 * 4 = 24. A new kind changes this size,
// kValueSizes and the flat layout together.
constexpr size_t kFlatHeaderSize = 24;

bool IsRenderingLinear() { return GetActiveColorSpace() == 1; }

// Rounds the flag bytes up to a multiple of 4, so that the values after them start aligned in the
// flat form: 5 flags take 8 bytes, 4 take 4, none take 0.
size_t FlagBytes(size_t count) { return (count + 3) & ~size_t(3); }

// memcpy that accepts the null data of an empty array.
uint8_t* Append(uint8_t* out, const void* data, size_t size)
{
    if (size != 0)
        std::memcpy(out, data, size);
    return out + size;
}
}

namespace
{
// Shared by both record types, which need only the fields textureID, dimension and
// requiredDimension. The assignment comes before the check, so a mismatch is logged but the record
// still holds the new texture and its real dimension, which lookups compare with the one they
// want.
template<class Record>
void AssignTextureToRecord(Record& record, TextureID textureID, int32_t dimension, int32_t propertyName)
{
    record.textureID = textureID;
    record.dimension = dimension;
    // Clearing a slot has no dimension to compare, so it must not report a mismatch on a record
    // that requires one.
    if (textureID == 0 && dimension == 0)
        return;
    if (record.requiredDimension != kTexDimAny && record.requiredDimension != dimension)
    {
        ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                 GetTextureDimensionName(dimension), GetTextureDimensionName(record.requiredDimension),
                                 ShaderPropertyName::GetName(propertyName)));
    }
}
}

void AssignTextureToProperty(TexturePropertyRecord& record, TextureID textureID, int32_t dimension,
                             int32_t propertyName)
{
    AssignTextureToRecord(record, textureID, dimension, propertyName);
}

void AssignTextureToProperty(BuiltinTextureRecord& record, TextureID textureID, int32_t dimension,
                             int32_t propertyName)
{
    AssignTextureToRecord(record, textureID, dimension, propertyName);
}

namespace
{
// One counter for every sheet, so that a version is never seen on two. A
// thread takes its versions from blocks of its own, so that a write (one
// per value a render loop sets) costs no locked add; blocks never overlap.
std::atomic<uint64_t> s_SheetVersions{0};
constexpr uint64_t kSheetVersionBlock = uint64_t(1) << 16;
// Returns a version no other call gets, on any thread. The first block drawn gives 1 to 65536 and
// the next starts at 65537, so 0 is never handed out and can stand for "no version seen". Versions
// from different threads are unique but not ordered in time: compare them for equality only.
uint64_t NextSheetVersion()
{
    thread_local uint64_t t_Next = 0;
    thread_local uint64_t t_End = 0;
    // Both start at 0, so a thread's first call also lands here and draws a block. Relaxed order
    // is enough because only the uniqueness of the sum matters; no other data is published through
    // the counter.
    if (t_Next == t_End)
    {
        t_Next = s_SheetVersions.fetch_add(kSheetVersionBlock, std::memory_order_relaxed) + 1;
        t_End = t_Next + kSheetVersionBlock;
    }
    return t_Next++;
}
}

ShaderPropertySheet::ShaderPropertySheet(int32_t label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label), m_Label(label), m_Version(NextSheetVersion())
{
}

// Copies the contents and the stored hash under a new label, but takes a version of its own: equal
// contents do not mean equal versions.
ShaderPropertySheet::ShaderPropertySheet(int32_t label, const ShaderPropertySheet& other)
    : m_Names(other.m_Names, label), m_Offsets(other.m_Offsets, label), m_Flags(other.m_Flags, label),
      m_Values(other.m_Values, label), m_Hash(other.m_Hash), m_Label(label), m_Version(NextSheetVersion())
{
    for (int32_t i = 0; i <= kShaderPropertyKindCount; ++i)
        m_Bounds[i] = other.m_Bounds[i];
}

ShaderPropertySheet::~ShaderPropertySheet() {}

ShaderPropertySheet* ShaderPropertySheet::Create(int32_t label)
{
    return TAVIX_NEW(ShaderPropertySheet, label)(label);
}

// Frees with the label kept since construction, which has to be the one Create allocated with. The
// sheet must not be touched afterwards.
void ShaderPropertySheet::DeleteSelf()
{
    DeleteWithLabel(this, m_Label);
}

// --- Whole sheet ------------------------------------------------------------------

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    // Copying a sheet onto itself would assign the arrays from their own ranges; nothing changes,
    // so the version stays too.
    if (this == &other)
        return;
    m_Version = NextSheetVersion();
    for (int32_t i = 0; i <= kShaderPropertyKindCount; ++i)
        m_Bounds[i] = other.m_Bounds[i];
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Offsets.assign(other.m_Offsets.begin(), other.m_Offsets.end());
    m_Flags.assign(other.m_Flags.begin(), other.m_Flags.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    m_Hash = other.m_Hash;
}

// Empties the sheet. keepMemory leaves the arrays allocated for refilling, but only when the sheet
// owns them; arrays that point into a flat block are let go in either case, so the block is no
// longer referenced afterwards.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    m_Version = NextSheetVersion();
    for (int32_t i = 0; i <= kShaderPropertyKindCount; ++i)
        m_Bounds[i] = 0;
    m_Hash = 0;
    if (keepMemory && OwnsStorage())
    {
        m_Names.clear();
        m_Offsets.clear();
        m_Flags.clear();
        m_Values.clear();
        return;
    }
    m_Names.clear_dealloc();
    m_Offsets.clear_dealloc();
    m_Flags.clear_dealloc();
    m_Values.clear_dealloc();
}

// Makes room for count entries in total, not count more. The value buffer is left out because its
// need depends on the kinds that will be added. A count of zero or less leaves even the version
// alone.
void ShaderPropertySheet::Reserve(int32_t count)
{
    if (count <= 0)
        return;
    PrepareForWrite();
    m_Names.reserve(count);
    m_Offsets.reserve(count);
    m_Flags.reserve(count);
}

// Hashes names, offsets, flags and values in turn, each result seeding the next. Offsets depend on
// the order in which properties were added, so two sheets with the same values set in a different
// order generally hash differently. The setters do not refresh m_Hash: call this after the last
// write and before the hash is used or flattened.
int32_t ShaderPropertySheet::ComputeHash()
{
    const size_t count = m_Names.size();
    if (count == 0)
    {
        m_Hash = 0;
        return 0;
    }
    uint32_t hash = MurmurHash2(m_Names.data(), count * sizeof(int32_t), kHashSeed);
    hash = MurmurHash2(m_Offsets.data(), count * sizeof(int32_t), hash);
    hash = MurmurHash2(m_Flags.data(), count, hash);
    hash = MurmurHash2(m_Values.data(), m_Values.size(), hash);
    m_Hash = static_cast<int32_t>(hash);
    return m_Hash;
}

// Scans the names of every kind, texture companions included, so a name such as "_MainTex_ST" is
// found once its texture has been added.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int32_t entry : m_Names)
    {
        if (entry == name)
            return true;
    }
    return false;
}

// --- Lookups ----------------------------------------------------------------------

float ShaderPropertySheet::GetFloatAt(int32_t index) const
{
    // index is an entry index, not a value offset. The stored value is linear when the entry is
    // flagged and rendering is linear, so it is turned back into what the caller of SetFloat
    // passed.
    const float value = *ValueAt<float>(m_Offsets[index]);
    if ((m_Flags[index] & kShaderPropertyGammaColor) != 0 && IsRenderingLinear())
        return LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVectorAt(int32_t index) const
{
    Vector4f value = *ValueAt<Vector4f>(m_Offsets[index]);
    if ((m_Flags[index] & kShaderPropertyGammaColor) != 0 && IsRenderingLinear())
    {
        // Only x, y and z were converted on the way in; w is alpha and is returned as stored.
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

// --- Adding entries -----------------------------------------------------------------

void ShaderPropertySheet::PrepareForWrite()
{
    // Every write comes through here.
    m_Version = NextSheetVersion();
    // A sheet read from a flat block still points into it. Taking copies here, before the first
    // change, keeps writes out of the block and allows the arrays to grow. Pointers into the
    // arrays from before this call may be stale afterwards. One set can pass through here more
    // than once, so versions show that a sheet changed, not how many times.
    if (OwnsStorage())
        return;
    m_Names.make_owned();
    m_Offsets.make_owned();
    m_Flags.make_owned();
    m_Values.make_owned();
}

// Adds an entry at the end of its kind's range and returns the offset of its zeroed value. With
// bounds {0,2,3,3,3,3}, adding kind 1 inserts at index 3 and gives {0,2,4,4,4,4}. Entries of later
// kinds move up by one, so entry indices held across this call can go stale; value offsets stay
// valid because values are only appended. It does not look for an existing entry: callers must
// have searched first.
int32_t ShaderPropertySheet::AddNewProperty(int32_t name, ShaderPropertyKind kind, int32_t valueSize, uint8_t flags)
{
    PrepareForWrite();
    const int32_t index = m_Bounds[kind + 1];
    for (int32_t k = kind + 1; k <= kShaderPropertyKindCount; ++k)
        ++m_Bounds[k];

    // Taken before the buffer grows: the old size is where the new value begins.
    const int32_t offset = static_cast<int32_t>(m_Values.size());
    m_Names.insert(index, name);
    m_Offsets.insert(index, offset);
    m_Flags.insert(index, flags);

    // The value buffer grows to exactly the size needed.
    const size_t needed = m_Values.size() + static_cast<size_t>(valueSize);
    m_Values.reserve(needed);
    m_Values.resize_initialized(needed, 0);
    return offset;
}

// Returns the entry index, unlike AddNewProperty, which returns the value offset. A new entry is
// the last of its kind, hence the upper bound minus one.
int32_t ShaderPropertySheet::FindOrAddColorEntry(ShaderPropertyKind kind, int32_t name, bool gamma, int32_t valueSize)
{
    PrepareForWrite();
    int32_t entry = FindEntry(kind, name);
    if (entry < 0)
    {
        AddNewProperty(name, kind, valueSize, gamma ? kShaderPropertyGammaColor : 0);
        return m_Bounds[kind + 1] - 1;
    }
    // The flag is only ever added: a later set with gamma false leaves the entry a gamma colour.
    // That is why the setters test the stored flag rather than their argument.
    if (gamma)
        m_Flags[entry] |= kShaderPropertyGammaColor;
    return entry;
}

// --- Setters ------------------------------------------------------------------------

void ShaderPropertySheet::SetFloat(int32_t name, bool gamma, float value)
{
    // The entry has to exist before the conversion, since its stored flag decides whether the
    // value is converted.
    const int32_t entry = FindOrAddColorEntry(kShaderPropertyFloat, name, gamma, 4);
    if ((m_Flags[entry] & kShaderPropertyGammaColor) != 0 && IsRenderingLinear())
        value = GammaToLinearSpace(value);
    *ValueAt<float>(m_Offsets[entry]) = value;
}

void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, bool gamma)
{
    int32_t entry = -1;
    SetVectorFindingEntry(name, value, gamma, entry);
}

// Draws from the same counter as the sheets, so the result equals no sheet's version.
uint64_t ShaderPropertySheet::NextVersion() { return NextSheetVersion(); }

// entry is a hint that saves the search when the same name is set repeatedly: start it at -1 and
// pass back what the last call left in it. A hint that has gone stale, for instance after a float
// was added and the vectors moved up, fails the check and is replaced by a fresh search.
void ShaderPropertySheet::SetVectorFindingEntry(int32_t name, const Vector4f& value, bool gamma, int32_t& entry)
{
    // The range test comes first because it also keeps the m_Names access inside the array. The
    // name alone would not do either, as an entry of another kind may carry the same one.
    if (entry >= m_Bounds[kShaderPropertyVector] && entry < m_Bounds[kShaderPropertyVector + 1] &&
        m_Names[entry] == name)
    {
        // The other branch does this inside FindOrAddColorEntry; without it here, a hit would
        // leave the version unchanged and could write into a flat block.
        PrepareForWrite();
        if (gamma)
            m_Flags[entry] |= kShaderPropertyGammaColor;
    }
    else
        entry = FindOrAddColorEntry(kShaderPropertyVector, name, gamma, 16);
    Vector4f stored = value;
    if ((m_Flags[entry] & kShaderPropertyGammaColor) != 0 && IsRenderingLinear())
    {
        stored.x = GammaToLinearSpace(value.x);
        stored.y = GammaToLinearSpace(value.y);
        stored.z = GammaToLinearSpace(value.z);
    }
    *ValueAt<Vector4f>(m_Offsets[entry]) = stored;
}

// Changes one component and keeps the other three. When the vector is missing it is first created
// from defaultVector: with (0,0,0,1), component 1 and value 0.5 on an entry without the gamma
// flag, the result is (0,0.5,0,1). A component outside 0 to 3 is logged and leaves the sheet
// untouched.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int32_t component, const Vector4f& defaultVector,
                                             bool gamma, float value)
{
    if (component < 0 || component > 3)
    {
        ErrorString(FormatString("Vector component %d of shader property '%s' does not exist", component,
                                 ShaderPropertyName::GetName(name)));
        return;
    }
    PrepareForWrite();
    int32_t entry = FindEntry(kShaderPropertyVector, name);
    if (entry < 0)
    {
        SetVector(name, defaultVector, gamma);
        // SetVector has just added the vector at the end of the vector range.
        entry = m_Bounds[kShaderPropertyVector + 1] - 1;
    }
    // The fourth component is alpha: stored as given, as SetVector stores
    // it and GetVectorAt reads it, so a value set here reads back unchanged.
    if (component < 3 && (m_Flags[entry] & kShaderPropertyGammaColor) != 0 && IsRenderingLinear())
        value = GammaToLinearSpace(value);
    (*ValueAt<Vector4f>(m_Offsets[entry]))[component] = value;
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    PrepareForWrite();
    // Despite its name, the result is used as a byte offset into the values, the same thing
    // AddNewProperty returns, so both cases end in one write.
    int32_t offset = FindMatrixIndex(name);
    if (offset < 0)
        offset = AddNewProperty(name, kShaderPropertyMatrix, 64, 0);
    *ValueAt<Matrix4x4f>(offset) = value;
}

void ShaderPropertySheet::SetBuffer(int32_t name, ComputeBufferID buffer)
{
    PrepareForWrite();
    int32_t offset = FindBufferIndex(name);
    if (offset < 0)
        offset = AddNewProperty(name, kShaderPropertyBuffer, 4, 0);
    *ValueAt<ComputeBufferID>(offset) = buffer;
}

// --- Textures -----------------------------------------------------------------------

void ShaderPropertySheet::SetTexture(int32_t name, const Texture* texture)
{
    SetTextureObject(name, texture, nullptr, nullptr, true);
}

void ShaderPropertySheet::SetTexture(int32_t name, const ShaderTextureInfo* texture)
{
    SetTextureInfo(name, texture, nullptr, nullptr, true);
}

void ShaderPropertySheet::SetTextureWithScaleAndOffset(int32_t name, const Texture* texture, const Vector2f& scale,
                                                       const Vector2f& offset)
{
    SetTextureObject(name, texture, &scale, &offset, true);
}

void ShaderPropertySheet::SetTextureWithScaleAndOffset(int32_t name, const ShaderTextureInfo* texture,
                                                       const Vector2f& scale, const Vector2f& offset)
{
    SetTextureInfo(name, texture, &scale, &offset, true);
}

void ShaderPropertySheet::SetUnscaledTextureWithScaleAndOffset(int32_t name, const Texture* texture,
                                                               const Vector2f& scale, const Vector2f& offset)
{
    SetTextureObject(name, texture, &scale, &offset, false);
}

void ShaderPropertySheet::SetUnscaledTextureWithScaleAndOffset(int32_t name, const ShaderTextureInfo* texture,
                                                               const Vector2f& scale, const Vector2f& offset)
{
    SetTextureInfo(name, texture, &scale, &offset, false);
}

// Turns a texture object into the plain description that SetTextureInfo works with. A null
// texture, or no installed texture services, clears the slot, but a given scale and offset are
// still stored.
void ShaderPropertySheet::SetTextureObject(int32_t name, const Texture* texture, const Vector2f* scale,
                                           const Vector2f* offset, bool scaled)
{
    if (texture == nullptr)
    {
        SetTextureInfo(name, nullptr, scale, offset, scaled);
        return;
    }
    const ShaderTextureServices* services = GetShaderTextureServices();
    if (services == nullptr || services->getTextureInfo == nullptr)
    {
        ErrorString(FormatString("Texture assigned to shader property '%s' cannot be read: no texture code is "
                                 "installed",
                                 ShaderPropertyName::GetName(name)));
        SetTextureInfo(name, nullptr, scale, offset, scaled);
        return;
    }
    ShaderTextureInfo info;
    services->getTextureInfo(*texture, info);
    SetTextureInfo(name, &info, scale, offset, scaled);
}

// record is a byte offset rather than a pointer because both updates may add companions and so
// move the value buffer. scale and offset must be given together: offset is read whenever scale is
// not null.
void ShaderPropertySheet::SetTextureInfo(int32_t name, const ShaderTextureInfo* texture, const Vector2f* scale,
                                         const Vector2f* offset, bool scaled)
{
    const int32_t record = FindOrAddTextureProperty(name);
    UpdateTextureProperty(record, name, texture, scaled);
    if (scale != nullptr)
        UpdateTextureScaleAndOffset(record, name, *scale, *offset);
}

void ShaderPropertySheet::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    const int32_t record = FindOrAddTextureProperty(name);
    UpdateTextureScaleAndOffset(record, name, scale, offset);
}

// Sets only the ID and dimension. A new entry gets a record that accepts every dimension and has
// -1 for its companions, so no companion vectors are added; EnsureCompanion makes them when a
// later call needs them. On an existing entry the companions keep the values of the texture
// before.
void ShaderPropertySheet::SetTextureByID(int32_t name, TextureID textureID, int32_t dimension)
{
    PrepareForWrite();
    int32_t record = FindPropertyOffset(name);
    if (record < 0)
    {
        record = AddNewProperty(name, kShaderPropertyTexture, sizeof(TexturePropertyRecord), 0);
        *ValueAt<TexturePropertyRecord>(record) = TexturePropertyRecord{0, 0, kTexDimAny, -1, -1, -1, -1};
    }
    AssignTextureToProperty(*ValueAt<TexturePropertyRecord>(record), textureID, dimension, name);
}

void ShaderPropertySheet::SetTextureWithSize(int32_t name, TextureID textureID, int32_t width, int32_t height,
                                             float texelWidth, float texelHeight)
{
    const int32_t record = FindOrAddTextureProperty(name);
    // Both companions are secured before the reference to the record is taken, since adding one
    // can move the value buffer and leave the reference dangling.
    const int32_t texelSize = EnsureCompanion(record, &TexturePropertyRecord::texelSizeOffset, name, "_TexelSize");
    const int32_t hdr = EnsureCompanion(record, &TexturePropertyRecord::hdrOffset, name, "_HDR");
    TexturePropertyRecord& r = *ValueAt<TexturePropertyRecord>(record);
    if (textureID != 0)
    {
        // The texel size vector holds the texel size in x and y and the size in z and w: a 256 by
        // 128 texture with texels of 1/256 and 1/128 gives (0.00390625, 0.0078125, 256, 128). For
        // ID 0 the sizes passed in are ignored.
        AssignTextureToProperty(r, textureID, kTexDim2D, name);
        *ValueAt<Vector4f>(texelSize) =
            Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height));
    }
    else
    {
        AssignTextureToProperty(r, 0, kTexDimNone, name);
        *ValueAt<Vector4f>(texelSize) = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    *ValueAt<Vector4f>(hdr) = GetTextureDecodeValues(0, false);
}

// Replaces the whole record, including the required dimension and default name, without the
// dimension check of the other setters. The companion offsets must mean something in this sheet's
// buffer, so one that is not the start of a vector value here becomes -1; EnsureCompanion later
// links it again by name.
void ShaderPropertySheet::SetTextureRecord(int32_t name, const TexturePropertyRecord& record)
{
    const int32_t offset = FindOrAddTextureProperty(name);
    TexturePropertyRecord stored = record;
    for (int32_t TexturePropertyRecord::*field : {&TexturePropertyRecord::scaleOffsetOffset,
                                                  &TexturePropertyRecord::texelSizeOffset,
                                                  &TexturePropertyRecord::hdrOffset})
    {
        if (!IsVectorValueOffset(stored.*field))
            stored.*field = -1;
    }
    *ValueAt<TexturePropertyRecord>(offset) = stored;
}

// True only for the exact start of a vector entry's value. With vectors at offsets 0 and 16, 16
// passes and 8 does not.
bool ShaderPropertySheet::IsVectorValueOffset(int32_t offset) const
{
    if (offset < 0)
        return false;
    for (int32_t i = m_Bounds[kShaderPropertyVector], end = m_Bounds[kShaderPropertyVector + 1]; i < end; ++i)
    {
        if (m_Offsets[i] == offset)
            return true;
    }
    return false;
}

// Returns the record's value offset. Callers use it with ValueAt and must fetch the record again
// after anything that adds an entry.
int32_t ShaderPropertySheet::FindOrAddTextureProperty(int32_t name)
{
    PrepareForWrite();
    const int32_t offset = FindPropertyOffset(name);
    return offset >= 0 ? offset : AddTextureProperty(name);
}

// The companions are made first so that their offsets are known when the record is written. The
// defaults are scale 1 and offset 0, a texel size of all ones, and the decode values for usage
// mode 0. A companion that already existed as a plain vector is reused, and its value is
// overwritten with the default.
int32_t ShaderPropertySheet::AddTextureProperty(int32_t name, int32_t defaultName, int32_t requiredDimension)
{
    const int32_t scaleOffset = AddTextureCompanion(name, "_ST");
    *ValueAt<Vector4f>(scaleOffset) = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    const int32_t texelSize = AddTextureCompanion(name, "_TexelSize");
    *ValueAt<Vector4f>(texelSize) = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    const int32_t hdr = AddTextureCompanion(name, "_HDR");
    *ValueAt<Vector4f>(hdr) = GetTextureDecodeValues(0, false);

    const int32_t record = AddNewProperty(name, kShaderPropertyTexture, sizeof(TexturePropertyRecord), 0);
    *ValueAt<TexturePropertyRecord>(record) =
        TexturePropertyRecord{0, kTexDimNone, requiredDimension, defaultName, scaleOffset, texelSize, hdr};
    return record;
}

// Finds or adds the vector named after the texture plus suffix, such as "_MainTex" with "_ST"
// giving "_MainTex_ST", and returns its value offset. An existing vector keeps its value and other
// flags and only gains the companion flag, so setting that vector by name and setting the
// texture's scale reach the same storage.
int32_t ShaderPropertySheet::AddTextureCompanion(int32_t name, const char* suffix)
{
    PrepareForWrite();
    std::string text = ShaderPropertyName::GetName(name);
    text += suffix;
    const int32_t companion = InternShaderPropertyName(text.c_str());
    const int32_t entry = FindEntry(kShaderPropertyVector, companion);
    if (entry >= 0)
    {
        m_Flags[entry] |= kShaderPropertyTextureCompanion;
        return m_Offsets[entry];
    }
    return AddNewProperty(companion, kShaderPropertyVector, 16, kShaderPropertyTextureCompanion);
}

// field picks which companion offset of the record to use. A negative offset means not linked yet,
// which happens for records made by SetTextureByID or stored by SetTextureRecord.
int32_t ShaderPropertySheet::EnsureCompanion(int32_t recordOffset, int32_t TexturePropertyRecord::*field,
                                             int32_t name, const char* suffix)
{
    const int32_t existing = ValueAt<TexturePropertyRecord>(recordOffset)->*field;
    if (existing >= 0)
        return existing;
    const int32_t created = AddTextureCompanion(name, suffix);
    // The addition may have moved the value buffer: find the record again.
    ValueAt<TexturePropertyRecord>(recordOffset)->*field = created;
    return created;
}

void ShaderPropertySheet::UpdateTextureProperty(int32_t recordOffset, int32_t name, const ShaderTextureInfo* texture,
                                                bool scaled)
{
    PrepareForWrite();
    // As in SetTextureWithSize, companions come before the record reference, which must not
    // outlive an addition.
    const int32_t texelSize = EnsureCompanion(recordOffset, &TexturePropertyRecord::texelSizeOffset, name, "_TexelSize");
    const int32_t hdr = EnsureCompanion(recordOffset, &TexturePropertyRecord::hdrOffset, name, "_HDR");
    TexturePropertyRecord& record = *ValueAt<TexturePropertyRecord>(recordOffset);
    if (texture == nullptr)
    {
        AssignTextureToProperty(record, 0, kTexDimNone, name);
        *ValueAt<Vector4f>(texelSize) = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
        *ValueAt<Vector4f>(hdr) = GetTextureDecodeValues(0, false);
        return;
    }
    AssignTextureToProperty(record, scaled ? texture->textureID : texture->unscaledTextureID, texture->dimension,
                            name);
    // The ID and the size must come from the same variant. A texture with dataWidth 300 and
    // glWidth 256 stores 256 in z when scaled, 300 otherwise; the texel size in x and y is the
    // same for both.
    const int32_t width = scaled ? texture->glWidth : texture->dataWidth;
    const int32_t height = scaled ? texture->glHeight : texture->dataHeight;
    *ValueAt<Vector4f>(texelSize) =
        Vector4f(texture->texelSizeX, texture->texelSizeY, static_cast<float>(width), static_cast<float>(height));
    const bool linearFromSRGB = IsRenderingLinear() && texture->colorSpace != 0;
    *ValueAt<Vector4f>(hdr) = GetTextureDecodeValues(texture->usageMode, linearFromSRGB);
}

void ShaderPropertySheet::UpdateTextureScaleAndOffset(int32_t recordOffset, int32_t name, const Vector2f& scale,
                                                      const Vector2f& offset)
{
    PrepareForWrite();
    Vector2f s = scale;
    Vector2f o = offset;
    // Snaps only when both components are within 1e-6 of the default: (1.0000005, 1) is stored as
    // exactly (1, 1), while (1.0000005, 2) is kept as given. Scale and offset are judged
    // separately.
    if (std::fabs(s.x - 1.0f) <= kSnapEpsilon && std::fabs(s.y - 1.0f) <= kSnapEpsilon)
        s = Vector2f(1.0f, 1.0f);
    if (std::fabs(o.x) <= kSnapEpsilon && std::fabs(o.y) <= kSnapEpsilon)
        o = Vector2f(0.0f, 0.0f);
    const int32_t st = EnsureCompanion(recordOffset, &TexturePropertyRecord::scaleOffsetOffset, name, "_ST");
    *ValueAt<Vector4f>(st) = Vector4f(s.x, s.y, o.x, o.y);
}

// --- Flat form ----------------------------------------------------------------------

size_t ShaderPropertySheet::GetFlattenedSize() const
{
    // The layout is bounds, names, offsets, padded flags, values and hash. One float and two
    // vectors make 3 entries and 36 value bytes: 24 + 24 + 4 + 36 + 4 = 92.
    const size_t count = m_Names.size();
    return kFlatHeaderSize + 8 * count + FlagBytes(count) + m_Values.size() + 4;
}

// destination must have room for GetFlattenedSize() bytes. The order of the parts has to match
// what ReadFlattened expects.
void ShaderPropertySheet::WriteFlattened(void* destination) const
{
    const size_t count = m_Names.size();
    uint8_t* out = static_cast<uint8_t*>(destination);
    out = Append(out, m_Bounds, kFlatHeaderSize);
    out = Append(out, m_Names.data(), count * 4);
    out = Append(out, m_Offsets.data(), count * 4);
    out = Append(out, m_Flags.data(), count);
    // The padding is cleared so that the block's bytes depend on nothing but the sheet.
    std::memset(out, 0, FlagBytes(count) - count);
    out += FlagBytes(count) - count;
    out = Append(out, m_Values.data(), m_Values.size());
    // Writes the hash as last stored, without computing it again.
    std::memcpy(out, &m_Hash, 4);
}

// Takes over a flat block without copying its arrays, so the block must stay alive and unchanged
// until the sheet is written to, cleared or destroyed. The old contents go first: after a failure
// the sheet is empty. size must be the exact size of the block, because the value size and the
// place of the hash are worked out from its end.
bool ShaderPropertySheet::ReadFlattened(const void* block, size_t size)
{
    Clear(false);
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    int32_t bounds[kShaderPropertyKindCount + 1];
    // The names and offsets are read in place as int32 arrays, hence the 4-byte alignment. The
    // smallest block is an empty sheet: the header and the hash, 28 bytes.
    bool valid = bytes != nullptr && (reinterpret_cast<uintptr_t>(bytes) & 3) == 0 && size >= kFlatHeaderSize + 4;
    if (valid)
    {
        std::memcpy(bounds, bytes, kFlatHeaderSize);
        valid = bounds[0] == 0;
        // Starting at 0 and never falling makes every bound non-negative, so the last one can
        // serve as the entry count.
        for (int32_t k = 0; valid && k < kShaderPropertyKindCount; ++k)
            valid = bounds[k] <= bounds[k + 1];
    }
    const size_t count = valid ? static_cast<size_t>(bounds[kShaderPropertyKindCount]) : 0;
    const size_t valuesStart = kFlatHeaderSize + 8 * count + FlagBytes(count);
    // Must hold before the offsets are read, as it shows that the arrays lie inside the block.
    // With 3 entries the values start at 24 + 24 + 4 = 52, so at least 56 bytes are needed; a
    // block of 92 leaves 36 for values.
    valid = valid && valuesStart + 4 <= size;
    const size_t valueSize = valid ? size - 4 - valuesStart : 0;
    if (valid)
    {
        // Every value must lie inside the block's value buffer.
        const int32_t* offsets = reinterpret_cast<const int32_t*>(bytes + kFlatHeaderSize + 4 * count);
        for (int32_t k = 0; valid && k < kShaderPropertyKindCount; ++k)
        {
            for (int32_t i = bounds[k]; valid && i < bounds[k + 1]; ++i)
                valid = offsets[i] >= 0 && static_cast<size_t>(offsets[i]) + kValueSizes[k] <= valueSize;
        }
    }
    if (!valid)
    {
        ErrorString(FormatString("Flattened shader property sheet of %zu bytes is malformed", size));
        return false;
    }

    for (int32_t i = 0; i <= kShaderPropertyKindCount; ++i)
        m_Bounds[i] = bounds[i];
    // The arrays take non-const pointers, but the setters go through PrepareForWrite, which gives
    // the sheet its own copies before anything is changed.
    uint8_t* base = const_cast<uint8_t*>(bytes);
    m_Names.assign_external(reinterpret_cast<int32_t*>(base + kFlatHeaderSize), count);
    m_Offsets.assign_external(reinterpret_cast<int32_t*>(base + kFlatHeaderSize + 4 * count), count);
    m_Flags.assign_external(base + kFlatHeaderSize + 8 * count, count);
    m_Values.assign_external(base + valuesStart, valueSize);
    std::memcpy(&m_Hash, bytes + size - 4, 4);
    m_Version = NextSheetVersion();
    return true;
}
