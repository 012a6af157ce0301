/*
 * Turns the lights in the LightManager into the ActiveLights list of one camera. Irrelevant lights
 * are dropped first, directional lights are taken without a frustum test, and local lights are
 * tested as spheres against the culling planes in jobs. The results become records in a fixed
 * group order: directional, visible spot, visible point, off-screen spot, off-screen point. Lights
 * that are lit and cast shadows also get a ShadowedLight, for which shadow caster culling is
 * scheduled. The output owns all of this, including a reference on each listed light's block,
 * until ReleaseLightCullingResults.
 */
#include "Runtime/Lighting/LightCulling.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCullData.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Used both for the unbounded box of directional lights and as the start value of minimum and
// maximum searches.
const float kLightCullingInfinity = std::numeric_limits<float>::infinity();

// The jobs' shared record: every range writes only its own slice of the
// scratch arrays, the combine step compacts them in range order.
struct LocalLightCullingJobData
{
    // The input arrays, the cull data, the rectangles and the output are borrowed. The caller must
    // keep them alive until the fence is synced.
    SharedLightData* const* lights;
    const Vector4f* spheres;
    const ShadowCullData* cullData;
    LightScreenRect* rects;
    LocalLightCullingOutput* output;
    // Copied into the record, so the jobs do not depend on the lifetime of the culling parameters.
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount;
    JobRange ranges[16];
    int32_t rangeCount;
    int32_t visibleCounts[16];
    int32_t offscreenCounts[16];
    // Scratch: one slot per light, each range in its own slice.
    int32_t* visible;
    // This and the fades point into the block that starts at visible, so only visible is freed.
    int32_t* offscreen;
    float* offscreenFades;
};

// How far the point lies behind the culling planes: the smallest (most
// negative) of its signed distances, negated; 0 in front of all. A sphere
// of radius r then meets the frustum's planes when this is below r.
float DistanceBehindCullingPlanes(const Vector3f& point, const Plane* planes, int32_t count)
{
    // Starting at 0 keeps the result from going negative. Distances of 3, -2 and -5 give 5.
    float smallest = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        smallest = std::fmin(smallest, planes[i].GetDistanceToPoint(point));
    return -smallest;
}

// Sorts the lights of one range into visible, just off-screen and dropped. Lights are stored by
// index, in rising order. Jobs share no counter, so they need no locking.
void CullLocalLightsJob(void* userData, uint32_t index)
{
    LocalLightCullingJobData& data = *static_cast<LocalLightCullingJobData*>(userData);
    const JobRange& range = data.ranges[index];
    const int32_t start = int32_t(range.start);
    const int32_t end = start + int32_t(range.count);
    int32_t visibleCount = 0;
    int32_t offscreenCount = 0;
    for (int32_t i = start; i < end; ++i)
    {
        LightScreenRect& rect = data.rects[i];
        // The rectangles arrive uninitialized, so the flag is cleared for each light before any
        // test.
        rect.valid = 0;
        const Vector4f& sphere = data.spheres[i];
        const Vector3f centre(sphere.x, sphere.y, sphere.z);
        const float d = DistanceBehindCullingPlanes(centre, data.planes, data.planeCount);
        const float r = sphere.w;
        // A sphere of radius 4 whose centre lies 3 behind a plane still reaches inside. The test
        // treats planes singly, so a sphere near a corner may pass without touching the frustum.
        if (d < r)
        {
            // The slice begins at the range's own start and takes at most one entry per light, so
            // it cannot run into the next range.
            data.visible[start + visibleCount++] = i;
            const SharedLightData& light = *data.lights[i];
            // The flag stays 0 if the near plane clips the whole volume away.
            // AddVisibleLocalLights then treats the light as off-screen.
            if ((light.type == kLightSpot || light.type == kLightPoint) &&
                CalculateLightScreenRect(*data.cullData, light, light.localToWorld, rect.rect))
                rect.valid = 1;
        }
        else if (d < 2.0f * r)
        {
            data.offscreen[start + offscreenCount] = i;
            // Fades from 1 where the sphere just touches to 0 one radius further out: r = 4 and d
            // = 5 give 0.75, and d = 8 is already dropped. A radius of 0 reaches neither branch,
            // since d is never below 0, so the division is by a positive number.
            data.offscreenFades[start + offscreenCount] = 1.0f - (d - r) / r;
            ++offscreenCount;
        }
    }
    data.visibleCounts[index] = visibleCount;
    data.offscreenCounts[index] = offscreenCount;
}

