#pragma once
// The lighting work culling and the render loops hand to the lighting side:
// light and shadow-caster culling, the shadow culling record, and the
// subshader a replacement shader chooses. One process-wide table of
// functions; the defaults stand for a scene without lights or shadows, and
// the lighting code replaces entries when it starts (and puts the defaults
// back at its clean-up with ResetRenderLoopLighting).
//
// Threads: main thread; entries change only at start-up and clean-up.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class BaseRenderer;
class Camera;
class Material;
class MinMaxAABB;
class RenderTexture;
class ShadowCache;
class Shader;
class ShaderKeywordSet;
template<class T> struct RectT;
using Rectf = RectT<float>;
class AABB;
struct CullingOutput;
struct DeferredLightingPass;
struct ShaderPassContext;
struct ReflectionProbeRecord;
struct SceneCullingParameters;
struct Vector3f;
struct VisibleRenderer;

// One light of a visible renderer's light list: the light's index in the
// camera's culled lights and its importance for the renderer.
struct ForwardLightEntry
{
    int32_t lightIndex;
    float importance;
};

// One item's per-object lights, as the forward loop reads them; the light
// entries (additional pixel lights, then vertex lights) follow the record
// in the light-set buffer.
struct ForwardLightSet
{
    float ambientSH[27];
    const void* mainLight;  // a light culling entry, null when none
    int32_t additionalPixelLightCount;
    int32_t vertexLightCount;
    float lastLightFade;  // of the last additional pixel light
    float secondFade;  // of the last vertex light

    const void* const* GetLights() const { return reinterpret_cast<const void* const*>(this + 1); }
};

enum : uint8_t
{
    kLightSetupLightmapped = 1 << 0,
    kLightSetupVertexLit = 1 << 1,
    kLightSetupNoAdditionalPasses = 1 << 2,
    kLightSetupProbeTetrahedra = 1 << 3,
    kLightSetupLightProbes = 1 << 4,
};

// What the light-set builder is given, once per loop run (flags per item).
struct ForwardLightSetup
{
    uint8_t flags;
    int32_t pixelLightCount;
    const float* ambientSH;  // 27 floats
};

// The light and shadow kinds SetShadowKeywords is asked for.
enum : int32_t
{
    kShadowKeywordsDirectionalLight = 1,
    kShadowKeywordsHard = 1,
};

// What receivers of a light's shadow sample: its map (a temporary of the
// pool), the light and shadow kinds, the world-to-shadow matrices of its
// cascades with their splits and spheres, and the fade values.
struct ForwardShadowSampling
{
    RenderTexture* texture = nullptr;
    int32_t lightType = 0;
    int32_t shadowType = 0;
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 1;
    Vector4f lightShadowData;
    bool soft = false;  // soft shadows of a light that asks for them
    bool screenSpace = false;  // texture: the collected screen-space shadows
};

struct RenderLoopLighting
{
    // Gathers the active lights into the output, culls them and prepares
    // the shadow-caster records. Default: no active light.
    void (*cullLightsAndShadowCasters)(CullingOutput& output, Camera& camera);
    // The shadow culling record of the camera (its replacement shader and
    // tag), or null; syncLightingJobs frees it. Default: null.
    void* (*prepareShadowCullingData)(Camera& camera, const Vector3f& position, Shader* replacementShader,
                                      int32_t replacementTag, const SceneCullingParameters& parameters);
    // The last step of culling: starts the lighting work over the visible
    // renderers (their light lists, shadow-caster culling). Default: none.
    void (*scheduleRendererLighting)(CullingOutput& output);
    // Waits for the light and shadow jobs of the output; frees its shadow
    // culling record. Default: nothing to wait for.
    void (*syncLightingJobs)(CullingOutput& output);
    // Gives the output's lighting results back (its culled lights and light
    // lists), after its jobs finished. Default: nothing held.
    void (*releaseLightingResults)(CullingOutput& output);
    // The subshader of the replacement shader that draws a material whose
    // shader is given; -1 when none (GetReplacementSubshaderIndex).
    int32_t (*getReplacementSubshaderIndex)(Shader* shader, Shader* replacementShader, int32_t tagID,
                                            int32_t tagValue);

