#pragma once
// GraphicsSettings (class 30, manager-context slot 6): which shaders the
// deferred render paths light with, whether directional shadows are
// collected in screen space, which shaders the player always carries and
// which shader variant collections are warmed up once the global managers
// have loaded. Its class initialisation makes the render manager and its
// clean-up destroys it, so the manager lives exactly as long as the class.
//
// Stored settings are untrusted: every field is read through the transfer's
// checks, a reference that resolves to nothing is skipped.
//
// Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class Material;
class Shader;
class ShaderVariantCollection;

// A built-in shader the render loops use, and its mode (0 turns the feature
// off where a render loop looks at it; any other value leaves it on).
struct BuiltinShaderSettings
{
    int32_t m_Mode = 1;
    PPtr<Shader> m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A stored reference to a shader variant collection. No collection class is
// in this build's class list, so the reference is kept as the instance ID it
// names and resolved through SetShaderVariantCollectionResolver.
struct ShaderVariantCollectionReference
{
    InstanceID instanceID = 0;

    static const char* GetTypeString() { return "PPtr<ShaderVariantCollection>"; }
    static constexpr size_t kMinimumStoredSize = 12;
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID, this);
    }
};

// How a preloaded reference becomes its collection: null (the default, as
// long as no collection class exists) resolves nothing.
typedef ShaderVariantCollection* (*ShaderVariantCollectionResolver)(InstanceID collection);
void SetShaderVariantCollectionResolver(ShaderVariantCollectionResolver resolver);

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, kClassGraphicsSettings)
public:
    // The render-path kinds GetBuiltinShaderSettings takes.
    enum BuiltinShaderKind : int32_t
    {
        kDeferredShading = 0,
        kDeferredReflections = 1,
        kLegacyDeferredLighting = 2,
    };

    GraphicsSettings(int32_t memoryLabel, int32_t creationMode);

    // The three modes to 1 and screen-space shadows off; shaders and the
    // lists stay as they are.
    void ResetDefaults();
    void SmartReset() override { ResetDefaults(); }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Kind 1 the deferred reflections, kind 2 the legacy deferred lighting,
    // any other kind the deferred shading.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t kind) const;
    BuiltinShaderSettings& GetBuiltinShaderSettingsForWriting(int32_t kind);
    bool GetUseScreenSpaceShadows() const { return m_UseScreenSpaceShadows; }
    void SetUseScreenSpaceShadows(bool use) { m_UseScreenSpaceShadows = use; }
    dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    dynamic_array<ShaderVariantCollectionReference>& GetPreloadedShaders() { return m_PreloadedShaders; }

    // Warms up every preloaded collection that resolves, in list order.
    void WarmUpPreloadedShaders();

    // Class callbacks: the render manager's lifetime.
    static void InitializeClass();
    static void CleanupClass();

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    dynamic_array<PPtr<Shader>> m_AlwaysIncludedShaders;
    dynamic_array<ShaderVariantCollectionReference> m_PreloadedShaders;
    bool m_UseScreenSpaceShadows;
};

GraphicsSettings& GetGraphicsSettings();
// Null while no graphics settings are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();

// Gives the material slot the setting's shader for a render path needing at
// least requiredPasses passes: nothing changes when the shader does not
// resolve, or when it lacks the passes (logged as an error on every call);
// an existing material switches to the shader, else a material is made for
// it (hidden, named after the shader).
void LoadRenderPathMaterial(const BuiltinShaderSettings& settings, Material*& material, int32_t requiredPasses);
// The same for the loaded graphics settings' shader of a kind
// (GetBuiltinShaderSettings); answers the setting's mode, 0 without
// graphics settings (the slot then stays as it is).
int32_t LoadRenderPathMaterialOfKind(int32_t kind, Material*& material, int32_t requiredPasses);

// The start-up step after the global managers loaded: warms up the
// preloaded collections when graphics settings exist.
void WarmUpPreloadedShaderVariantCollections();