// Closes the gaps between the slices. Going through the ranges in order makes the result
// independent of which job finished first. It also frees the job data, which must not be touched
// afterwards.
void CullLocalLightsCombineJob(void* userData)
{
    LocalLightCullingJobData* data = static_cast<LocalLightCullingJobData*>(userData);
    LocalLightCullingOutput& output = *data->output;
    int32_t visible = 0;
    int32_t offscreen = 0;
    for (int32_t r = 0; r < data->rangeCount; ++r)
    {
        const int32_t start = int32_t(data->ranges[r].start);
        for (int32_t k = 0; k < data->visibleCounts[r]; ++k)
            output.visible[visible++] = data->visible[start + k];
    }
    for (int32_t r = 0; r < data->rangeCount; ++r)
    {
        const int32_t start = int32_t(data->ranges[r].start);
        for (int32_t k = 0; k < data->offscreenCounts[r]; ++k)
        {
            output.offscreen[offscreen] = data->offscreen[start + k];
            output.offscreenFades[offscreen] = data->offscreenFades[start + k];
            ++offscreen;
        }
    }
    output.visibleCount = visible;
    output.offscreenCount = offscreen;
    // One allocation holds all three scratch arrays, so this frees them together.
    TAVIX_FREE(kMemTempJobAlloc, data->visible);
    // The record was built with placement new, so its destructor has to be called by hand before
    // the memory goes back.
    data->~LocalLightCullingJobData();
    TAVIX_FREE(kMemTempJobAlloc, data);
}

// Area lights count as baked whatever their flags say. For other types the mode matters only once
// the light is actually lightmapped; until then it is realtime.
int32_t LightmappingStateOf(const SharedLightData& light)
{
    if (light.type == kLightArea)
        return kLightmappingStateBaked;
    if (light.actuallyLightmapped != 0)
        return light.lightmapping == kLightmappingMixed ? kLightmappingStateMixed : kLightmappingStateBaked;
    return kLightmappingStateRealtime;
}

// The apex and the four far corners of a spot light's cone pyramid.
void GetSpotPyramid(const SharedLightData& light, const Matrix4x4f& m, Vector3f out[5])
{
    const Vector3f apex = m.GetPosition();
    const Vector3f forward = m.GetAxisZ();
    const Vector3f right = m.GetAxisX();
    const Vector3f up = m.GetAxisY();
    // Dividing by the cotangent multiplies by the tangent: a range of 10 and a cotangent of 2 put
    // the far square's sides 5 from its centre.
    const float half = light.range / light.spotCotangent;
    const Vector3f farCentre = apex + forward * light.range;
    out[0] = apex;
    out[1] = farCentre + right * half + up * half;
    out[2] = farCentre - right * half + up * half;
    out[3] = farCentre - right * half - up * half;
    out[4] = farCentre + right * half - up * half;
}

// The light volume as polygons: vertex counts and the vertices one polygon
// after another; the number of polygons.
int32_t BuildLightVolume(const SharedLightData& light, const Matrix4x4f& m, uint8_t* counts, Vector3f* vertices)
{
    if (light.type == kLightPoint)
    {
        const Vector3f p = m.GetPosition();
        const float r = light.range;
        // The bits of the index choose the signs of x, y and z, so corner 5 (binary 101) is (+r,
        // -r, +r) from the centre. The face table below depends on this numbering.
        Vector3f c[8];
        for (int32_t i = 0; i < 8; ++i)
            c[i] = p + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        static const uint8_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int32_t f = 0; f < 6; ++f)
        {
            counts[f] = 4;
            for (int32_t k = 0; k < 4; ++k)
                vertices[f * 4 + k] = c[kFaces[f][k]];
        }
        // Six quads make 24 vertices, the largest volume built here and the size of the caller's
        // buffers.
        return 6;
    }
    if (light.type == kLightSpot)
    {
        Vector3f p[5];
        GetSpotPyramid(light, m, p);
        counts[0] = 4;
        vertices[0] = p[1];
        vertices[1] = p[2];
        vertices[2] = p[3];
        vertices[3] = p[4];
        // Each side joins the apex to two neighbouring far corners. The modulo closes the ring:
        // side 3 uses corners 4 and 1.
        for (int32_t k = 0; k < 4; ++k)
        {
            counts[1 + k] = 3;
            vertices[4 + 3 * k] = p[0];
            vertices[4 + 3 * k + 1] = p[1 + k];
            vertices[4 + 3 * k + 2] = p[1 + (k + 1) % 4];
        }
        return 5;
    }
    // Other types have no volume. The caller then finds an empty rectangle.
    return 0;
}

