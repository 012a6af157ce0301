#pragma once
// Shadow maps: one per shadowed light and camera render, drawn from the
// light into a temporary render texture of the pool ("Shadowmap"): a cube
// of distances for a point light, one depth view for a spot light, up to
// four cascades in tiles of one depth texture for a directional light.
//
// The render loops make it in two calls: PrepareShadowMap right after
// culling (casters gathered into the header's render nodes, size, format
// and memory budget chosen, the projection job started) and RenderShadowMap
// when the light is drawn (the texture taken, the device pass run after the
// job's fence). The loop gives the texture back to the pool after the
// light and releases the header.
//
// Main thread; the projection job (ShadowProjections.h) runs on a worker
// and writes only its header.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Lighting/ShadowMapJobHeader.h"

class RenderTexture;
struct CullingIndexList;
struct GraphicsCaps;
struct SceneNodeList;
struct QualitySetting;
struct ShaderPassContext;

// The map's side in pixels for a light type from the view's pixel size, the
// light's screen rectangle (fractions of the view) and the resolution shift
// (3 - level), clamped by the device's largest textures and, below 480 MB of
// video memory, by half the usual limit.
int32_t ComputeShadowMapSize(int32_t lightType, int32_t resolutionShift, const Vector2f& viewportSize,
                             const Rectf& screenRect, const GraphicsCaps& caps);

// The header's format and cube flag for its light type; two cascades halve
// the height. False: the device cannot draw this light's map.
bool ChooseShadowMapFormat(ShadowMapJobHeader& header, const GraphicsCaps& caps);

// Halves the map while its estimated size (KB) is not below 0.3 of the video
// memory left beside the render textures already held; false once a side
// falls below 5 pixels.
bool FitShadowMapToBudget(ShadowMapJobHeader& header, float videoMemoryMB, int64_t renderTextureBytesInUse);

// The split distances and fractions of cascadeCount cascades between the
// camera's near clip and the shadow distance (the quality level's splits;
// indices past the count grow by 1.01 each).
void ComputeShadowCascadeSplits(ShadowMapJobHeader& header, int32_t cascadeCount, float nearClip, float shadowDistance,
                                const QualitySetting* quality);

// The header of the light's map with its projection job started, or null:
// empty caster bounds, no caster, no format, or a map the budget shrinks
// below 5 pixels. casterBounds must outlive the header.
ShadowMapJobHeader* PrepareShadowMap(CullingOutput& output, ActiveLight& light, const MinMaxAABB* casterBounds);

// The shadow map drawn with the caller's keywords and properties (the pass
// may change them), or null when the texture cannot be made.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext);

// The device pass (GfxDevice::ExecuteAsync's function; argument: the header).
void RenderShadowMapOnDevice(GfxDeviceAsyncCommand::Arg* header);

// The per-renderer-kind visibility callbacks with the light's casters.
// casterKinds: bit k set when a caster of kind k may be among them (the
// casters are not looked at when no kind with callbacks is).
void DispatchShadowCasterCallbacks(const CullingIndexList* casters, const SceneNodeList* nodeLists,
                                   uint32_t casterKinds = ~0u);
