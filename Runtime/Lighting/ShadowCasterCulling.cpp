/*
 * Finds, for a camera's shadowed lights, the scene nodes whose shadows may reach its view.
 * SetupShadowCullData first fills the record of planes, matrices, shadow sphere and layer
 * distances that the later steps read. The two scheduling entry points pass lights to
 * ScheduleShadowedLightCulling, which copies the camera's culling parameters, swaps in planes made
 * for the light and starts a job group behind the scene culling fence. The range jobs narrow the
 * nodes step by step into index lists. They hold pointers to the cull data and to the light's
 * record, so both must stay in place until that light's fence has completed.
 */
#include "Runtime/Lighting/ShadowCasterCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobForEachGroup.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/RenderLoops/BaseRenderer.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// Large enough to take in any usual scene, yet its square, 1e30, still fits a float, which
// shadowCullSquareRadius relies on.
constexpr float kNoShadowSphereRadius = 1e15f;

// The six planes' unit axes in clip space, in ExtractProjectionPlanes order.
const Vector3f kClipPlaneAxes[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                    Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes around the frustum: left, bottom, right, top.
const int32_t kSidePlaneCycle[4] = {0, 2, 1, 3};

// Null without quality settings or with an empty level list; the callers take that as no stable
// fit and shadows off.
const QualitySetting* CurrentShadowQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() ? &quality->GetCurrent() : nullptr;
}

// A point whose perspective divide fails becomes the world origin, so callers get finite values in
// that case too.
Vector3f ClipToWorld(const Matrix4x4f& invViewProj, const Vector3f& clip)
{
    Vector3f out;
    if (!invViewProj.PerspectiveMultiplyPoint3(clip, out))
        return Vector3f(0, 0, 0);
    return out;
}

// What stays the same for every edge of one light, gathered so that each silhouette plane needs
// just its three axis indices.
struct ShadowSilhouetteInput
{
    const Plane* planes;
    const Matrix4x4f* invViewProj;
    Vector3f eye;
    bool orthographic;
    bool directional;
    Vector3f lightVector;
    // Scales for the eye-to-corner rays: the near one applies to corners with negative clip z, the
    // far one to the rest. Orthographic cameras use neither.
    float nearFactor;
    float farFactor;
};

// The plane through the edge shared by planes a and b (the edge's ends at
// a + b -/+ c in clip space), containing the light vector; false for a
// degenerate edge.
bool ComputeSilhouettePlane(const ShadowSilhouetteInput& in, int32_t a, int32_t b, int32_t c, Plane& out)
{
    // The axes sum to the edge's middle in clip space. With a = 0 (left), b = 2 (bottom) and c = 5
    // (far) the ends are (-1, -1, -1) and (-1, -1, 1), the frustum's lower left edge.
    const Vector3f base = kClipPlaneAxes[a] + kClipPlaneAxes[b];
    Vector3f clipEnds[2] = {base - kClipPlaneAxes[c], base + kClipPlaneAxes[c]};
    Vector3f ends[2];
    for (int32_t k = 0; k < 2; ++k)
    {
        ends[k] = ClipToWorld(*in.invViewProj, clipEnds[k]);
        // Perspective: the end on the eye's ray at the factor given.
        if (!in.orthographic)
            ends[k] = in.eye + (ends[k] - in.eye) * (clipEnds[k].z < 0.0f ? in.nearFactor : in.farFactor);
    }
    const Vector3f edge = ends[1] - ends[0];
    // Both the edge and the light must lie in the plane, so the normal is perpendicular to the
    // edge and to either the light's direction or the line from the edge to the light's position.
    Vector3f normal = in.directional ? Cross(edge, in.lightVector) : Cross(edge, in.lightVector - ends[0]);
    const float length = Magnitude(normal);
    // A light on the edge's line (or along a directional edge) spans no plane.
    if (!(length >= 0.001f))
        return false;
    normal = normal / length;
    out = Plane(normal, -Dot(normal, ends[0]));
    // The cross product's sign depends on the order of the edge's ends. Comparing with the two
    // neighbouring planes' normals turns the plane so that its positive side is the frustum's
    // side, as for the planes passed in.
    if (Dot(normal, in.planes[a].normal + in.planes[b].normal) < 0.0f)
        out = Plane(-normal, -out.distance);
    return true;
}