// The extra reference makes a later change to the Light copy its block first, so the record keeps
// the values it was culled with. ReleaseActiveLights gives it back. Call this after resetting the
// record, as the reset would overwrite the pointer.
void TakeLightReference(SharedLightData& light, ActiveLight& record)
{
    light.AddRef();
    record.light = &light;
}
}

// Keeps out lights with almost no volume. A NaN range or angle fails these comparisons and is
// rejected too.
bool IsLightValid(const SharedLightData& light)
{
    if (light.type == kLightPoint)
        return light.range >= 1e-8f;
    if (light.type == kLightSpot)
        return light.range >= 0.001f && light.spotAngle >= 0.001f;
    return true;
}

bool IsLightRelevant(const SharedLightData& light, uint32_t cullingMask)
{
    if (light.type == kLightArea)
        return false;
    // A lightmapped light is already in the lightmaps; only the mixed mode still needs it at run
    // time.
    if (light.actuallyLightmapped != 0 && light.lightmapping != kLightmappingMixed)
        return false;
    if ((light.cullingMask & cullingMask) == 0)
        return false;
    // Written as a negated comparison so that a NaN intensity is rejected as well.
    if (!(light.intensity >= 0.001f))
        return false;
    return IsLightValid(light);
}

uint64_t ActiveLights::GetGroupStart(int32_t group) const
{
    // Must match the order in which AddDirectionalLights and AddVisibleLocalLights append their
    // records.
    const uint64_t counts[5] = {numDirLights, numSpotLights, numPointLights, numOffScreenSpotLights,
                                numOffScreenPointLights};
    uint64_t start = 0;
    // With 2 directional, 3 spot and 4 point lights, group 2 starts at index 5. Group 5 gives the
    // total number of lights.
    for (int32_t g = 0; g < group && g < 5; ++g)
        start += counts[g];
    return start;
}

// Gives back the references taken by TakeLightReference. Clearing the pointers and the list makes
// a second call do nothing.
void ReleaseActiveLights(ActiveLights& lights)
{
    for (ActiveLight& record : lights.lights)
    {
        if (record.light != nullptr)
            record.light->Release();
        record.light = nullptr;
    }
    lights.lights.clear();
}

// Fills local, spheres and shadowValues in step, so one index names the same light in all three.
// No references are taken here: the pointers depend on the lights staying unchanged until records
// are made for them.
void SplitLightsByType(dynamic_array<SharedLightData*>& directional, dynamic_array<SharedLightData*>& local,
                       dynamic_array<Vector4f>& spheres, dynamic_array<uint8_t>& shadowValues, uint32_t cullingMask)
{
    LightManager& manager = GetLightManager();
    for (LightListNode* node = manager.begin(); node != manager.end(); node = node->next)
    {
        // The cast is needed because the records later change the block's reference count; its
        // parameters are not written here.
        SharedLightData& light = const_cast<SharedLightData&>(node->light->GetLightData());
        if (!IsLightRelevant(light, cullingMask))
            continue;
        if (light.type == kLightDirectional)
        {
            directional.push_back(&light);
            continue;
        }
        if (light.type != kLightSpot && light.type != kLightPoint)
        {
            ErrorStringObject("Unsupported light type", light.ownerInstanceID);
            continue;
        }
        local.push_back(&light);
        const Vector3f position = light.GetPosition();
        // The sphere is centred on the spot's apex, so it has to reach past the range to the far
        // rim: a range of 10 with an inverse cosine of 1.25 gives 12.5.
        const float radius = light.type == kLightSpot ? light.range * light.spotInverseCosine : light.range;
        spheres.push_back(Vector4f(position, radius));
        shadowValues.push_back(light.shadows.m_Type != 0 ? 1 : 0);
    }
}

