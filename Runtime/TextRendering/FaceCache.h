#pragma once
// The FreeType faces a font has opened, by family name and style. Each font
// owns one cache: its embedded faces and the system faces it opened. A key
// may map to a null face: the opening failed once and is not tried again.
// Destroying the cache closes every face in key order.
//
// Main thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"

typedef struct FT_FaceRec_* FT_Face;

// Font style bits: bit 0 bold, bit 1 italic.
enum FontStyleBits : int32_t
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
};

class Font;
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemFont>> FontFamilyName;
typedef std::vector<FontFamilyName, StlAllocator<FontFamilyName, kMemFont>> FontFamilyNames;
typedef std::vector<PPtr<Font>, StlAllocator<PPtr<Font>, kMemFont>> FallbackFontList;

struct FontFaceKey
{
    FontFamilyName family;
    int32_t style = 0;

    FontFaceKey() = default;
    FontFaceKey(const char* name, int32_t faceStyle) : family(name), style(faceStyle) {}
    FontFaceKey(const FontFamilyName& name, int32_t faceStyle) : family(name), style(faceStyle) {}

    // Byte-wise by name (a proper prefix first), then by style.
    bool operator<(const FontFaceKey& other) const
    {
        const int order = family.compare(other.family);
        return order != 0 ? order < 0 : style < other.style;
    }
};

// Counts FreeType starts; 0 while none is running.
uint32_t GetFreeTypeLibraryGeneration();

class FaceCache
{
public:
    typedef std::map<FontFaceKey, FT_Face, std::less<FontFaceKey>,
                     StlAllocator<std::pair<const FontFaceKey, FT_Face>, kMemFont>>
        Faces;

    FaceCache() = default;
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;
    ~FaceCache() { Clear(); }

    // The entry of the key, or null when the key has none.
    const FT_Face* Find(const FontFaceKey& key) const
    {
        Faces::const_iterator found = m_Faces.find(key);
        return found != m_Faces.end() ? &found->second : nullptr;
    }
    // The entry of the key, made (null face) when absent.
    FT_Face& operator[](const FontFaceKey& key)
    {
        if (m_Faces.empty())
            m_Library = GetFreeTypeLibraryGeneration();
        return m_Faces[key];
    }
    bool IsEmpty() const { return m_Faces.empty(); }
    size_t Size() const { return m_Faces.size(); }
    const Faces& GetFaces() const { return m_Faces; }
    // Closes every face in key order and forgets the keys.
    void Clear();

private:
    Faces m_Faces;
    // The library the faces came from: faces of an ended library are gone.
    uint32_t m_Library = 0;
};
