#pragma once
// The programs of a runtime shader's pass: a Tessary::Program holds the
// keyword variants of one program kind (vertex, fragment, ...), each a
// Tessary::SubProgram that becomes a device GPU program on first use.
//
// Variant lookup for a requested keyword set K (FindVariant): the cached
// answer for K when there is one; else each variant not known to fail
// scores (keywords in both) - 16 x (keywords only in the variant), and the
// first best wins. The winner's device program is created when needed; if
// it has none or it is unsupported (and the device is not the null
// renderer) K and the winner's set join the failing list and the lookup
// reports kVariantFailed, so the caller retries without them. Otherwise the
// answer (null included) is cached.
//
// Programs are reference-counted (passes share them through UsePass and
// fallbacks); the last Release destroys the variants through the device's
// DestroySubProgram.
//
// Threads: built on the loading thread, looked up on the thread that
// applies passes (main thread); the count is atomic.

#include <cstdint>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/Shaders/ShaderVariantCache.h"

class GpuProgram;
struct GpuProgramBlobRecord;

namespace Tessary
{
class SubProgram
{
public:
    // text: the program's source or compiled bytes (copied).
    SubProgram(int32_t programType, const char* text, size_t length, const std::string& shaderName);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    int32_t GetProgramType() const { return m_ProgramType; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    void SetKeywords(const ShaderKeywordSet& keywords) { m_Keywords = keywords; }

    GpuProgramParameters& GetParameters() { return m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }
    // The input channel bindings; HasChannels false while none were set.
    const VertexChannelBindings& GetChannels() const { return m_Channels; }
    bool HasChannels() const { return m_HasChannels; }
    void SetChannels(const VertexChannelBindings& channels)
    {
        m_Channels = channels;
        m_HasChannels = true;
    }
    // The property names the program reads (sorted, unique).
    dynamic_array<int32_t>& GetUsedNames() { return m_UsedNames; }

    // The device program, created on the first call (through the current
    // device, named after the shader; the device's parameters and channels
    // replace the variant's own; the source is freed once it exists). Null
    // when there is no device or creation failed (not tried again).
    GpuProgram* GetOrCreateGpuProgram();
    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // The device program exists and says it can run.
    bool IsGpuProgramSupported() const;
    size_t GetSourceSize() const { return m_Source.size(); }

private:
    GpuProgramParameters m_Parameters;
    VertexChannelBindings m_Channels;
    bool m_HasChannels = false;
    GpuProgram* m_GpuProgram = nullptr;
    bool m_CreationTried = false;
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType;
    dynamic_array<char> m_Source;
    std::string m_ShaderName;
    dynamic_array<int32_t> m_UsedNames;
};

// Frees a variant through the current device (its DestroySubProgram), or
// directly when there is none.
void DestroySubProgram(SubProgram* subProgram);
// Deletes a variant with its device program: the device's DestroySubProgram
// service (GpuProgramServices::destroySubProgram).
void DeleteSubProgram(SubProgram* subProgram);

enum VariantLookupStatus : int32_t
{
    kVariantFound = 0,
    kVariantFailed = 2,
};

class Program : public ThreadSharedObject
{
public:
    // kind: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain.
    Program(int32_t kind, int32_t gpuProgramID);
    // A new program (under "Shader") holding one reference, the caller's.
    static Program* Create(int32_t kind, int32_t gpuProgramID);

    int32_t GetKind() const { return m_Kind; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }

    // Takes ownership. With supported false only the keyword set joins the
    // failing list and the variant is destroyed.
    void AddVariant(SubProgram* variant, bool supported);
    int32_t GetVariantCount() const { return int32_t(m_Variants.size()); }
    SubProgram* GetVariant(int32_t index) const { return m_Variants[size_t(index)]; }
    bool HasVariants() const { return !m_Variants.empty(); }
    // Some variant whose keyword set is not known to fail.
    bool HasUsableVariants() const;
    bool HasShadowVariants() const { return m_ShadowVariants; }

    // See the file comment. used (optional) receives the chosen variant's
    // keyword set; status (optional) kVariantFound or kVariantFailed.
    // The cached answer is served inline (the per-draw path); the first
    // lookup of a set chooses and caches out of line.
    SubProgram* FindVariant(const ShaderKeywordSet& requested, ShaderKeywordSet* used, int32_t* status)
    {
        int32_t answer;
        if (!m_Cache.Find(requested, answer))
            return FindUncachedVariant(requested, used, status);
        if (status != nullptr)
            *status = kVariantFound;
        if (answer == -1)
            return nullptr;
        if (used != nullptr)
            *used = m_VariantKeywords[size_t(answer)];
        return m_Variants[size_t(answer)];
    }

    const ShaderList<ShaderKeywordSet>& GetFailingKeywords() const { return m_FailingKeywords; }
    void AddFailingKeywords(const ShaderKeywordSet& keywords);
    bool HadFailedVariants() const { return m_HadFailedVariants; }

private:
    template<class T> friend void ::DeleteWithLabel(T* ptr, int32_t label);
    ~Program() override;
    void DeleteSelf() override;
    SubProgram* FindUncachedVariant(const ShaderKeywordSet& requested, ShaderKeywordSet* used, int32_t* status);
    bool IsFailing(const ShaderKeywordSet& keywords) const;
    int32_t ChooseVariant(const ShaderKeywordSet& requested) const;

    int32_t m_Kind;
    int32_t m_GpuProgramID;
    ShaderList<SubProgram*> m_Variants;
    ShaderList<ShaderKeywordSet> m_VariantKeywords;
    ShaderVariantCache m_Cache;
    ShaderList<ShaderKeywordSet> m_FailingKeywords;
    bool m_HadFailedVariants = false;
    bool m_ShadowVariants = false;
};
}