void SetupDirectionalActiveLight(SharedLightData& light, ActiveLight& record)
{
    record = ActiveLight();
    TakeLightReference(light, record);
    // Set even for a light without shadows. AddShadowedLights checks the shadow type itself.
    record.castsShadowsInView = 1;
    record.isLitInView = 1;
    record.lightmappingState = LightmappingStateOf(light);
    record.cullingMask = light.cullingMask;
    // A directional light reaches everywhere, so its bounds are infinite and its rectangle is the
    // full screen.
    record.bounds = AABB(Vector3f(0, 0, 0),
                         Vector3f(kLightCullingInfinity, kLightCullingInfinity, kLightCullingInfinity));
    record.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    record.hasCookie = light.hasCookie;
    record.renderMode = light.renderMode;
    record.type = light.type;
    record.lightIndex = 0;
    record.cullingSphere = Vector4f(0, 0, 0, 0);
    record.luminance = light.GetLuminance();
    record.isOffscreen = 0;
    record.fade = 1.0f;
}

// Puts the brightest light first, so record 0 is the main light whenever hasMainLight is set: with
// light 2 of 4 the brightest, the order is 2, 0, 1, 3.
void AddDirectionalLights(SharedLightData* const* lights, int32_t count, ActiveLights& active)
{
    active.hasDirectionalShadowCaster = false;
    const int32_t main = FindBrightestDirectionalLight(lights, count);
    active.hasMainLight = main >= 0;
    if (main >= 0)
        SetupDirectionalActiveLight(*lights[main], active.lights.push_back_uninitialized());
    // Goes over the main light as well, since its shadow type still has to be checked.
    for (int32_t i = 0; i < count; ++i)
    {
        if (i != main)
            SetupDirectionalActiveLight(*lights[i], active.lights.push_back_uninitialized());
        if (lights[i]->shadows.m_Type != 0)
            active.hasDirectionalShadowCaster = true;
    }
    // Takes the size of the whole list, so the list must be empty when this function is called.
    active.numDirLights = active.lights.size();
}

// Returns before the culling is done. The output and the rectangles may be read only after the
// fence is synced. With no lights the fence stays clear and the output is empty.
void ScheduleLocalLightCulling(JobFence& fence, const SceneCullingParameters& parameters,
                               SharedLightData* const* lights, const Vector4f* spheres, int32_t count,
                               const ShadowCullData& cullData, LightScreenRect* rects,
                               LocalLightCullingOutput& output)
{
    fence.Clear();
    output.visibleCount = 0;
    output.offscreenCount = 0;
    if (count <= 0)
        return;
    LocalLightCullingJobData* data = new (TAVIX_MALLOC(kMemTempJobAlloc, sizeof(LocalLightCullingJobData)))
        LocalLightCullingJobData();
    data->lights = lights;
    data->spheres = spheres;
    data->cullData = &cullData;
    data->rects = rects;
    data->output = &output;
    data->planeCount = parameters.cullingPlaneCount;
    for (int32_t i = 0; i < parameters.cullingPlaneCount; ++i)
        data->planes[i] = parameters.cullingPlanes[i];
    data->rangeCount = SplitJobRanges(data->ranges, uint32_t(count), kMinLightsPerCullingJob);
    // Twelve bytes per light: for 100 lights, visible starts at byte 0, offscreen at 400 and the
    // fades at 800.
    uint8_t* scratch = static_cast<uint8_t*>(
        TAVIX_MALLOC(kMemTempJobAlloc, size_t(count) * (2 * sizeof(int32_t) + sizeof(float))));
    data->visible = reinterpret_cast<int32_t*>(scratch);
    data->offscreen = data->visible + count;
    data->offscreenFades = reinterpret_cast<float*>(data->offscreen + count);
    // The combine step runs after all ranges and frees the record, so data must not be used from
    // here on.
    ScheduleJobForEach(fence, &CullLocalLightsJob, data, uint32_t(data->rangeCount), &CullLocalLightsCombineJob);
}

