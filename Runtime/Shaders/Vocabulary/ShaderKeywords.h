#pragma once
// Shader keywords: the names of a shader's compile-time variants (light
// type, shadow filtering, lightmaps, fog mode, ...). Every keyword name maps
// once to an index 0-127, in registration order, and sets of keywords travel
// as 128-bit masks (ShaderKeywordSet). Names compare byte-wise.
//
// One registry per process, created by the shader-language module's
// start-up with the 31 built-in keywords at fixed indices (kKeywordSpot = 0
// ... kKeywordLODFadeCrossfade = 30) and destroyed by its clean-up; the
// lookups create it on demand when they run first. Indices never change
// while it lives: materials and shaders keep masks of them.
//
// Threads: main thread (loading and rendering code).

#include <cstdint>
#include <string>
#include <vector>

enum BuiltinShaderKeyword : int32_t
{
    kKeywordSpot = 0,
    kKeywordDirectional,
    kKeywordDirectionalCookie,
    kKeywordPoint,
    kKeywordPointCookie,
    kKeywordShadowsOff,
    kKeywordShadowsDepth,
    kKeywordShadowsScreen,
    kKeywordShadowsCube,
    kKeywordShadowsSoft,
    kKeywordShadowsSplitSpheres,
    kKeywordShadowsNative,
    kKeywordShadowsSingleCascade,
    kKeywordLightmapOff,
    kKeywordLightmapOn,
    kKeywordDirLightmapOff,
    kKeywordDirLightmapCombined,
    kKeywordDirLightmapSeparate,
    kKeywordDynamicLightmapOff,
    kKeywordDynamicLightmapOn,
    kKeywordFogLinear,
    kKeywordFogExp,
    kKeywordFogExp2,
    kKeywordEmission,
    kKeywordVertexLightOn,
    kKeywordSoftParticlesOn,
    kKeywordHDRLightPrepassOn,
    kKeywordEnableLODFade,
    kKeywordHDROn,
    kKeywordLODFadePercentage,
    kKeywordLODFadeCrossfade,
    kBuiltinShaderKeywordCount // 31
};

enum { kMaxShaderKeywords = 128 };

class ShaderKeywordRegistry
{
public:
    // Creates the registry with the built-in keywords (nothing when it
    // exists); Destroy frees every name, then the registry.
    static void Create();
    static void Destroy();
    static bool Exists();
};

// The keyword's index: the existing one, else the next free index. With
// 128 names registered a new name is not registered: the result is 127
// and the limit message listing the registered names is logged once.
int32_t GetOrCreateShaderKeyword(const char* name);
// The name registered under the index, "" when none is.
const char* GetShaderKeywordName(int32_t index);
// Number of registered names.
int32_t GetShaderKeywordCount();

// 128 bits: keyword index i is bit (i % 64) of word (i / 64). Indices
// outside 0-127 are ignored.
class ShaderKeywordSet
{
public:
    void Enable(int32_t index)
    {
        if (InRange(index))
            m_Bits[index >> 6] |= Bit(index);
    }
    void Disable(int32_t index)
    {
        if (InRange(index))
            m_Bits[index >> 6] &= ~Bit(index);
    }
    bool IsEnabled(int32_t index) const { return InRange(index) && (m_Bits[index >> 6] & Bit(index)) != 0; }
    void Reset() { m_Bits[0] = m_Bits[1] = 0; }
    bool IsEmpty() const { return (m_Bits[0] | m_Bits[1]) == 0; }
    int32_t Count() const;

    uint64_t GetWord(int32_t word) const { return m_Bits[word & 1]; }
    void SetWord(int32_t word, uint64_t bits) { m_Bits[word & 1] = bits; }

    // The space-separated names of the text (only the byte 32 separates;
    // empty pieces are skipped), each registered when new. Null is empty.
    static ShaderKeywordSet FromString(const char* text);
    // The names of the set bits, sorted byte-wise.
    std::vector<std::string> ToNames() const;
    // ToNames joined by single spaces; "" for the empty set.
    std::string ToString() const;

    bool operator==(const ShaderKeywordSet& other) const
    {
        return m_Bits[0] == other.m_Bits[0] && m_Bits[1] == other.m_Bits[1];
    }
    bool operator!=(const ShaderKeywordSet& other) const { return !(*this == other); }

private:
    static bool InRange(int32_t index) { return index >= 0 && index < kMaxShaderKeywords; }
    static uint64_t Bit(int32_t index) { return uint64_t(1) << (index & 63); }

    uint64_t m_Bits[2] = {0, 0};
};