// Job data: the scene culling layout first, which the combine step reads
// and frees as one block.
struct ShadowCasterJobData
{
    SceneCullingJobData base;
    const ShadowCullData* cullData;
    ShadowCasterTest test;
    int32_t lightType;
    // Read for point lights in the extra jobs only; xyz is the centre, w the radius.
    Vector4f sphere;
    Matrix4x4f spotFrustum;  // light clip from world
    Plane spotPlanes[6];
};

// Compacts the indices in place: kept never runs ahead of i, so no unread index is overwritten,
// and the order is preserved. With extra set, point and spot lights also test their own volume.
int32_t FilterShadowCasters(const ShadowCasterJobData& data, int32_t* indices, int32_t count, bool extra)
{
    const SceneNodeList& list = data.base.list;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = indices[i];
        const SceneNode& node = list.nodes[index];
        const AABB& bounds = list.bounds[index];
        if (!AcceptShadowCaster(data.test, node, bounds))
            continue;
        if (extra && data.lightType == kLightPoint &&
            !IntersectAABBSphere(bounds, Sphere(Vector3f(data.sphere.x, data.sphere.y, data.sphere.z),
                                                data.sphere.w)))
            continue;
        if (extra && data.lightType == kLightSpot)
        {
            // The world space test is the cheap one and goes first. A rotated renderer has a loose
            // world box, so those that pass are tested again with their own box.
            if (!IntersectAABBFrustum(bounds, data.spotPlanes, 6))
                continue;
            // The cone taken into the renderer's space against its own box.
            if (node.renderer != nullptr)
            {
                const TransformInfo& info = node.renderer->GetTransformInfoData();
                Plane local[6];
                // Multiplying by the world matrix gives a clip-from-local matrix, so the planes
                // come out in the renderer's space and can be compared with its local box
                // directly.
                ExtractProjectionPlanes(data.spotFrustum * info.worldMatrix, local);
                if (!IntersectAABBFrustum(info.localAABB, local, 6))
                    continue;
            }
        }
        indices[kept++] = index;
    }
    return kept;
}

// Runs one range through the filters, each working on what the one before left in the same stretch
// of the output. A range starting at node 4096 writes from slot 4096 on, so ranges never touch
// each other's slots and need no lock; the count stored at the end tells the combine step how much
// of the stretch is valid.
void CullShadowCastersRange(void* jobData, uint32_t rangeIndex, bool extra)
{
    ShadowCasterJobData& data = *static_cast<ShadowCasterJobData*>(jobData);
    const SceneCullingParameters& parameters = *data.base.parameters;
    const JobRange& range = data.base.ranges[rangeIndex];
    const int32_t first = int32_t(range.start);
    int32_t* out = data.base.output->indices + first;
    int32_t count = CullNodesByPlanes(out, parameters, data.base.list, first, first + int32_t(range.count));
    count = FilterNodesByNodeTestAndLayerDistance(out, count, parameters, data.base.list);
    count = FilterShadowCasters(data, out, count, extra);
    // The callback comes last and may shorten the list further; its return value is the final
    // count.
    if (parameters.rangeCallback != nullptr)
        parameters.rangeCallback(data.base.list.nodes, data.base.list.bounds, out, count, parameters.rangeUserData);
    data.base.resultCounts[rangeIndex] = count;
}

void CullShadowCastersJob(void* jobData, uint32_t rangeIndex)
{
    CullShadowCastersRange(jobData, rangeIndex, false);
}

void CullShadowCastersExtraJob(void* jobData, uint32_t rangeIndex)
{
    CullShadowCastersRange(jobData, rangeIndex, true);
}