bool CalculateLightScreenRect(const ShadowCullData& cullData, const SharedLightData& light,
                              const Matrix4x4f& lightMatrix, Rectf& rect)
{
    // Sized for a point light, the largest volume: 6 faces with 4 vertices each. A spot light
    // needs 5 faces and 16 vertices.
    uint8_t counts[6];
    Vector3f vertices[24];
    const int32_t polygons = BuildLightVolume(light, lightMatrix, counts, vertices);

    // Keep what lies just in front of the near plane.
    const Vector3f& viewDir = cullData.viewDir;
    // The near plane's position along the view direction. The clip plane is moved slightly beyond
    // it, by an amount that grows with the range and with that position: a range of 10 and b = 0.3
    // move it by about 0.001. The absolute value keeps the shift forward when b is negative.
    const float b = Dot(viewDir, cullData.eyePosition + viewDir * cullData.projectionNear);
    const Plane nearPlane(viewDir, -(b + 0.0001f * (light.range + std::fabs(b))));

    // Starts inside out, so if nothing survives the clipping the maximum stays below the minimum
    // and the function returns false.
    float minX = kLightCullingInfinity, minY = kLightCullingInfinity;
    float maxX = -kLightCullingInfinity, maxY = -kLightCullingInfinity;
    const Vector3f* polygon = vertices;
    for (int32_t p = 0; p < polygons; ++p)
    {
        Vector3f clipped[kMaxClipPolygonVertices];
        Vector3f added[kMaxClipPolygonVertices];
        uint8_t clippedCount = 0, addedCount = 0;
        // Clipping has to come before the projection, because the perspective divide gives useless
        // positions for points at or behind the eye.
        ClipPolygonAgainstPlane(counts[p], polygon, nearPlane, clippedCount, clipped, added, addedCount);
        for (int32_t k = 0; k < clippedCount; ++k)
        {
            Vector3f projected;
            cullData.cameraCullMatrix.PerspectiveMultiplyPoint3(clipped[k], projected);
            minX = std::fmin(minX, projected.x);
            minY = std::fmin(minY, projected.y);
            maxX = std::fmax(maxX, projected.x);
            maxY = std::fmax(maxY, projected.y);
        }
        // Steps by the source polygon's count, not the clipped one, as the source vertices lie one
        // after another.
        polygon += counts[p];
    }
    // Maps -1..1 to 0..1: a span from -0.5 to 0.5 gives position 0.25 and size 0.5. The rectangle
    // is not cut to the screen and may reach past its edges.
    rect = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    // One non-zero side is enough here. AddVisibleLocalLights later drops rectangles that are too
    // thin.
    return maxX > minX || maxY > minY;
}

