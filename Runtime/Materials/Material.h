#pragma once
// Material (class 21, base NamedObject): a shader bound to property values
// and shader keywords.
//
// Saved form (what files hold, MaterialSavedProperties.h): the shader
// reference, the keyword string, lightmap flags, the custom render queue,
// the tag map (names and values as text) and the saved properties.
//
// Built form (SharedMaterialData): the shader's default properties with the
// saved values on top, built lazily on first use; the keyword set; the
// values hash (the programs of the shader's shadow-caster pass and what they
// read) and the render-state key, recomputed only when a keyword or a
// property that the programs or the render states read changed. Render
// nodes hold the shared data by reference count (AcquireSharedMaterialData);
// every writer copies it first when anybody else holds it.
//
// Without a shader (or with one that cannot be loaded) the material builds
// against the error shader; a shader without a runtime form leaves the
// properties unbuilt (getters then answer absent values).
//
// Two process-wide materials are made on first request and never saved:
// the default material (the "Standard" shader, else the error shader) and
// the hidden default material without shader.
//
// Threads: main thread; the shared data's count is atomic.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/Materials/MaterialSavedProperties.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Shader.h"

class SharedMaterialData;
class Texture;
struct ShaderPassContext;
struct VertexChannelBindings;

namespace Tessary
{
class Pass;
}

class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject, kClassMaterial)
public:
    typedef std::map<int32_t, int32_t, std::less<int32_t>, StlAllocator<std::pair<const int32_t, int32_t>, kMemMaterial>>
        StringTagMap;

    Material(int32_t memoryLabel, int32_t creationMode);
    ~Material() override;

    // --- Creation -------------------------------------------------------------------
    // Produced with a new instance ID, reset, then awoken with the mode.
    static Material* Create(int32_t awakeMode, int32_t memoryLabel);
    static Material* CreateFromShader(Shader* shader, int32_t hideFlags);
    static Material* CreateCopy(const Material& source, int32_t hideFlags);
    // The "Standard" shader's material (else the error shader's), hidden.
    static Material* GetDefaultMaterial();
    // The material itself when it already is the owner's instance, else a
    // copy named "<name> (Instance)" owned by owner (null material: the
    // default material's copy). Outside play mode without permission the
    // copy is still made, with a logged error.
    static Material* GetInstantiatedMaterial(Material* material, const Object& owner, bool allowInEditMode);
    // Forgets both default materials (module clean-up).
    static void CleanupClass();

    // --- Object ---------------------------------------------------------------------
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;
    int32_t GetRuntimeMemorySize() const override;

    // --- Shader, queue, tags, passes ------------------------------------------------
    // The shader, the error shader when none.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    void SetShader(Shader* shader);
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    int32_t GetActualRenderQueue() const;
    // The value ID of the tag, -1 when absent.
    int32_t FindStringTag(int32_t tagID) const;
    StringTagMap& GetStringTagMap() { return m_StringTagMap; }
    int32_t GetPassCount() const;
    // Pass passIndex of subshader subshaderIndex; null (logged) when the
    // shader has no such pass.
    const VertexChannelBindings* ApplyPass(int32_t passIndex, ShaderPassContext& passContext,
                                           int32_t subshaderIndex);
    const VertexChannelBindings* ApplyPassWithShader(Tessary::Pass& pass, ShaderPassContext& passContext,
                                                     Shader* shader, int32_t passIndex);

    // --- Properties (names are ShaderPropertyName IDs) ------------------------------
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetFloat(int32_t name, float value);
    void SetTexture(int32_t name, const Texture* texture, InstanceID textureID);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    ColorRGBAf GetColor(int32_t name);
    float GetFloat(int32_t name);
    bool HasProperty(int32_t name);
    // The saved texture entry's texture (not the built sheet's); 0 when none.
    InstanceID GetTextureInstanceID(int32_t name);
    const Texture* GetTexture(int32_t name);

    // --- Keywords -------------------------------------------------------------------
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    const std::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const std::string& keywords);

    // --- Shared data ----------------------------------------------------------------
    // Default-constructed on first use.
    SharedMaterialData& GetSharedMaterialData();
    // Copy-on-write: a shared data block held by others is replaced by a copy.
    void UnshareMaterialData();
    // Built and hashed, with one more reference for the caller (render
    // nodes), which releases it with Release.
    SharedMaterialData* AcquireSharedMaterialData();

    // --- Maintenance ----------------------------------------------------------------
    void BuildProperties();
    void ClearProperties();
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(int32_t name);
    void SetHashesDirty();
    void CopySettingsFromOther(const Material& source);
    // Before writing: a never-built material saves its shader's defaults.
    void AddMissingSavedProperties();

    InstanceID GetOwner() const { return m_Owner; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    TavixPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const TavixPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    bool IsBuilt() const;
    void BuildIfNeeded();
    void ReleaseSharedMaterialData();
    void RebuildKeywordSet();
    template<class TransferFunction> void TransferTags(TransferFunction& transfer);

    PPtr<Shader> m_Shader;
    InstanceID m_Owner = kInstanceIDNone;
    int32_t m_CustomRenderQueue = -1;
    TavixPropertySheet m_SavedProperties;
    std::string m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedMaterialData = nullptr;
    StringTagMap m_StringTagMap;
};

// The hidden default material without shader (slots without material).
Material* GetHiddenDefaultMaterial();