// Prepares one light's parameters and starts its jobs. These keep the addresses of
// shadowed.cullingParameters and shadowed.casters, so the record must not move, for example by
// growing the array it lives in, before its fence completes.
void ScheduleShadowedLightCulling(ShadowedLight& shadowed, const ActiveLight& light, const ShadowCullData& cullData,
                                  const SceneCullingParameters& cameraParameters, CullingOutput& output, bool extra)
{
    shadowed.cullingParameters = cameraParameters;
    SetupLightCullingParameters(light, cullData, shadowed.cullingParameters);
    // Reset ahead of the early return, so that a light with nothing to cull does not keep the
    // lists of an earlier run.
    for (CullingIndexList& list : shadowed.casters)
        list = CullingIndexList{};
    const SceneNodeList* lists = shadowed.cullingParameters.nodeLists;
    const int32_t nonEmpty = CountNonEmptyNodeLists(lists);
    if (nonEmpty == 0)
        return;
    const SharedLightData& data = *light.light;
    ShadowCasterTest test;
    test.cullData = &cullData;
    // A caster's layer must be in both the light's mask and the camera's.
    test.cullingMask = light.cullingMask & cameraParameters.cullingMask;
    // Lightmapped casters are left out only in the forward path, for mixed lights that are not
    // area lights.
    test.excludeLightmapped = output.renderingPath == kRenderPathForward && data.type != kLightArea &&
                              light.lightmappingState == kLightmappingStateMixed;
    Matrix4x4f spotFrustum;
    spotFrustum.SetIdentity();
    if (extra && data.type == kLightSpot)
    {
        Matrix4x4f projection, flip;
        projection.SetPerspectiveCotangent(data.spotCotangent, 1e-4f, data.range);
        // The projection looks down negative z while the light's cone opens along positive z in
        // its own space, so z is negated between the two.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        spotFrustum = projection * flip * data.worldToLocal;
    }
    // The group is opened for exactly as many jobs as there are non-empty lists; the loop must
    // skip the same lists that CountNonEmptyNodeLists left out.
    JobForEachGroup* group = BeginJobForEachGroup(shadowed.fence, uint32_t(nonEmpty));
    for (int32_t i = 0; i < kCullingNodeListCount; ++i)
    {
        const SceneNodeList& list = lists[i];
        if (list.count == 0)
            continue;
        CullingIndexList& casters = shadowed.casters[i];
        // Room for the whole list, because every node may pass and each range writes at its own
        // offset before the lists are compacted.
        casters.indices = static_cast<int32_t*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(list.count)));
        casters.capacity = list.count;
        // Raw memory on which no constructor runs: a field added to the job data has to be
        // assigned here before a job may read it.
        ShadowCasterJobData* job =
            static_cast<ShadowCasterJobData*>(TAVIX_MALLOC(kMemTempJobAlloc, sizeof(ShadowCasterJobData)));
        job->base.parameters = &shadowed.cullingParameters;
        job->base.list = list;
        job->base.output = &casters;
        job->base.listIndex = i;
        job->base.useOcclusion = false;
        job->base.rangeCount = SplitJobRanges(job->base.ranges, uint32_t(list.count), kMinNodesPerShadowCasterJob);
        job->cullData = &cullData;
        job->test = test;
        job->lightType = data.type;
        job->sphere = light.cullingSphere;
        job->spotFrustum = spotFrustum;
        ExtractProjectionPlanes(spotFrustum, job->spotPlanes);
        // The jobs wait for the scene culling fence, and CombineCulledIndices runs once the ranges
        // are done.
        AddJobForEachToGroup(group, extra ? &CullShadowCastersExtraJob : &CullShadowCastersJob, job,
                             uint32_t(job->base.rangeCount), &CombineCulledIndices, output.sceneCullingFence);
    }
    KickJobForEachGroup(group);
}
}