// Fills one record and decides whether the light is lit and casts shadows in this view. The tests
// can switch off a light passed in as lit, but never switch one on.
void SetupLocalActiveLight(const ShadowCullData& cullData, SharedLightData& light, const Vector4f& sphere, bool lit,
                           int32_t lightIndex, const Rectf& rect, float fade, ActiveLight& record)
{
    record = ActiveLight();
    TakeLightReference(light, record);
    record.isLitInView = lit ? 1 : 0;
    record.screenRect = rect;
    record.fade = fade;
    record.lightIndex = lightIndex;
    record.cullingSphere = sphere;
    record.luminance = light.GetLuminance();
    record.lightmappingState = LightmappingStateOf(light);
    record.cullingMask = light.cullingMask;
    record.hasCookie = light.hasCookie;
    record.renderMode = light.renderMode;
    record.type = light.type;
    record.isOffscreen = lit ? 0 : 1;

    const Vector3f position(sphere.x, sphere.y, sphere.z);
    // With this offset, s is the depth of the light's position along the view direction, measured
    // from the eye and negative behind it.
    const float planeDistance = -Dot(cullData.viewDir, cullData.eyePosition);
    const float s = Dot(cullData.viewDir, position) + planeDistance;
    const float r = sphere.w;
    const float nearClip = cullData.cameraNear;
    const float farClip = cullData.cameraFar;
    float nearest;
    if (light.type == kLightPoint)
    {
        nearest = s - r;
        record.bounds = AABB(position, Vector3f(r, r, r));
        // The plane tests widen the radius and the clip distance so that close cases count as
        // crossing: with r = 10 and s = 15 the near side lies at 2.3, which does not cross a near
        // plane at 0.3.
        record.crossesNearPlane = s - 1.27f * r <= nearClip * 1.001f ? 1 : 0;
        record.crossesFarPlane = s + 1.27f * r >= farClip * 0.999f ? 1 : 0;
    }
    else
    {
        Vector3f p[5];
        GetSpotPyramid(light, light.localToWorld, p);
        // A spot fills only part of its sphere, so its depth range and box come from the five
        // points of its pyramid.
        float m = kLightCullingInfinity, M = -kLightCullingInfinity;
        MinMaxAABB box;
        box.m_Min = p[0];
        box.m_Max = p[0];
        for (const Vector3f& point : p)
        {
            const float depth = Dot(cullData.viewDir, point) + planeDistance;
            m = std::fmin(m, depth);
            M = std::fmax(M, depth);
            box.Encapsulate(point);
        }
        record.crossesNearPlane = m <= nearClip * 1.001f ? 1 : 0;
        record.crossesFarPlane = M >= farClip * 0.999f ? 1 : 0;
        // The pyramid and the sphere each give a lower limit for the depth. The larger one is the
        // tighter.
        nearest = std::fmax(m, s - r);
        if (nearest > farClip)
        {
            // The light starts beyond the far plane. The record stays in the list, only marked
            // unlit.
            record.isLitInView = 0;
            record.screenRect = Rectf(0, 0, 0, 0);
        }
        record.bounds = AABB(box);
    }

    // Shadows only within the shadow distance (and, with stable fit, the
    // shadow sphere).
    const bool shadowsPossible = cullData.shadowDistance > cullData.cameraNear;
    // A light starting at depth 30 casts shadows with a shadow distance of 50 but not with 20. If
    // the shadow distance does not reach past the near plane, no local light casts any.
    record.castsShadowsInView = nearest < cullData.shadowDistance && shadowsPossible ? 1 : 0;
    if (record.castsShadowsInView != 0 && cullData.useStableFit)
    {
        const Vector4f& shadowSphere = cullData.shadowCullSphere;
        const Vector3f delta = position - Vector3f(shadowSphere.x, shadowSphere.y, shadowSphere.z);
        // Compares squared distances and so needs no square root: with radii 5 and 20, centres 26
        // apart give 676 against 625, and the light loses its shadows. The bounds test runs only
        // if the spheres touch.
        if (Dot(delta, delta) > (r + shadowSphere.w) * (r + shadowSphere.w) ||
            !IsInShadowRange(cullData, record.bounds))
            record.castsShadowsInView = 0;
    }
    // A mixed light lights dynamic objects only where it casts shadows.
    if (record.lightmappingState == kLightmappingStateMixed && record.castsShadowsInView == 0)
    {
        // The record keeps its place, so the group counts stay right, and AddShadowedLights passes
        // over it.
        record.isLitInView = 0;
        record.screenRect = Rectf(0, 0, 0, 0);
    }
}

