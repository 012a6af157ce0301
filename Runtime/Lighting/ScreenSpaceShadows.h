#pragma once
// The screen-space collection of a directional light's cascaded shadow map:
// one full-screen pass of "Hidden/Internal-PrePassCollectShadows" over the
// camera's depth texture writes each pixel's shadow into a screen-sized
// temporary texture ("Screenspace ShadowMap"), which the receivers then
// sample at their pixel.
//
// Main thread (the render loops). The collection material is made on first
// use and kept until ReleaseScreenSpaceShadowMaterial (lighting clean-up).

#include <cstdint>

class Camera;
class RenderTexture;
class SharedLightData;
struct ShaderPassContext;

// The screen-space shadow texture (a temporary of the pool), or null; the
// shadow map goes back to the pool unless the camera renders in stereo.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                         int32_t shadowType, ShaderPassContext& passContext);
void ReleaseScreenSpaceShadowMaterial();
