/*
 * Moves a material's saved properties between three forms: files, where names are text; the maps
 * here, where names are interned IDs; and a built ShaderPropertySheet. The Transfer functions
 * nest, with the sheet's maps passing through FastPropertyName and TavixTexEnv, and turn text into
 * IDs and back. AddNewShaderProperties fills gaps in the maps from a built sheet, while
 * AssignDefinedPropertiesTo pushes saved values the other way. Filling leaves an existing saved
 * value alone, so authored values win over shader defaults.
 */
#include "Runtime/Materials/MaterialSavedProperties.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/TransferMath.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
// What a name field holds before a versioned read finds it: a name is
// interned only when its field was actually read.
const char kUnreadName[] = "\x01unread";

// Writes a map's entries in strcmp order of their names (the same bytes as
// the map itself, whose order is by name ID).
template<class Map>
void WriteSortedByName(BinaryWrite& transfer, const Map& map, const char* name)
{
    // The map's own pair type has a const key, which sorting could not assign, so the entries are
    // copied into pairs with a plain key. The map keeps its ID order.
    typedef std::pair<FastPropertyName, typename Map::mapped_type> Entry;
    std::vector<Entry, StlAllocator<Entry, kMemTempAlloc>> entries(map.begin(), map.end());
    // The comparison goes by bytes, so capitals come before small letters: "_Color" sorts ahead of
    // "_color" because 'C' is 67 and 'c' is 99, whatever their IDs are.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::strcmp(ShaderPropertyName::GetName(a.first.index), ShaderPropertyName::GetName(b.first.index)) < 0;
    });
    transfer.Transfer(entries, name);
}
}

template<class TransferFunction>
void FastPropertyName::Transfer(TransferFunction& transfer)
{
    // If the field is not found, the marker text survives the read and index keeps its earlier
    // value, -1 for a fresh key. Interning takes c_str(), so text after an embedded zero byte is
    // dropped.
    if constexpr (TransferFunction::kIsReading)
    {
        std::string name(kUnreadName);
        transfer.Transfer(name, "name");
        // An empty text (up to its first zero byte) names no property.
        if (name != kUnreadName && name.c_str()[0] != '\0')
            index = InternShaderPropertyName(name.c_str());
    }
    else
    {
        // The text the name's ID gives, "<noninit>" for -1: the order the
        // lists are written in is the order of these same texts.
        std::string name = ShaderPropertyName::GetName(index);
        transfer.Transfer(name, "name");
    }
}

template<class TransferFunction>
void TavixTexEnv::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "m_Texture");
    transfer.Transfer(scale, "m_Scale", kVectorNodeFlag);
    transfer.Transfer(offset, "m_Offset", kVectorNodeFlag);
}

template<class TransferFunction>
void TavixPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Only the binary write works on a sorted copy. The other kinds must visit the maps
    // themselves, since a read fills them and changes made to a copy would be lost.
    if constexpr (std::is_same_v<TransferFunction, BinaryWrite>)
    {
        WriteSortedByName(transfer, m_TexEnvs, "m_TexEnvs");
        WriteSortedByName(transfer, m_Floats, "m_Floats");
        WriteSortedByName(transfer, m_Colors, "m_Colors");
    }
    else
    {
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }
    if constexpr (TransferFunction::kIsReading)
    {
        // An entry whose name could not be read (data cut short) or is empty
        // names no property: it is dropped rather than saved as "<noninit>".
        const FastPropertyName unnamed{-1};
        // Unnamed entries all share the key -1, so a map can hold at most one of them and a single
        // erase is enough. Erasing an absent key does nothing.
        m_TexEnvs.erase(unnamed);
        m_Floats.erase(unnamed);
        m_Colors.erase(unnamed);
    }
}

// The template bodies are in this source file, so each transfer kind used elsewhere has to be
// instantiated here or linking fails.
#define INSTANTIATE_SAVED_PROPERTY_TRANSFERS(KIND)                      \
    template void FastPropertyName::Transfer<KIND>(KIND & transfer);   \
    template void TavixTexEnv::Transfer<KIND>(KIND & transfer);        \
    template void TavixPropertySheet::Transfer<KIND>(KIND & transfer);
INSTANTIATE_SAVED_PROPERTY_TRANSFERS(BinaryWrite)
// Fields nested in a binary read see its stream base.
INSTANTIATE_SAVED_PROPERTY_TRANSFERS(StreamedBinaryRead<false>)
INSTANTIATE_SAVED_PROPERTY_TRANSFERS(StreamedBinaryRead<true>)
INSTANTIATE_SAVED_PROPERTY_TRANSFERS(VersionedRead)
INSTANTIATE_SAVED_PROPERTY_TRANSFERS(TypeTreeGenerate)
INSTANTIATE_SAVED_PROPERTY_TRANSFERS(ReferenceRemap)
#undef INSTANTIATE_SAVED_PROPERTY_TRANSFERS