// Appends four groups in the order GetGroupStart expects. The visible passes must come first,
// because they can add entries to the off-screen list that the later passes read. Each pass goes
// over the whole list and picks out one type.
void AddVisibleLocalLights(const ShadowCullData& cullData, SharedLightData* const* lights, const Vector4f* spheres,
                           LocalLightCullingOutput& culled, const LightScreenRect* rects, ActiveLights& active)
{
    // Visible pass, spot then point lights.
    uint64_t* visibleCounts[2] = {&active.numSpotLights, &active.numPointLights};
    const int32_t types[2] = {kLightSpot, kLightPoint};
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        uint64_t count = 0;
        for (int32_t v = 0; v < culled.visibleCount; ++v)
        {
            const int32_t i = culled.visible[v];
            if (lights[i]->type != types[pass])
                continue;
            const LightScreenRect& rect = rects[i];
            if (rect.valid != 0)
            {
                // A valid but extremely thin rectangle covers nothing useful. Such a light is
                // dropped altogether and does not become an off-screen one.
                if (rect.rect.width > 1e-5f && rect.rect.height > 1e-5f)
                {
                    SetupLocalActiveLight(cullData, *lights[i], spheres[i], true, i, rect.rect, 1.0f,
                                          active.lights.push_back_uninitialized());
                    ++count;
                }
                continue;
            }
            // Clipped away by the near plane: kept as an off-screen light.
            culled.offscreen[culled.offscreenCount] = i;
            // Such a light still touches the frustum, so it gets the full fade. The arrays have
            // room: they hold one slot per light, and the jobs put a light in only one of the two
            // lists.
            culled.offscreenFades[culled.offscreenCount] = 1.0f;
            ++culled.offscreenCount;
        }
        *visibleCounts[pass] = count;
    }
    uint64_t* offscreenCounts[2] = {&active.numOffScreenSpotLights, &active.numOffScreenPointLights};
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        uint64_t count = 0;
        for (int32_t o = 0; o < culled.offscreenCount; ++o)
        {
            const int32_t i = culled.offscreen[o];
            if (lights[i]->type != types[pass])
                continue;
            SetupLocalActiveLight(cullData, *lights[i], spheres[i], false, i, Rectf(0, 0, 0, 0),
                                  culled.offscreenFades[o], active.lights.push_back_uninitialized());
            ++count;
        }
        *offscreenCounts[pass] = count;
    }
}

namespace
{
// The shadowed-light records of the lights of [first, end) that are lit and
// cast shadows in view; the index of the first record made.
int32_t AddShadowedLights(ActiveLights& active, size_t first, size_t end)
{
    const int32_t start = int32_t(active.shadowedLights.size());
    for (size_t i = first; i < end; ++i)
    {
        ActiveLight& record = active.lights[i];
        // The shadow type is tested last because castsShadowsInView speaks only of the view, not
        // of the light's own setting.
        if (record.isLitInView == 0 || record.castsShadowsInView == 0 || record.light->shadows.m_Type == 0)
            continue;
        ShadowedLight& shadowed = active.shadowedLights.push_back_uninitialized();
        new (&shadowed) ShadowedLight();
        shadowed.activeLightIndex = int32_t(i);
        // The record keeps a plain pointer into shadowedLights, so that array must never grow past
        // its reserved size. CullLightsForCamera reserves one entry per light for this reason.
        record.shadowedLight = &shadowed;
    }
    return start;
}
}