    // ---- What the render loops ask while a camera renders ----
    // Appends the item's light set to the buffer (offset 0 of the set at
    // the buffer's old end), from its renderer's light list (most important
    // first) over the culled lights. Default: the setup's ambient, no lights.
    void (*buildForwardLightSet)(dynamic_array<uint8_t>& buffer, const ForwardLightEntry* lights, int32_t lightCount,
                                 const void* lightCullingData, const VisibleRenderer& visible,
                                 const ForwardLightSetup& setup);
    // The ambient spherical harmonics of the render settings (27 floats).
    // Default: zeros.
    const float* (*getAmbientSH)();
    // Light-probe flags of the lightmap settings (kLightSetupProbe*).
    // Default: none.
    uint8_t (*getLightProbeFlags)();
    // The main light and up to four vertex lights of a base pass; the
    // additional pixel light k (with its fade); up to 8 vertex-lit lights.
    // Default: nothing to set up.
    void (*setupBaseLights)(const ForwardLightSet& set, ShaderKeywordSet& keywords);
    void (*setupPixelLight)(const void* light, ShaderKeywordSet& keywords, float fade);
    // Around an additional pixel light's draw: a spot or point light's
    // screen rectangle within the viewport (pixels) as the scissor, and the
    // scissor off again. Default: no scissor.
    void (*applyPixelLightScissor)(const void* light, const Rectf& viewport, bool enable);
    void (*setupVertexLitLights)(int32_t count, const void* const* lights, ShaderKeywordSet& keywords);
    // Lightmap keywords and textures of a renderer's lightmap indices; the
    // lightmap decode values. Default: nothing.
    void (*setLightmapKeywords)(uint32_t lightmapIndices, ShaderKeywordSet& keywords);
    void (*setLightmapDecodeValues)(ShaderKeywordSet& keywords);
    // The renderer's reflection-probe record. Default: the default probe
    // record (all zero).
    void (*getReflectionProbeRecord)(const BaseRenderer& renderer, const AABB& worldBounds,
                                     ReflectionProbeRecord& record);
    // Writes the ambient colours and gives four values. Default: zeros.
    void (*setupAmbient)(float* out4);
    // Whether shadows can be drawn (device, quality level); the camera
    // shadow fade values. Default: no shadows, nothing written.
    bool (*shadowsArePossible)();
    void (*setCameraShadowFade)(Camera& camera);
    // The skybox material of the scene (null: none) and its draw.
    // Default: none.
    Material* (*getSkyboxMaterial)();
    void (*renderSkybox)(Material* material, Camera& camera);
    // The per-frame global-illumination update. Default: none.
    void (*updateGI)();
    // The reflection probes' per-frame update, after the off-screen cameras
    // and before the on-screen ones. Default: none.
    void (*updateReflectionProbes)();
    // The camera's shadow cache for the next frame. Default: nothing.
    void (*clearShadowCache)(Camera& camera);
    // The shadow keywords of a light type and shadow type (collecting: the
    // screen-space collection; soft: soft shadows). Default: nothing.
    void (*setShadowKeywords)(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, bool collecting,
                              bool soft);
    // Whether the culled scene has a main light that casts shadows (its
    // screen-space shadows need the camera's depth texture). Default: none.
    bool (*hasShadowCastingMainLight)(const CullingOutput& output);

