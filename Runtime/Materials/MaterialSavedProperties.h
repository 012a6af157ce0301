#pragma once
// What a material keeps in files: its saved properties (TavixPropertySheet:
// texture entries, floats and colours keyed by property name), and the
// reconciliation of those with a built ShaderPropertySheet.
//
// Stored form (version 2): "m_TexEnvs", "m_Floats", "m_Colors", each a map
// whose keys are FastPropertyName ({"name": string}) and whose values are a
// TavixTexEnv ("m_Texture" PPtr<Texture>, "m_Scale", "m_Offset" Vector2f), a
// float, a "ColorRGBA" (r, g, b, a). In memory the maps are ordered by name
// ID; writing emits each list in strcmp order of the names, so the bytes do
// not depend on the order in which names were interned. Reading empties a
// map first (a versioned read only when the map is stored) and keeps the
// first of two entries of one name. Names are interned as read. Saved
// values stay as authored: colours in gamma space.
//
// Threads: main thread, or a loading thread reading an object not yet
// shared.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"

class ShaderPropertySheet;

// The file form of a shader property name: its text.
struct FastPropertyName
{
    int32_t index = -1;

    static const char* GetTypeString() { return "FastPropertyName"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStoredSize = 4;
    bool operator<(const FastPropertyName& other) const { return index < other.index; }
    bool operator==(const FastPropertyName& other) const { return index == other.index; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A texture reference of a saved texture entry, stored as "PPtr<Texture>".
// Texture objects live above this layer: ShaderTextureServices resolves it.
struct TextureReference
{
    InstanceID instanceID = kInstanceIDNone;
    bool operator==(const TextureReference& other) const { return instanceID == other.instanceID; }
};

template<>
struct SerializeTraits<TextureReference>
{
    static const char* GetTypeString(const TextureReference*) { return "PPtr<Texture>"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStoredSize() { return 12; }
    template<class TransferFunction>
    static void Transfer(TextureReference& data, TransferFunction& transfer)
    {
        transfer.TransferPPtr(data.instanceID, &data);
    }
};

struct TavixTexEnv
{
    Vector2f scale{1.0f, 1.0f};
    Vector2f offset{0.0f, 0.0f};
    TextureReference texture;

    static const char* GetTypeString() { return "TavixTexEnv"; }
    static constexpr size_t kMinimumStoredSize = 28;
    bool operator==(const TavixTexEnv& other) const
    {
        return scale == other.scale && offset == other.offset && texture == other.texture;
    }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A saved colour, stored as "ColorRGBA" (r, g, b, a).
struct SavedColor : ColorRGBAf
{
    SavedColor() = default;
    SavedColor(const ColorRGBAf& color) : ColorRGBAf(color) {}
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

class TavixPropertySheet
{
public:
    template<class T>
    using NameMap = std::map<FastPropertyName, T, std::less<FastPropertyName>,
                             StlAllocator<std::pair<const FastPropertyName, T>, kMemMaterial>>;
    typedef NameMap<TavixTexEnv> TexEnvMap;
    typedef NameMap<float> FloatMap;
    typedef NameMap<SavedColor> ColorMap;

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

    static const char* GetTypeString() { return "TavixPropertySheet"; }

    // Adds what the sheet has and the maps lack (floats and non-companion
    // vectors as the sheet gives them back in gamma space, textures with
    // their "_ST" values and no texture); true when anything was added.
    bool AddNewShaderProperties(const ShaderPropertySheet& sheet);
    // Writes saved floats, colours and textures into the sheet for the
    // names it already has; other saved names are ignored.
    void AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const;
    // Copies the other's entries whose names this one lacks.
    void AddNewSerializedProperties(const TavixPropertySheet& other);
    void Clear();

    const TavixTexEnv* FindTexEnv(int32_t name) const;
    TavixTexEnv* FindTexEnv(int32_t name);
    float* FindFloat(int32_t name);
    SavedColor* FindColor(int32_t name);

    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