// Runs the whole light cull for one camera. It waits for the local light jobs itself, but may
// return with shadow caster culling still under way; those fences are kept in the ShadowedLight
// records.
void CullLightsForCamera(CullingOutput& output, Camera& camera)
{
    // Earlier results go first, so an early return leaves the output without an active light list
    // instead of a stale one.
    ReleaseLightCullingResults(output);
    LightManager* manager = GetLightManagerPtr();
    // 1.
    if (manager == nullptr || manager->IsEmpty())
        return;
    // 2-3.
    const int32_t lightCount = manager->GetLightCount();
    dynamic_array<SharedLightData*> directional(kMemTempAlloc);
    dynamic_array<SharedLightData*> local(kMemTempAlloc);
    dynamic_array<Vector4f> spheres(kMemTempAlloc);
    dynamic_array<uint8_t> shadowValues(kMemTempAlloc);
    directional.reserve(size_t(lightCount));
    local.reserve(size_t(lightCount));
    spheres.reserve(size_t(lightCount));
    shadowValues.reserve(size_t(lightCount));
    SplitLightsByType(directional, local, spheres, shadowValues, camera.GetCullingMask());

    // 4.
    ActiveLights* active = new (TAVIX_MALLOC(kMemTempJobAlloc, sizeof(ActiveLights))) ActiveLights(kMemTempJobAlloc);
    // Enough for every light in either group. The second reservation also keeps earlier shadow
    // records in place while jobs may be using them.
    active->lights.reserve(directional.size() + local.size());
    active->shadowedLights.reserve(directional.size() + local.size());
    // From here the output owns the list, and ReleaseLightCullingResults frees it.
    output.activeLights = active;
    AddDirectionalLights(directional.data(), int32_t(directional.size()), *active);

    // 5. The camera's cull data (a record of this call's own when the cull
    // made none); the shadowed directional lights.
    ShadowCullData ownCullData;
    const ShadowCullData* shared = static_cast<const ShadowCullData*>(output.shadowCullingData);
    // The substitute lives on this function's stack. It serves only the local light jobs, which
    // are synced before it goes out of scope, and shadows stay off while it is in use.
    if (shared == nullptr)
        SetupShadowCullData(camera, camera.GetPosition(), output.replacementShader, output.replacementTagID,
                            output.sceneCullingParameters, ownCullData);
    const ShadowCullData& cullData = shared != nullptr ? *shared : ownCullData;
    const bool shadows = shared != nullptr && ShadowsEnabledForCulling(cullData, output.renderingPath);
    // The list holds only directional lights at this point, so the whole of it is passed.
    if (shadows)
        AddShadowedLights(*active, 0, active->lights.size());
    const int32_t directionalShadows = int32_t(active->shadowedLights.size());
    const int32_t localCount = int32_t(local.size());
    dynamic_array<LightScreenRect> rects(kMemTempAlloc);
    dynamic_array<int32_t> visible(kMemTempAlloc);
    dynamic_array<int32_t> offscreen(kMemTempAlloc);
    dynamic_array<float> fades(kMemTempAlloc);
    // Left uninitialized because the jobs set the valid flag of every rectangle, and the counts
    // tell which index entries were written.
    rects.resize_uninitialized(size_t(localCount));
    visible.resize_uninitialized(size_t(localCount));
    offscreen.resize_uninitialized(size_t(localCount));
    fades.resize_uninitialized(size_t(localCount));
    LocalLightCullingOutput culled;
    culled.visible = visible.data();
    culled.offscreen = offscreen.data();
    culled.offscreenFades = fades.data();
    JobFence fence;
    ScheduleLocalLightCulling(fence, output.sceneCullingParameters, local.data(), spheres.data(), localCount, cullData,
                              rects.data(), culled);
    // Scheduled before the wait below, so directional caster culling can overlap the local light
    // jobs.
    ScheduleShadowCasterCulling(directionalShadows, output.sceneCullingParameters, output);
    // The next step reads the rectangles and the culled lists. The jobs also write to arrays local
    // to this function, so it must not be left before this.
    SyncJobFence(fence);

    // 6.
    const size_t localStart = active->lights.size();
    AddVisibleLocalLights(cullData, local.data(), spheres.data(), culled, rects.data(), *active);
    // 7.
    if (shadows)
    {
        // Only the records added since localStart are looked at, so directional lights do not get
        // a second shadow record. The extra culling then covers just the new entries.
        const int32_t first = AddShadowedLights(*active, localStart, active->lights.size());
        ScheduleExtraShadowCasterCulling(first, int32_t(active->shadowedLights.size()),
                                         output.sceneCullingParameters, output);
    }
}

// Frees what CullLightsForCamera made. It can be called on an empty output or twice in a row,
// because the pointer is cleared before the list is taken apart.
void ReleaseLightCullingResults(CullingOutput& output)
{
    // The lists cleared next belong to the work behind this fence, so it has to finish first.
    SyncJobFence(output.forwardLightListsFence);
    output.forwardLightEntries.clear();
    output.forwardLightOffsets.clear();
    if (output.activeLights == nullptr)
        return;
    ActiveLights* active = output.activeLights;
    output.activeLights = nullptr;
    for (ShadowedLight& shadowed : active->shadowedLights)
    {
        // The caster lists may still be in use by a running job until this returns, so they are
        // freed only afterwards.
        SyncJobFence(shadowed.fence);
        for (CullingIndexList& list : shadowed.casters)
            if (list.indices != nullptr)
                TAVIX_FREE(kMemTempJobAlloc, list.indices);
    }
    active->shadowedLights.clear();
    // Drops the references on the light blocks. Where a Light has since moved to a copy, this may
    // be the last reference to the old block.
    ReleaseActiveLights(*active);
    // Placement new again: the destructor is called by hand, then the memory goes back under the
    // label it was allocated with.
    active->~ActiveLights();
    TAVIX_FREE(kMemTempJobAlloc, active);
}