    // ---- What the deferred loops ask while a camera renders ----
    // The layers some active light leaves out (DeferredShadingLoop.h).
    // Default: none.
    uint32_t (*getLightExcludedLayers)();
    // The lightmap fade vector of the light shadow data at that strength;
    // the camera's shadow fade centre and type. Default: zeros.
    void (*getLightmapFade)(float strength, float* out4);
    void (*getShadowFadeCenterAndType)(Camera& camera, float* out4);
    // The shadow distance of a shadow culling record. Default: 0.
    float (*getShadowDistance)(const void* shadowCullingData);
    // The render settings' ambient sky colour times the ambient intensity
    // (sRGB). Default: black.
    void (*getAmbientSkyColor)(float* out4);
    // A renderer's spherical harmonics (27 floats): its light probes' when
    // useProbes and they interpolate, else the ambient probe. Default: the
    // ambient probe of getAmbientSH.
    void (*getRendererProbeSH)(BaseRenderer& renderer, const AABB& worldBounds, bool useProbes, float* out27);
    // The deferred light list of the pass's camera (null: no light), built
    // once the geometry pass gathered the receivers; whether its main light
    // is a directional light with shadows; the lights drawn into the light
    // accumulation target; the reflection probes drawn into it with the
    // reflections material; the list given back. Defaults: no lights, no
    // reflections, nothing to give back.
    void* (*buildDeferredLightList)(DeferredLightingPass& pass);
    bool (*deferredMainLightHasShadows)(const void* lightList);
    void (*renderDeferredLighting)(DeferredLightingPass& pass);
    void (*renderDeferredReflections)(DeferredLightingPass& pass, Material* reflectionsMaterial);
    void (*destroyDeferredLightList)(void* lightList);
    // The light pre-pass lighting into pass.gbuffer[3] (the light buffer,
    // made there; null: no light drew and no buffer could be made) with
    // pass.material, the pre-pass lighting material. Default: no lights.
    void (*renderPrePassLighting)(DeferredLightingPass& pass);
    // Switches the render settings' fog and answers what it was (the
    // forward draw of the deferred loop's leftovers runs without fog).
    // Default: no fog, nothing switched.
    bool (*swapFogEnabled)(bool enabled);

    // ---- The forward loop's shadows (defaults: none) ----
    // Whether a culled light casts shadows this frame; whether world bounds
    // lie where the camera's shadows reach.
    bool (*lightCastsShadows)(const void* light);
    bool (*isShadowReceiver)(const CullingOutput& output, const AABB& worldBounds);
    // The light's shadow map prepared for receivers within the bounds (they
    // must outlive it), or null; drawn (the sampling values filled, the map
    // returned, null when none) and released.
    void* (*prepareShadowMap)(CullingOutput& output, const void* light, const MinMaxAABB& receiverBounds);
    RenderTexture* (*renderShadowMap)(void* shadowMap, ShaderPassContext& context, ForwardShadowSampling& sampling);
    void (*releaseShadowMap)(void* shadowMap);
    // A directional light's map collected into screen-space shadows (the
    // map goes back to the pool), or null (the map stays the sampling's).
    RenderTexture* (*collectScreenSpaceShadows)(Camera& camera, const void* light, ForwardShadowSampling& sampling,
                                                ShaderPassContext& context);
    // The light's record in the camera's shadow cache (false: none), and a
    // record stored there (the cache then owns its texture).
    bool (*findCachedShadowMap)(ShadowCache* cache, const void* light, ForwardShadowSampling& sampling);
    void (*storeCachedShadowMap)(ShadowCache* cache, const void* light, const ForwardShadowSampling& sampling);
    // The values a receiver's pass samples the light's map with.
    void (*setShadowSamplingParams)(const void* light, const ForwardShadowSampling& sampling,
                                    ShaderPassContext& context);
    // The camera's view and projection when it culled (a stereo camera's
    // centre eye, from which its shadow maps are drawn); false: none kept.
    bool (*getShadowCullingMatrices)(const CullingOutput& output, Matrix4x4f& worldToCamera, Matrix4x4f& projection);
};

RenderLoopLighting& GetRenderLoopLighting();
void ResetRenderLoopLighting();

// Draws a light's shadow map through renderShadowMap and returns it. A
// stereo camera draws it from the centre eye it culled with (the output's
// shadow culling matrices; output may be null) and goes back to the eye
// being rendered.
RenderTexture* RenderShadowMapForCamera(Camera& camera, const CullingOutput* output, void* shadowMap,
                                        ShaderPassContext& context, ForwardShadowSampling& sampling);

// Without a replacement shader: the shader's active subshader. With a
// negative tag: 0. A negative tag value is looked up in the tags of the
// shader's active subshader (-1 when it has none); then the replacement
// shader's first subshader whose tag has that value, or -1.
int32_t GetReplacementSubshaderIndex(Shader* shader, Shader* replacementShader, int32_t tagID, int32_t tagValue);
