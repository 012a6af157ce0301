/*
 * Holds the shader choices for the built-in render paths, the shaders to include or preload and
 * the screen-space shadow switch, and turns a choice into a material. A caller passes a kind and
 * its own material pointer; the kind selects the settings, the shader's pass count is checked, and
 * the material is created or updated in place. Preloading depends on a resolver having been
 * registered beforehand. Setting up and cleaning up the class also creates and destroys the render
 * manager.
 */
#include "Runtime/GraphicsSettings/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Turns a stored instance ID into a collection. Until one is set, warming up does nothing.
ShaderVariantCollectionResolver s_CollectionResolver = nullptr;

// Materials the engine makes for its own shaders are hidden and unsaved.
constexpr int32_t kEngineMaterialHideFlags = 61;

// The screen-space shadow switch, stored as its own record.
struct PlatformShaderSettings
{
    // A reference, so a reading transfer writes straight into the settings object and nothing has
    // to be copied back.
    bool& useScreenSpaceShadows;
    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
        // Pads after the single bool so that what follows starts aligned. The padding is part of
        // the stored layout.
        transfer.Align();
    }
};

// The passes of the shader's active subshader; 0 without a subshader.
int32_t ActiveSubShaderPassCount(const Shader& shader)
{
    const Tessary::Shader* parsed = shader.GetParsedShader();
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return 0;
    const int32_t active = shader.GetActiveSubShaderIndex();
    // An index outside the subshader range counts as zero passes instead of reaching GetSubShader,
    // so the caller's pass check rejects the shader when it needs at least one.
    if (active < 0 || active >= parsed->GetSubShaderCount())
        return 0;
    return parsed->GetSubShader(active).GetPassCount();
}
}

template<class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

// Records of other classes (and the tests' older layouts) hold these
// settings too: every transfer kind is made here, where the body is.
template void BuiltinShaderSettings::Transfer(BinaryWrite&);
template void BuiltinShaderSettings::Transfer(BinaryRead&);
template void BuiltinShaderSettings::Transfer(BinaryReadSwapped&);
template void BuiltinShaderSettings::Transfer(VersionedRead&);
template void BuiltinShaderSettings::Transfer(TypeTreeGenerate&);
template void BuiltinShaderSettings::Transfer(ReferenceRemap&);

void SetShaderVariantCollectionResolver(ShaderVariantCollectionResolver resolver)
{
    s_CollectionResolver = resolver;
}

GraphicsSettings::GraphicsSettings(int32_t memoryLabel, int32_t creationMode)
    : GlobalGameManager(memoryLabel, creationMode),
      m_AlwaysIncludedShaders(kMemRenderer),
      m_PreloadedShaders(kMemRenderer),
      m_UseScreenSpaceShadows(false)
{
}

// Touches only the three modes and the shadow switch; the shader references and both arrays keep
// their contents.
void GraphicsSettings::ResetDefaults()
{
    m_Deferred.m_Mode = 1;
    m_DeferredReflections.m_Mode = 1;
    m_LegacyDeferred.m_Mode = 1;
    m_UseScreenSpaceShadows = false;
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The same body serves reading and writing, so the order of these calls is the order of the
    // fields in the data, with the base class first.
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    PlatformShaderSettings shaderSettings{m_UseScreenSpaceShadows};
    transfer.Transfer(shaderSettings, "m_ShaderSettings");
}

IMPLEMENT_OBJECT_CLASS(GraphicsSettings, false)

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int32_t kind) const
{
    switch (kind)
    {
    case kDeferredReflections:
        return m_DeferredReflections;
    case kLegacyDeferredLighting:
        return m_LegacyDeferred;
    // Any kind other than the two above gets the deferred shading entry, so the lookup always
    // returns a valid reference.
    default:
        return m_Deferred;
    }
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettingsForWriting(int32_t kind)
{
    // Casting const away is allowed because this method is itself non-const, so the object may be
    // modified; the lookup then exists only once.
    return const_cast<BuiltinShaderSettings&>(GetBuiltinShaderSettings(kind));
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    if (s_CollectionResolver == nullptr)
        return;
    for (const ShaderVariantCollectionReference& reference : m_PreloadedShaders)
    {
        // An ID that resolves to no collection is skipped and the rest are still warmed up.
        if (ShaderVariantCollection* collection = s_CollectionResolver(reference.instanceID))
            collection->WarmUp();
    }
}

void GraphicsSettings::InitializeClass()
{
    CreateRenderManager();
}

void GraphicsSettings::CleanupClass()
{
    DestroyRenderManager();
}

GraphicsSettings& GetGraphicsSettings()
{
    // The manager must already exist. Code that may run without it takes the pointer and tests for
    // null, as the functions below do.
    return *GetGraphicsSettingsPtr();
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return dynamic_object_cast<GraphicsSettings>(GetManagerFromContext(ManagerContext::kGraphicsSettings));
}

// The material is both input and output. Without a shader, or with too few passes, it is left
// exactly as it came: null stays null, and an existing material keeps its earlier shader.
void LoadRenderPathMaterial(const BuiltinShaderSettings& settings, Material*& material, int32_t requiredPasses)
{
    Shader* shader = settings.m_Shader;
    if (shader == nullptr)
        return;
    // With requiredPasses 2, a shader whose active subshader has one pass is reported and refused,
    // and so is one without a usable subshader, which counts as 0.
    if (ActiveSubShaderPassCount(*shader) < requiredPasses)
    {
        ErrorStringObject(
            FormatString("This custom render path shader needs to have at least %i passes.", requiredPasses).c_str(),
            shader->GetInstanceID());
        return;
    }
    if (material != nullptr)
    {
        // The existing material is reused, so pointers to it stay valid, and the shader is set
        // only when it differs.
        if (material->GetShader() != shader)
            material->SetShader(shader);
        return;
    }
    material = Material::CreateFromShader(shader, kEngineMaterialHideFlags);
}

// Returns the mode even when no material could be made, so a caller has to check the material
// separately. Without settings the result is 0 and the material is not touched.
int32_t LoadRenderPathMaterialOfKind(int32_t kind, Material*& material, int32_t requiredPasses)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return 0;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kind);
    LoadRenderPathMaterial(setting, material, requiredPasses);
    return setting.m_Mode;
}

void WarmUpPreloadedShaderVariantCollections()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->WarmUpPreloadedShaders();
}