// Fills the record in an order that matters: distances first, then the matrices, the planes taken
// from them, and last the sphere and layer data. The record keeps a pointer to the parameters,
// which must therefore outlive it.
void SetupShadowCullData(Camera& camera, const Vector3f& eye, Shader* replacementShader, int32_t replacementTag,
                         const SceneCullingParameters& parameters, ShadowCullData& d)
{
    // 1.
    d.camera = &camera;
    d.eyePosition = eye;
    // The camera looks along its negative z axis. A degenerate matrix gives a zero direction
    // instead of a division by nearly nothing.
    const Vector3f forward = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(forward);
    d.viewDir = length >= 1e-5f ? forward / length : Vector3f(0, 0, 0);
    float farDistance = 0.0f;
    camera.GetShadowDistanceRange(d.shadowDistance, farDistance);
    d.projectionNear = camera.GetProjectionNear();
    d.projectionFar = camera.GetProjectionFar();
    d.cameraNear = camera.GetNear();
    d.cameraFar = camera.GetFar();
    // The fraction of the eye-to-far-corner ray at which shadows end, used as the far factor of
    // silhouette edges: 50 over 1000 gives 0.05. A zero far distance gives 0 rather than a
    // division by zero.
    d.distanceRatio = d.projectionFar != 0.0f ? d.shadowDistance / d.projectionFar : 0.0f;
    const Rectf viewport = camera.GetScreenViewportRect();
    d.viewportSize = Vector2f(viewport.width, viewport.height);
    d.worldToCameraMatrix = camera.GetWorldToCameraMatrix();
    d.projectionMatrix = camera.GetProjectionMatrix();

    // 2. A projection that is no plain perspective from the eye (an
    // off-centre one) culls through a symmetric one.
    d.cameraCullMatrix = camera.GetWorldToClipMatrix();
    // Starts as the camera's own matrix and may be replaced below; cameraCullMatrix keeps the
    // camera's in either case.
    d.viewProjMatrix = d.cameraCullMatrix;
    InvertMatrix4x4Full(d.viewProjMatrix, d.invViewProjMatrix);
    // Orthographic rays do not meet in the eye, so the corner test means nothing for them, and a
    // near distance of zero could not be divided by.
    if (!camera.GetOrthographic() && d.projectionNear > 0.0f)
    {
        Vector3f corners[8];
        CalculateFrustumCorners(d.invViewProjMatrix, corners);
        // In a plain perspective, a near corner pushed away from the eye by far / near lands on
        // its far corner. With near 0.5 and far 100 the factor is 200.
        const float f = d.projectionFar / d.projectionNear;
        bool plain = true;
        for (int32_t i = 0; i < 4 && plain; ++i)
        {
            const Vector3f& nearCorner = corners[i];
            const Vector3f& farCorner = corners[4 + i];
            const Vector3f miss = eye + (nearCorner - eye) * f - farCorner;
            // Squared lengths, so 0.01 allows a miss of a tenth of the distance from the near
            // corner to the far one.
            plain = SqrMagnitude(miss) <= 0.01f * SqrMagnitude(farCorner - nearCorner);
        }
        if (!plain)
        {
            Matrix4x4f projection;
            projection.SetPerspective(camera.GetFov(), camera.GetAspect(), camera.GetNear(), camera.GetFar());
            d.viewProjMatrix = projection * camera.GetWorldToCameraMatrix();
            InvertMatrix4x4Full(d.viewProjMatrix, d.invViewProjMatrix);
        }
    }

    // 3.
    ExtractProjectionPlanes(d.viewProjMatrix, d.shadowPlanes);
    const float eyeDepth = Dot(d.viewDir, eye);
    // Near and far are rebuilt perpendicular to the view direction. For a view along +z from z =
    // 10 with near 0.3 and shadow distance 50, the near plane's distance is -10.3 and the far
    // plane's 60, so points from z = 10.3 to z = 60 are on the positive side of both.
    d.shadowPlanes[4] = Plane(d.viewDir, -(eyeDepth + d.cameraNear));
    // Kept apart so that a far plane at another distance needs only an addition, as the camera
    // planes below and the layer test in AcceptShadowCaster do.
    d.farPlaneBase = eyeDepth;
    d.shadowPlanes[5] = Plane(-d.viewDir, d.farPlaneBase + d.shadowDistance);
    for (int32_t i = 0; i < 6; ++i)
        d.cameraPlanes[i] = d.shadowPlanes[i];
    // The camera planes differ from the shadow planes in this one alone: they reach to the
    // camera's far clip instead of the shadow distance.
    d.cameraPlanes[5].distance = d.farPlaneBase + d.cameraFar;

    // 4.
    Vector3f centre = eye;
    float radius = d.shadowDistance;
    d.useStableFit = ComputeStableShadowSphere(camera, centre, radius) != 0;
    if (d.useStableFit)
        d.shadowCullSphere = Vector4f(centre.x, centre.y, centre.z, radius);
    else
        d.shadowCullSphere = Vector4f(0.0f, 0.0f, 0.0f, kNoShadowSphereRadius);
    d.shadowCullSquareRadius = d.shadowCullSphere.w * d.shadowCullSphere.w;

    // 5.
    const float* distances = camera.GetLayerCullDistances();
    // A distance of 0 means no limit for that layer; AcceptShadowCaster reads it so.
    for (int32_t i = 0; i < 32; ++i)
        d.layerShadowDistances[i] = distances[i];
    d.sphericalLayerCulling = camera.GetLayerCullSpherical();
    d.cullingParameters = &parameters;
    d.replacementShader = replacementShader;
    d.replacementTag = replacementShader != nullptr ? replacementTag : -1;
}

