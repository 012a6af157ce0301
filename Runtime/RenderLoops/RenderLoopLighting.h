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

class Camera;
class Shader;
struct CullingOutput;
struct SceneCullingParameters;
struct Vector3f;

struct RenderLoopLighting
{
    // Gathers the active lights into the output, culls them and prepares
    // the shadow-caster records. Default: no active light (counts 0).
    void (*cullLightsAndShadowCasters)(CullingOutput& output, Camera& camera);
    // The shadow culling record of the camera, or null. Default: null.
    void* (*prepareShadowCullingData)(Camera& camera, const Vector3f& position, Shader* replacementShader,
                                      const SceneCullingParameters& parameters);
    // Starts shadow-caster culling of the visible renderers. Default: none.
    void (*scheduleShadowCasterCulling)(CullingOutput& output);
    // Waits for the light and shadow jobs of the output; frees its shadow
    // culling record. Default: nothing to wait for.
    void (*syncLightingJobs)(CullingOutput& output);
    // The subshader of the replacement shader that draws a material whose
    // shader is given; -1 when none (GetReplacementSubshaderIndex).
    int32_t (*getReplacementSubshaderIndex)(Shader* shader, Shader* replacementShader, int32_t tagID,
                                            int32_t tagValue);
};

RenderLoopLighting& GetRenderLoopLighting();
void ResetRenderLoopLighting();

// Without a replacement shader: the shader's active subshader. With a
// negative tag: 0. A negative tag value is looked up in the tags of the
// shader's active subshader (-1 when it has none); then the replacement
// shader's first subshader whose tag has that value, or -1.
int32_t GetReplacementSubshaderIndex(Shader* shader, Shader* replacementShader, int32_t tagID, int32_t tagValue);
