#pragma once
// ShadowMapJobHeader: one shadowed light's shadow map for one camera render:
// what the projection job (ComputeShadowProjections, ShadowProjections.h)
// reads and writes, and what drawing the map reads afterwards: the caster
// draw list (ShadowCasterDrawList.h), the casters' render nodes, the
// cascades or cube faces with their matrices, and the map's size and
// format.
//
// Made on the main thread (label "TempJobAlloc", PrepareShadowMap), filled
// by the projection job on a worker, read on the main thread after the
// job's fence; shared by its reference count (the argument of the device's
// asynchronous command) and freed when the last reference goes.

#include <cstdint>
#include <limits>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Lighting/ShadowCullData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/RenderLoops/RenderNodeQueue.h"

class RenderTexture;
class Shader;
class SharedMaterialData;
struct ShaderPassContext;
struct ActiveLight;
struct CullingOutput;

enum { kMaxShadowCascades = 4 };

// One material of a caster that has a shadow-caster pass.
struct ShadowCasterDraw
{
    int32_t submesh;
    int32_t subshader;
    Shader* shader;  // the replacement shader when the camera has one
    SharedMaterialData* material;
};

// One caster with at least one draw. Mask bit c: drawn into cascade c (a
// directional light) or into the current cube face (bit 0).
struct ShadowCasterEntry
{
    const AABB* bounds;
    float lodFade;
    int32_t node;  // in the header's render-node queue
    int32_t mask;
    uint64_t firstDraw;
    uint64_t endDraw;
};

struct ShadowCascadeInfo
{
    bool valid = false;
    Matrix4x4f lightMatrix;   // light to world: right, up, forward, origin
    Matrix4x4f viewMatrix;    // world to light view
    Matrix4x4f projMatrix;
    Matrix4x4f clipMatrix;    // projection x view
    Matrix4x4f shadowMatrix;  // clip space to texture space x clip
    Vector3f sphereCentre;
    float sphereRadius = -1e9f;
    Vector2f texelSize;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

struct ShadowMapJobHeader : public GfxDeviceAsyncCommand::Arg
{
    ShadowMapJobHeader();
    // The render-node queue and the caster lists go; the map does not (the
    // render loop gives it back to the pool).
    ~ShadowMapJobHeader() override;
    // A new header under "TempJobAlloc" (16-byte aligned), one reference.
    static ShadowMapJobHeader* Create();

    CullingOutput* cullingResults = nullptr;
    ActiveLight* light = nullptr;
    ShadowCullData cullData;             // a copy of the camera's
    const MinMaxAABB* casterBounds = nullptr;  // every caster of the light
    int32_t width = 0;
    int32_t height = 0;
    bool isCube = false;
    int32_t resolutionShift = 0;
    int32_t format = 3;
    MinMaxAABB inViewCasterBox;  // the casters inside the camera frustum (directional)
    dynamic_array<ShadowCasterEntry> casterEntries;
    dynamic_array<ShadowCasterDraw> casterDraws;
    int32_t lightType = 0;
    float lightRange = 0.0f;
    int32_t shadowType = 0;
    float shadowBias = 0.0f;
    float shadowNormalBias = 0.0f;
    Vector3f lightPosition;
    Vector3f lightDirection;
    RenderNodeQueue nodeQueue;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    RenderTexture* texture = nullptr;
    // The caller's keywords and properties while the map is drawn (the
    // pass runs inside RenderShadowMap, on its thread).
    ShaderPassContext* passContext = nullptr;
    JobFence fence;
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];  // centre, squared radius
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    int32_t gridColumns = 1;
    int32_t gridRows = 1;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t cascadeIndex = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f faceViews[6];
    Matrix4x4f faceProjections[6];
    Vector3f faceDirections[6];
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
    float cameraFieldOfView = 60.0f;
    float cameraAspect = 1.0f;

private:
    void DeleteSelf() override;
};
