#pragma once
// The runtime form of a shader, built from its parse tree (ShaderBuild.h):
//
//   Tessary::Shader        default property values, subshaders (the text's,
//                          then the fallback's), per-path subshader choice
//     Tessary::SubShader   tags, LOD, passes, rendering paths it serves
//       Tessary::Pass      normal (render state + programs, ShaderPassState.h)
//                          or grab; reference-counted, since UsePass and
//                          fallbacks share passes between shaders
//
// Post-load set-up (SetUpAfterLoad) derives each subshader's rendering
// paths, lighting and shadow-caster fields, and chooses the active
// subshader: the first with passes whose LOD is within the shader's maximum
// LOD (-1: the global maximum, GetGlobalMaximumShaderLOD), subshader 0 when
// none qualifies.
//
// Threads: built on the thread that loads shaders; read on the main thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Shaders/ShaderPassState.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
class Shader;
struct ShaderPassContext;
struct VertexChannelBindings;

namespace Tessary
{
class SubProgram;

enum PassKind : int32_t
{
    kPassNormal = 0,
    kPassGrab = 2,
};

class Pass
{
public:
    // One reference, the creator's.
    static Pass* Create(int32_t kind);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    int32_t GetKind() const { return m_Kind; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    PassState& GetState() { return m_State; }
    const PassState& GetState() const { return m_State; }

    // From the LightMode tag (ComputePassLightMode); Always until computed.
    int32_t GetLightMode() const { return m_LightMode; }
    bool GetSoftVegetation() const { return m_SoftVegetation; }
    void ComputeLightMode();

    // Makes the pass current on the device (ShaderPassApply.h): a normal
    // pass's programs for the context's keywords with their values, and the
    // state objects of the key (of the current values when the state reads
    // properties the shader does not declare as floats); a grab pass grabs.
    // The vertex variant's channel bindings; null for a grab pass or when
    // no vertex program is bound. shader: the asset queued when the pass
    // cannot draw with its own programs.
    const VertexChannelBindings* ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material,
                                           ShaderPassContext& context, const ::Shader* shader, int32_t passIndex);

    // Grab passes: the texture name ID, -1 for the shared unnamed grab.
    int32_t GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int32_t name) { m_GrabTextureName = name; }

private:
    template<class T> friend void ::DeleteWithLabel(T* ptr, int32_t label);
    explicit Pass(int32_t kind) : m_Kind(kind) {}
    ~Pass() = default;

    std::atomic<int32_t> m_RefCount{1};
    // The variants chosen for the last keyword set without a failure: a
    // program's answer for a set never changes once given, so the same set
    // again (the usual draw) skips the lookups.
    struct VariantChoice
    {
        ShaderKeywordSet keywords;
        SubProgram* variants[PassState::kProgramSlotCount] = {};
        bool valid = false;
    };
    VariantChoice m_LastChoice;
public:
    // Values packed for a threadable device, kept per material sheet so that
    // a pass drawn again with unchanged values repacks nothing. An entry
    // holds while its variants are the ones chosen and the versions it was
    // packed at are current: the material sheet's always; the global
    // sheet's and the built-in values' only when a value came from outside
    // the material (or was found nowhere, which a later global could fill).
    struct PackedValues
    {
        SubProgram* variants[PassState::kProgramSlotCount] = {};
        size_t offsets[PassState::kProgramSlotCount] = {};
        uint32_t revisions[PassState::kProgramSlotCount] = {};  // of the variants' parameters
        uint64_t materialVersion = 0;  // 0: empty
        uint64_t globalVersion = 0;
        uint64_t builtinVersion = 0;
        bool readsOutsideMaterial = false;
        dynamic_array<uint8_t> values{kMemShader};
        // What the device is handed for these values, made with them: the
        // variants' programs (a variant's program never changes once made),
        // parameters and value starts (null for an empty slot).
        GpuProgram* programs[PassState::kProgramSlotCount] = {};
        const GpuProgramParameters* parameters[PassState::kProgramSlotCount] = {};
        const uint8_t* valueStarts[PassState::kProgramSlotCount] = {};
        uint32_t usedSlots = 0;  // bit s: a variant in slot s
    };
    enum { kPackedValueEntries = 4 };

private:
    PackedValues m_PackedValues[kPackedValueEntries];
    uint32_t m_NextPackedValues = 0;
    int32_t m_Kind;
    std::string m_Name;
    ShaderTagMap m_Tags;
    PassState m_State;
    int32_t m_LightMode = kLightModeAlways;
    bool m_SoftVegetation = false;
    int32_t m_GrabTextureName = -1;
};

class SubShader
{
public:
    SubShader() = default;
    // Shares the other's passes (one more reference each).
    SubShader(const SubShader& other);
    ~SubShader();
    SubShader& operator=(const SubShader&) = delete;

    int32_t GetPassCount() const { return int32_t(m_Passes.size()); }
    Pass* GetPass(int32_t index) const { return m_Passes[size_t(index)]; }
    // Takes the caller's reference.
    void AddPass(Pass* pass) { m_Passes.push_back(pass); }
    // Releases the pass at the index.
    void RemovePass(int32_t index);

    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    int32_t GetLOD() const { return m_LOD; }
    void SetLOD(int32_t lod) { m_LOD = lod; }