// --- Reconciliation -------------------------------------------------------------------------

bool TavixPropertySheet::AddNewShaderProperties(const ShaderPropertySheet& sheet)
{
    // emplace keeps an existing entry and reports false in second, so added turns true only for a
    // name that was lacking. The |= still runs emplace after added is already true.
    bool added = false;
    const int32_t* names = sheet.GetNames();
    const uint8_t* flags = sheet.GetFlags();
    for (int32_t i = sheet.GetRangeStart(kShaderPropertyFloat); i < sheet.GetRangeEnd(kShaderPropertyFloat); ++i)
        added |= m_Floats.emplace(FastPropertyName{names[i]}, sheet.GetFloatAt(i)).second;
    for (int32_t i = sheet.GetRangeStart(kShaderPropertyVector); i < sheet.GetRangeEnd(kShaderPropertyVector); ++i)
    {
        // A texture's companion vector is not saved as a colour; scale and offset are kept in the
        // texture entry built below.
        if ((flags[i] & kShaderPropertyTextureCompanion) != 0)
            continue;
        const Vector4f v = sheet.GetVectorAt(i);
        added |= m_Colors.emplace(FastPropertyName{names[i]}, SavedColor(ColorRGBAf(v.x, v.y, v.z, v.w))).second;
    }
    const int32_t* offsets = sheet.GetOffsets();
    for (int32_t i = sheet.GetRangeStart(kShaderPropertyTexture); i < sheet.GetRangeEnd(kShaderPropertyTexture); ++i)
    {
        if (m_TexEnvs.count(FastPropertyName{names[i]}) != 0)
            continue;
        TavixTexEnv env;
        const TexturePropertyRecord& record = sheet.GetTextureRecord(offsets[i]);
        // A negative offset means no scale and offset vector, and env keeps its defaults of scale
        // (1, 1) and offset (0, 0). Otherwise x and y are the scale and z and w the offset: (2, 2,
        // 0.5, 0) gives scale (2, 2) and offset (0.5, 0).
        if (record.scaleOffsetOffset >= 0)
        {
            const Vector4f& st = sheet.GetVectorValue(record.scaleOffsetOffset);
            env.scale = Vector2f(st.x, st.y);
            env.offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(FastPropertyName{names[i]}, env);
        added = true;
    }
    return added;
}

void TavixPropertySheet::AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const
{
    for (const auto& [name, value] : m_Floats)
    {
        // Names the sheet lacks are skipped but stay in the map, so the value applies again once a
        // sheet with that name is built.
        if (sheet.FindFloatIndex(name.index) >= 0)
            sheet.SetFloat(name.index, false, value);
    }
    for (const auto& [name, color] : m_Colors)
    {
        if (sheet.FindVectorIndex(name.index) >= 0)
            sheet.SetVector(name.index, Vector4f(color.r, color.g, color.b, color.a), false);
    }
    for (const auto& [name, env] : m_TexEnvs)
    {
        if (sheet.FindPropertyOffset(name.index) >= 0)
        {
            // The entry stores just an instance ID, so the texture object is looked up anew at
            // each assignment.
            const Texture* texture = ResolveTexture(env.texture.instanceID);
            sheet.SetTextureWithScaleAndOffset(name.index, texture, env.scale, env.offset);
        }
    }
}

void TavixPropertySheet::AddNewSerializedProperties(const TavixPropertySheet& other)
{
    // Inserting a range skips keys already present: a float of 0.5 here stays 0.5 even if the
    // other sheet holds 0.8 under that name.
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void TavixPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

const TavixTexEnv* TavixPropertySheet::FindTexEnv(int32_t name) const
{
    // The find functions never insert, unlike operator[]. The pointer leads into the map's node:
    // later insertions leave it valid, but erasing the entry or calling Clear ends it.
    auto it = m_TexEnvs.find(FastPropertyName{name});
    return it != m_TexEnvs.end() ? &it->second : nullptr;
}

TavixTexEnv* TavixPropertySheet::FindTexEnv(int32_t name)
{
    auto it = m_TexEnvs.find(FastPropertyName{name});
    return it != m_TexEnvs.end() ? &it->second : nullptr;
}

float* TavixPropertySheet::FindFloat(int32_t name)
{
    auto it = m_Floats.find(FastPropertyName{name});
    return it != m_Floats.end() ? &it->second : nullptr;
}

SavedColor* TavixPropertySheet::FindColor(int32_t name)
{
    auto it = m_Colors.find(FastPropertyName{name});
    return it != m_Colors.end() ? &it->second : nullptr;
}