float GetShadowSphereOffset(const Camera& camera, float fieldOfView)
{
    // For a field of view of 60 degrees, c is 0.667 and the offset 0.267; the wider the view, the
    // nearer the sphere stays to the eye.
    if (camera.GetOrthographic())
        return 0.4f;
    const float c = 1.0f - fieldOfView / 180.0f;
    if (c < 0.0f)
        return 0.0f;
    if (c > 1.0f)
        return 0.4f;
    return c * 0.4f;
}

int32_t ComputeStableShadowSphere(const Camera& camera, Vector3f& centre, float& distance)
{
    const QualitySetting* quality = CurrentShadowQuality();
    if (quality == nullptr || quality->shadowProjection != 1)
        return 0;
    const float b = GetShadowSphereOffset(camera, camera.GetFov());
    Vector3f forward = -camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(forward);
    forward = length >= 1e-5f ? forward / length : Vector3f(0, 0, 0);
    // Must come before the distance shrinks, as it needs the full one. With an offset of 0.267 and
    // a distance of 150 the centre moves 40 forward and the radius becomes 110, so the sphere
    // still ends 150 ahead of the eye but reaches only 70 behind it.
    centre = centre + forward * (b * distance);
    distance = (1.0f - b) * distance;
    return 1;
}

void GetCameraShadowSphere(const Camera& camera, Vector4f& sphere, bool& stableFit, float& distance, float& radius)
{
    float farDistance = 0.0f;
    camera.GetShadowDistanceRange(distance, farDistance);
    // Only radius goes on to be shrunk; distance keeps the full shadow distance for the caller.
    radius = distance;
    Vector3f centre = camera.GetPosition();
    stableFit = ComputeStableShadowSphere(camera, centre, radius) != 0;
    sphere = Vector4f(centre.x, centre.y, centre.z, radius);
}