    // Derived by the post-load set-up.
    uint32_t GetPathMask() const { return m_PathMask; }
    bool HasForwardAddPass() const { return m_HasForwardAddPass; }
    bool HasForwardAddShadows() const { return m_ForwardAddShadows; }
    bool NeedsLighting() const { return m_NeedsLighting; }
    bool CastsShadows() const { return m_CastsShadows; }
    // -1: none.
    int32_t GetShadowCasterPassIndex() const { return m_ShadowCasterPassIndex; }
    // -1: no Queue tag.
    int32_t GetQueue() const { return m_Queue; }

    // The index of the first pass whose LightMode tag is "SHADOWCASTER" (any
    // ASCII case), -1 when none.
    int32_t FindShadowCasterPassIndex() const;
    void SetUpAfterLoad();

private:
    ShaderList<Pass*> m_Passes;
    ShaderTagMap m_Tags;
    int32_t m_LOD = 0;
    uint32_t m_PathMask = 0;
    bool m_HasForwardAddPass = false;
    bool m_ForwardAddShadows = false;
    bool m_NeedsLighting = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPassIndex = -1;
    int32_t m_Queue = -1;
};

struct ShaderDependency
{
    std::string name;
    std::string shaderName;
};

class Shader
{
public:
    enum { kRenderingPathCount = 5 };

    Shader();
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // --- Contents -------------------------------------------------------------------
    int32_t GetSubShaderCount() const { return int32_t(m_SubShaders.size()); }
    SubShader& GetSubShader(int32_t index) const { return *m_SubShaders[size_t(index)]; }
    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    // Deletes the subshader at the index.
    void RemoveSubShader(int32_t index);

    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    const std::string& GetCustomEditorName() const { return m_CustomEditorName; }
    void SetCustomEditorName(const std::string& name) { m_CustomEditorName = name; }
    ShaderList<ShaderDependency>& GetDependencies() { return m_Dependencies; }

    // The default value of every declared property.
    ShaderPropertySheet& GetDefaultProperties() { return *m_DefaultProperties; }
    const ShaderPropertySheet& GetDefaultProperties() const { return *m_DefaultProperties; }
    // The property names the passes' render state reads (sorted, unique).
    PropertyNameList& GetUsedPropertyNames() { return m_UsedPropertyNames; }
    const PropertyNameList& GetUsedPropertyNames() const { return m_UsedPropertyNames; }

    // A new sheet (object under "Shader", storage under the label) holding
    // the default property values.
    ShaderPropertySheet* CreatePropertySheet(int32_t label) const;

    // --- Post-load set-up -----------------------------------------------------------
    void SetUpAfterLoad();
    int32_t GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    // Rendering paths: 0 vertex-lit, 1 vertex-lit with lightmaps, 2 forward,
    // 3 light pre-pass, 4 deferred; -1 when no subshader serves the path.
    int32_t GetPathSubShaderIndex(int32_t path) const
    {
        return path >= 0 && path < kRenderingPathCount ? m_PathSubShader[path] : -1;
    }
    int32_t GetQueue() const { return m_Queue; }
    // -1: the global maximum.
    int32_t GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int32_t lod) { m_MaximumLOD = lod; }
    // 0 no, 1 "true", 2 "LodFading".
    int32_t GetDisableBatching() const { return m_DisableBatching; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    bool NeedsLighting() const { return m_NeedsLighting; }
    // A sky drawn with the shader takes the sphere even with six passes.
    // No shader text sets it; code that makes a shader may.
    bool GetForcesSkyboxSphere() const { return m_ForcesSkyboxSphere; }
    void SetForcesSkyboxSphere(bool forces) { m_ForcesSkyboxSphere = forces; }

    // The state key of the names' current values (ComputeStateKey).
    static uint32_t UpdateRenderStateKey(const PropertyNameList& names, const ShaderPropertySheet* material,
                                         const ShaderPropertySheet* global);
    // The state records of every normal pass for the key (see PassState).
    void CreateStatesForKey(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);

private:
    ShaderList<SubShader*> m_SubShaders;
    std::string m_CustomEditorName;
    std::string m_FallbackName;
    ShaderList<ShaderDependency> m_Dependencies;
    ShaderPropertySheet* m_DefaultProperties;
    PropertyNameList m_UsedPropertyNames;
    int32_t m_PathSubShader[kRenderingPathCount] = {-1, -1, -1, -1, -1};
    int32_t m_ActiveSubShader = 0;
    int32_t m_Queue = 2000;
    int32_t m_MaximumLOD = -1;
    int32_t m_DisableBatching = 0;
    bool m_IgnoreProjector = false;
    bool m_NeedsLighting = false;
    bool m_ForcesSkyboxSphere = false;
};

// The first normal or grab pass (over every subshader in order) whose
// LightMode tag is "SHADOWCASTER" in any ASCII case; index receives its
// index within its subshader (0 when none).
Pass* FindShadowCasterPass(const Shader& shader, int32_t* index);
}