// Bounds the volume swept from the frustum towards the light. Planes with the light on their inner
// side stay, the others are dropped because casters may lie beyond them, and silhouette planes
// close the gaps between the two kinds. When the output is full the remaining planes are left out,
// which lets more casters through but loses none.
int32_t ComputeShadowCasterCullingPlanes(bool orthographic, const Plane* planes, const Matrix4x4f& invViewProj,
                                         const Vector3f& eye, bool directional, const Vector3f& lightVector,
                                         Plane* out, const bool* skip, float nearFactor, float farFactor)
{
    int32_t count = 0;
    bool facing[6] = {};
    bool usable[6] = {};
    // 1. The planes that face the light (a point light's moved onto it
    // when it lies just outside).
    for (int32_t i = 0; i < 6; ++i)
    {
        const Vector3f& n = planes[i].normal;
        float d = planes[i].distance;
        const float t = Dot(n, lightVector);
        if (directional)
        {
            // The vector is the way the light travels. For light falling along (0, -1, 0), a
            // bottom plane with normal (0, 1, 0) gives -1 and stays; the top plane gives 1 and
            // goes, so casters above the view are kept.
            facing[i] = t < 0.0f;
            usable[i] = true;
            if (!facing[i])
                continue;
        }
        else
        {
            // The light's signed distance from the plane, positive on the inner side.
            const float s = t + d;
            if (s <= -0.01f)
            {
                facing[i] = false;
                usable[i] = true;
                continue;
            }
            facing[i] = true;
            // Within 0.01 of the plane the light spans no reliable silhouette plane with its
            // edges, so those edges are passed over.
            usable[i] = s >= 0.01f;
            // With s = -0.004 the distance grows by 0.004, which puts the light exactly on the
            // plane instead of just outside it.
            if (s < 0.0f)
                d -= s;
        }
        // A skipped plane still has its facing recorded, since the edges of its neighbours compare
        // against it.
        const bool skipped = skip != nullptr && skip[i];
        if (!skipped && count < kMaxShadowCasterCullingPlanes)
            out[count++] = Plane(n, d);
    }

    // 2. Silhouette planes along the edges between facing and non-facing
    // planes.
    const ShadowSilhouetteInput input = {planes,      &invViewProj, eye,       orthographic, directional,
                                         lightVector, nearFactor,   farFactor};
    // The four edges running from near to far, each shared by two neighbours in the cycle. An edge
    // matters only where one side faces the light and the other does not.
    for (int32_t k = 0; k < 4 && count < kMaxShadowCasterCullingPlanes; ++k)
    {
        const int32_t i = kSidePlaneCycle[k];
        const int32_t j = kSidePlaneCycle[(k + 1) % 4];
        if ((skip != nullptr && skip[i]) || facing[i] == facing[j] || !usable[i] || !usable[j])
            continue;
        Plane plane;
        if (ComputeSilhouettePlane(input, i, j, 5, plane))
            out[count++] = plane;
    }
    // The four edges around the near plane, then those around the far one. The next side plane in
    // the cycle gives the axis along the edge: for near and left it is bottom, so the ends are
    // (-1, 1, -1) and (-1, -1, -1).
    for (const int32_t k : {4, 5})
    {
        if (skip != nullptr && skip[k])
            continue;
        for (int32_t c = 0; c < 4 && count < kMaxShadowCasterCullingPlanes; ++c)
        {
            const int32_t l = kSidePlaneCycle[c];
            if (facing[l] == facing[k] || !usable[l] || !usable[k])
                continue;
            Plane plane;
            if (ComputeSilhouettePlane(input, k, l, kSidePlaneCycle[(c + 1) % 4], plane))
                out[count++] = plane;
        }
    }
    return count;
}

bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.useStableFit)
        return IntersectAABBPlaneBounds(bounds, &data.shadowPlanes[5], 1);
    const Vector3f centre(data.shadowCullSphere.x, data.shadowCullSphere.y, data.shadowCullSphere.z);
    // A cheap way to accept most near bounds; only a centre outside the sphere needs the box test.
    if (SqrMagnitude(bounds.GetCenter() - centre) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(bounds, Sphere(centre, data.shadowCullSphere.w));
}

// Overwrites just the matrix, position, planes and light direction, so the parameters must already
// hold the camera's copy for the rest, such as the node lists.
void SetupLightCullingParameters(const ActiveLight& light, const ShadowCullData& data,
                                 SceneCullingParameters& parameters)
{
    const SharedLightData& lightData = *light.light;
    const bool directional = lightData.type == kLightDirectional;
    const Vector3f vector = directional ? lightData.GetDirection() : lightData.GetPosition();
    Plane planes[kMaxShadowCasterCullingPlanes];
    const bool orthographic = data.camera != nullptr && data.camera->GetOrthographic();
    const int32_t count = ComputeShadowCasterCullingPlanes(orthographic, data.shadowPlanes, data.invViewProjMatrix,
                                                           data.eyePosition, directional, vector, planes, nullptr,
                                                           1.0f, data.distanceRatio);
    // The camera's own matrix, even where the planes come from the symmetric replacement.
    parameters.worldToClipMatrix = data.cameraCullMatrix;
    parameters.cameraPosition = data.eyePosition;
    parameters.SetCullingPlanes(planes, count);
    // Points against the vector the planes were made with. Other light types leave the copied
    // value as it is.
    if (directional)
        parameters.lightDirection = -lightData.GetDirection();
}

// Runs on job threads and only reads. The renderer's flags and the layer mask come before the
// distance, which needs arithmetic on the bounds.
bool AcceptShadowCaster(const ShadowCasterTest& test, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || renderer->GetCastShadows() == 0)
        return false;
    // Lightmapped: any index below 0xFFFE (as the light lists read it).
    if (test.excludeLightmapped && renderer->GetLightmapIndex() < 0xFFFE)
        return false;
    // Masking to five bits keeps the shift below within the 32-bit mask.
    const uint32_t layer = uint32_t(node.layer) & 31u;
    if ((test.cullingMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *test.cullData;
    const float distance = data.layerShadowDistances[layer];
    if (distance == 0.0f)
        return true;
    // Measured to the bounds' centre, so the size of a caster does not count here, unlike in the
    // plane test below.
    if (data.sphericalLayerCulling)
        return SqrMagnitude(data.eyePosition - bounds.GetCenter()) <= distance * distance;
    // The shadow far plane moved to the layer's distance: with a base of 10 and a layer distance
    // of 30, bounds wholly beyond depth 40 are refused.
    const Plane layerFar(data.shadowPlanes[5].normal, distance + data.farPlaneBase);
    return IntersectAABBPlaneBounds(bounds, &layerFar, 1);
}

void ScheduleShadowCasterCulling(int32_t count, const SceneCullingParameters& parameters, CullingOutput& output)
{
    ActiveLights* active = output.activeLights;
    const ShadowCullData* cullData = static_cast<const ShadowCullData*>(output.shadowCullingData);
    if (count <= 0 || active == nullptr || cullData == nullptr || output.renderingPath == kRenderPathVertexLit)
        return;
    // Stops at the shorter of count and the array, so a count larger than the recorded lights is
    // harmless.
    for (int32_t i = 0; i < count && i < int32_t(active->shadowedLights.size()); ++i)
    {
        ShadowedLight& shadowed = active->shadowedLights[size_t(i)];
        ScheduleShadowedLightCulling(shadowed, active->lights[size_t(shadowed.activeLightIndex)], *cullData,
                                     parameters, output, false);
    }
}

void ScheduleExtraShadowCasterCulling(int32_t first, int32_t end, const SceneCullingParameters& parameters,
                                      CullingOutput& output)
{
    ActiveLights* active = output.activeLights;
    const ShadowCullData* cullData = static_cast<const ShadowCullData*>(output.shadowCullingData);
    if (first >= end || active == nullptr || cullData == nullptr || output.renderingPath == kRenderPathVertexLit)
        return;
    // The range must not include lights whose jobs are still running, because scheduling a light
    // again resets the lists those jobs write to.
    for (int32_t i = first; i < end && i < int32_t(active->shadowedLights.size()); ++i)
    {
        ShadowedLight& shadowed = active->shadowedLights[size_t(i)];
        ScheduleShadowedLightCulling(shadowed, active->lights[size_t(shadowed.activeLightIndex)], *cullData,
                                     parameters, output, true);
    }
}

bool ShadowsEnabledForCulling(const ShadowCullData& data, int32_t renderingPath)
{
    const QualitySetting* quality = CurrentShadowQuality();
    // The comparison is strict: a shadow distance equal to the near clip leaves no depth in which
    // a shadow could be seen.
    return quality != nullptr && quality->shadows != 0 && data.shadowDistance > data.cameraNear &&
           renderingPath != kRenderPathVertexLit;
}
