/*
 * Works out from where each part of a shadow map is seen and how world positions map into it.
 * ComputeShadowProjections copies the light's values into the header, has the caster list built,
 * then fills six cube face views, one spot view or a grid of directional cascades, each fitted by
 * ComputeDirectionalCascade. ComputeCascadeCasterMasks then marks which casters go into which
 * cascade, and the matrices are narrowed to their tiles last. Cell sizes must be known before a
 * cascade is fitted, and all cascades fitted before the masks are made.
 */
#include "Runtime/Lighting/ShadowProjections.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/PolygonClipping.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCasterDrawList.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Settings/QualitySettings.h"

namespace
{
// Point-light faces: the rows of each face's rotation.
const Vector3f kShadowCubeFaceRows[6][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Clip space to texture space: scale 0.5 and offset 0.5 in x, y and z.
Matrix4x4f ShadowTextureMatrix()
{
    // The offset sits in the w column, so the matrix also works on perspective positions before
    // the divide: -w becomes 0 and w stays w.
    Matrix4x4f m;
    m.SetIdentity();
    for (int32_t i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

// Keeps the near plane away from zero: a range of 5 gives at least 0.05, and ranges from 10 up
// give at least 0.1. A larger near plane set on the light wins.
float ShadowProjectionNear(float nearPlane, float range)
{
    return std::max(nearPlane, std::min(0.01f * range, 0.1f));
}

// True for a box no caster was added to. Fitting to such a box would carry its infinite corners
// into the matrices.
bool ShadowBoxIsEmpty(const MinMaxAABB& box)
{
    const Vector3f& lo = box.GetMin();
    const Vector3f& hi = box.GetMax();
    const float inf = std::numeric_limits<float>::infinity();
    return (lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf);
}

// Bits 0, 1 and 2 of the index choose the maximum in x, y and z: corner 0 is the minimum, corner 5
// has the maximum x and z, corner 7 is the maximum.
void MinMaxBoxCorners(const MinMaxAABB& box, Vector3f out[8])
{
    for (int32_t i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? box.m_Max.x : box.m_Min.x, (i & 2) ? box.m_Max.y : box.m_Min.y,
                          (i & 4) ? box.m_Max.z : box.m_Min.z);
}

// GetCurrent is asked only when at least one level exists. On null the caller uses projection 1
// and no near plane offset.
const QualitySetting* ShadowProjectionQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() ? &quality->GetCurrent() : nullptr;
}

// Leaves finite matrices in a cascade that cannot be fitted. The flag is what counts: the masks,
// the tile loop and the device pass skip a cascade that is not valid.
void InvalidateCascade(ShadowCascadeInfo& cascade)
{
    cascade.lightMatrix.SetIdentity();
    cascade.projMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cascade.valid = false;
}

// Step 5 of the directional light for cascade c.
void ComputeDirectionalCascade(ShadowMapJobHeader& header, int32_t c, int32_t shadowProjection,
                               float nearPlaneOffset, const Vector3f& right, const Vector3f& up,
                               const Vector3f& forward)
{
    ShadowCascadeInfo& cascade = header.cascades[c];
    const ShadowCullData& cd = header.cullData;
    // 1.
    cascade.shadowMatrix.SetIdentity();
    cascade.sphereCentre = Vector3f(0, 0, 0);
    // The negative radius means that no sphere was fitted. These resets stand before the first
    // return, so each early way out leaves valid false and the shadow matrix at identity.
    cascade.sphereRadius = -1e9f;
    cascade.valid = false;
    // 2.
    if (ShadowBoxIsEmpty(header.inViewCasterBox))
    {
        InvalidateCascade(cascade);
        return;
    }
    // The value 1 fits the cascade to a sphere, 0 to the light's hull points, and other values to
    // the corners of the slice.
    const bool stable = shadowProjection == 1;
    // 3. How far the stable sphere lets the shadow range reach.
    float m = 1.0f;
    if (stable && cd.camera != nullptr)
    {
        // The row sums of the inverse carry the clip point (1, 1, 1, 1) back to view space, which
        // is a far corner of the frustum. If its w is close to zero, m stays 1 and no division
        // takes place.
        Matrix4x4f projection, inverse;
        projection.SetPerspective(header.cameraFieldOfView, header.cameraAspect, cd.projectionNear, cd.projectionFar);
        InvertMatrix4x4Full(projection, inverse);
        const float w = inverse.Get(3, 0) + inverse.Get(3, 1) + inverse.Get(3, 2) + inverse.Get(3, 3);
        if (std::fabs(w) > 1e-7f)
        {
            Vector3f p;
            for (int32_t r = 0; r < 3; ++r)
                p[r] = (inverse.Get(r, 0) + inverse.Get(r, 1) + inverse.Get(r, 2) + inverse.Get(r, 3)) / w;
            const float k = Magnitude(p) / cd.projectionFar;
            const float b = GetShadowSphereOffset(*cd.camera, header.cameraFieldOfView);
            // Here k is the far corner's distance over its depth. In units of the shadow distance,
            // m is the depth at which the corner ray leaves a sphere centred at depth b with
            // radius 1 - b, the larger root of k*k*m*m - 2*b*m + b*b = (1 - b)*(1 - b). With k =
            // 1.25 and b = 0.5, m = 1 / 1.5625 = 0.64.
            m = (b + std::sqrt(b * b + k * k * ((1.0f - b) * (1.0f - b) - b * b))) / (k * k);
        }
    }
    // 4.
    const float near = cd.projectionNear, far = cd.projectionFar;
    // The share of the depth between the near and far planes that gets shadows. Near 0.3, far
    // 1000, distance 150 and m = 1 give 149.7 / 999.7, about 0.15.
    const float s = (cd.shadowDistance * m - near) / (far - near);
    // Written as a negated comparison so that a NaN leaves here too.
    if (!(s > 1e-5f))
        return;
    // 5.
    Vector3f corners[8], slice[8];
    CalculateFrustumCorners(cd.invViewProjMatrix, corners);
    // The cascade's fractions are scaled by s into fractions of the whole frustum. With m = 1 the
    // depths below agree with splitDistances; a smaller m pulls them nearer.
    const float a = s * header.splitFractions[c];
    const float b = s * header.splitFractions[c + 1];
    GetFrustumPortion(corners, a, b, slice);
    cascade.splitNear = near + (far - near) * a;
    cascade.splitFar = near + (far - near) * b;
    // 6.
    dynamic_array<Vector3f> clipped(kMemTempJobAlloc);
    if (shadowProjection == 0)
    {
        if (header.casterBounds != nullptr)
            CalculateLightHullPoints(slice, forward, *header.casterBounds, clipped);
        // Without points there is nothing to fit, and the extents of step 9 would stay infinite.
        if (clipped.empty())
        {
            InvalidateCascade(cascade);
            return;
        }
    }
    // 7.
    const Vector3f c0 = header.inViewCasterBox.GetCenter();
    // Half the box's diagonal. The origin taken from it is provisional, a frame for measuring in
    // steps 8 and 9; step 13 replaces it.
    const float r0 = Magnitude(header.inViewCasterBox.m_Max - header.inViewCasterBox.m_Min) * 0.5f;
    const Vector3f origin = c0 - forward * (r0 * 1.2f);
    cascade.lightMatrix.SetAxesAndOrigin(right, up, forward, origin);
    // 8.
    MinMaxAABB depthBox = header.inViewCasterBox;
    // The depth range takes in the light's casters outside the camera's view as well, because they
    // can still throw shadows into it. Width and height are fitted separately in step 9.
    if (header.casterBounds != nullptr)
        depthBox.Encapsulate(*header.casterBounds);
    Vector3f boxCorners[8];
    MinMaxBoxCorners(depthBox, boxCorners);
    float zmin = std::numeric_limits<float>::infinity(), zmax = -zmin;
    for (const Vector3f& p : boxCorners)
    {
        const float z = Dot(p - origin, forward);
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
    }
    const float mid = (zmin + zmax) * 0.5f;
    // 9.
    float xmin = std::numeric_limits<float>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
    auto grow = [&](const Vector3f& p) {
        const float x = Dot(p - origin, right), y = Dot(p - origin, up);
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    };
    if (stable)
    {
        // Width and height both become the sphere's diameter, so turning the camera does not
        // change them, as it would with extents taken from corners.
        Vector3f centre;
        float r = 0.0f;
        CalculateFrustumSliceBoundingSphere(slice, centre, r);
        const float viewZ = Dot(centre - cd.eyePosition, cd.viewDir);
        // The sphere reaches past the far side of its slice, so the split moves out to the
        // sphere's back, but not beyond the shadow distance. The caster masks use this value.
        cascade.splitFar = std::min(cd.shadowDistance, std::fabs(viewZ) + r);
        cascade.sphereCentre = centre;
        cascade.sphereRadius = r;
        const float cx = Dot(centre - origin, right), cy = Dot(centre - origin, up);
        xmin = cx - r;
        xmax = cx + r;
        ymin = cy - r;
        ymax = cy + r;
    }
    else if (shadowProjection == 0)
    {
        for (const Vector3f& p : clipped)
            grow(p);
    }
    else
    {
        for (const Vector3f& p : slice)
            grow(p);
    }
    float width = xmax - xmin, height = ymax - ymin;
    // 10.
    const float zhalf = (zmax - zmin) * 0.5f;
    // Ten texels are added across, five on each side, which keeps the fitted area away from the
    // neighbouring tile. A width of 100 in a cell of 1000 becomes 101, and the texel size below is
    // then 0.101.
    if (header.cascadeCount > 1)
    {
        width += width / float(header.cellWidth) * 10.0f;
        height += height / float(header.cellHeight) * 10.0f;
    }
    // 11.
    cascade.texelSize = Vector2f(width / float(header.cellWidth), height / float(header.cellHeight));
    // 12. Snapped to whole texels in double precision.
    const float cx = (xmin + xmax) * 0.5f, cy = (ymin + ymax) * 0.5f;
    const Vector3f world = origin + right * cx + up * cy + forward * mid;
    const double wx = double(world.x), wy = double(world.y), wz = double(world.z);
    // Measured from the world origin, because the provisional origin moves with the casters. At
    // 12.37 with a texel of 0.1 the remainder is 0.07, so the centre moves to 12.30. While the
    // texel size stays the same, the map shifts by whole texels as the camera moves, and shadow
    // edges do not crawl.
    const double alongRight = wx * right.x + wy * right.y + wz * right.z;
    const double alongUp = wx * up.x + wy * up.y + wz * up.z;
    const double offRight = std::fmod(alongRight, double(cascade.texelSize.x));
    const double offUp = std::fmod(alongUp, double(cascade.texelSize.y));
    const Vector3f snapped(float(wx - right.x * offRight - up.x * offUp), float(wy - right.y * offRight - up.y * offUp),
                           float(wz - right.z * offRight - up.z * offUp));
    // 13.
    const Vector3f newOrigin = snapped - forward * (zhalf * 1.1f);
    cascade.lightMatrix.SetAxesAndOrigin(right, up, forward, newOrigin);
    // The casters reach zhalf to either side of the centre. With zhalf = 50 the origin is 55 back,
    // the casters span 5 to 105, and the planes lie at 5 and 110. A positive offset moves the near
    // plane towards the light, a negative one is ignored.
    cascade.nearPlane = zhalf * 0.1f - std::max(0.0f, nearPlaneOffset);
    cascade.farPlane = zhalf * 2.2f;
    cascade.projMatrix.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.nearPlane,
                                cascade.farPlane);
    // 14.
    Matrix4x4f flipped = cascade.lightMatrix;
    // View space looks down its negative z axis, so forward is negated before the inversion. This
    // is done in a copy, and lightMatrix keeps the true forward.
    for (int32_t r = 0; r < 4; ++r)
        flipped.Get(r, 2) = -flipped.Get(r, 2);
    InvertMatrix4x4Full(flipped, cascade.viewMatrix);
    cascade.clipMatrix = cascade.projMatrix * cascade.viewMatrix;
    cascade.shadowMatrix = ShadowTextureMatrix() * cascade.clipMatrix;
    cascade.valid = true;
}
}

// The job's entry point. The pointer arrives untyped, so it must be the header PrepareShadowMap
// scheduled.
void ComputeShadowProjections(void* header)
{
    ComputeShadowProjections(*static_cast<ShadowMapJobHeader*>(header));
}

void ComputeShadowProjections(ShadowMapJobHeader& header)
{
    // 1.
    const SharedLightData& light = *header.light->light;
    // Copied ahead of the early return below, because the device pass takes the light's type,
    // position and bias from the header even when no caster is left.
    header.lightPosition = light.GetPosition();
    header.lightDirection = light.GetDirection();
    header.lightRange = light.range;
    header.shadowType = light.shadows.m_Type;
    header.shadowBias = light.shadows.m_Bias;
    header.shadowNormalBias = light.shadows.m_NormalBias;
    header.lightType = light.type;
    // 2.
    BuildShadowCasterDrawList(header);
    // The matrices are then left uncomputed. cascadeIndex is still 0, so a directional map is
    // cleared and no tile is drawn.
    if (header.casterEntries.empty())
        return;
    const Matrix4x4f texture = ShadowTextureMatrix();
    // 3.
    if (light.type == kLightPoint)
    {
        const float near = ShadowProjectionNear(light.shadows.m_NearPlane, light.range);
        Matrix4x4f translate;
        translate.SetTranslate(-header.lightPosition);
        for (int32_t f = 0; f < 6; ++f)
        {
            const Vector3f* rows = kShadowCubeFaceRows[f];
            Matrix4x4f axes;
            axes.SetAxesAsRows(rows[0], rows[1], rows[2]);
            // Applied from right to left: the light is moved to the origin first, then the axes
            // are turned to the face.
            header.faceViews[f] = axes * translate;
            // The view looks against its third row. Face 0 has (-1, 0, 0) there and looks along
            // +x; the faces run +x, -x, +y, -y, +z, -z.
            header.faceDirections[f] = -rows[2];
            // Six square views of 90 degrees meet at their edges and leave no gap. The far plane
            // lies 1 percent past the range, at 10.1 for a range of 10, so a caster right at the
            // range is not cut off.
            header.faceProjections[f].SetPerspective(90.0f, 1.0f, near, 1.01f * light.range);
        }
        return;
    }
    // 4.
    if (light.type != kLightDirectional)
    {
        // The light looks along its local +z while the projection looks down -z, so z is negated
        // after worldToLocal.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        header.spotView = flip * light.worldToLocal;
        const float near = ShadowProjectionNear(light.shadows.m_NearPlane, light.range);
        header.spotProjection.SetPerspectiveCotangent(light.spotCotangent, near, light.range);
        header.worldToShadow[0] = texture * header.spotProjection * header.spotView;
        return;
    }
    // 5.
    const QualitySetting* quality = ShadowProjectionQuality();
    const int32_t shadowProjection = quality != nullptr ? quality->shadowProjection : 1;
    const float nearPlaneOffset = quality != nullptr ? quality->shadowNearPlaneOffset : 0.0f;
    const int32_t count = std::clamp(header.cascadeCount, 1, int32_t(kMaxShadowCascades));
    // Four cascades make a 2 by 2 grid and two make 2 by 1. A 2048 by 1024 map with two cascades
    // has cells of 1024 by 1024.
    header.gridColumns = count == 4 || count == 2 ? 2 : 1;
    header.gridRows = count == 4 ? 2 : 1;
    // At least 1, because the cell sizes are divisors when a cascade is fitted.
    header.cellWidth = std::max(header.width / header.gridColumns, 1);
    header.cellHeight = std::max(header.height / header.gridRows, 1);
    const Vector3f right = light.localToWorld.GetAxisX();
    const Vector3f up = light.localToWorld.GetAxisY();
    const Vector3f forward = light.localToWorld.GetAxisZ();
    // Counts the cascades handled, valid or not, and is the limit for the tile loop and the device
    // pass afterwards.
    header.cascadeIndex = 0;
    for (int32_t i = 0; i < header.gridRows; ++i)
        for (int32_t j = 0; j < header.gridColumns && header.cascadeIndex < count; ++j)
        {
            const int32_t c = header.cascadeIndex;
            ComputeDirectionalCascade(header, c, shadowProjection, nearPlaneOffset, right, up, forward);
            // 15.
            const ShadowCascadeInfo& cascade = header.cascades[c];
            // Still spans the whole texture. The tile step below narrows this copy, while the
            // cascade's own shadowMatrix stays without the tile.
            header.worldToShadow[c] = cascade.shadowMatrix;
            header.splitSpheres[c] = Vector4f(cascade.sphereCentre.x, cascade.sphereCentre.y, cascade.sphereCentre.z,
                                              cascade.sphereRadius * cascade.sphereRadius);
            ++header.cascadeIndex;
        }

    // 6. The casters' cascades, then the tiles.
    ComputeCascadeCasterMasks(header.casterEntries, header.cascades, header.cascadeIndex, right, up, forward,
                              header.cullData, shadowProjection == 1);
    bool anyValid = false;
    int32_t lowestValid = 0;
    for (int32_t i = 0; i < header.gridRows; ++i)
        for (int32_t j = 0; j < header.gridColumns; ++j)
        {
            const int32_t k = i * header.gridColumns + j;
            if (k >= header.cascadeIndex || !header.cascades[k].valid)
            {
                header.worldToShadow[k].SetZero();
                continue;
            }
            // Shrinks the 0 to 1 range to one cell and moves it there. For k = 3 in a 2 by 2 grid,
            // i and j are 1, so x becomes 0.5x + 0.5 and y likewise; depth is unchanged.
            Matrix4x4f tile;
            tile.SetIdentity();
            tile.Get(0, 0) = 1.0f / float(header.gridColumns);
            tile.Get(1, 1) = 1.0f / float(header.gridRows);
            tile.Get(0, 3) = float(j) / float(header.gridColumns);
            tile.Get(1, 3) = float(i) / float(header.gridRows);
            header.worldToShadow[k] = tile * header.worldToShadow[k];
            if (!anyValid)
                lowestValid = k;
            anyValid = true;
        }
    // Slots without a valid cascade repeat the lowest valid one (zero when
    // none is valid): receivers never sample an empty matrix while one is.
    Matrix4x4f fill;
    fill.SetZero();
    if (anyValid)
        fill = header.worldToShadow[lowestValid];
    for (int32_t k = 0; k < kMaxShadowCascades; ++k)
        if (!(k < header.cascadeIndex && header.cascades[k].valid))
            header.worldToShadow[k] = fill;
}

// Each caster starts in all cascades and loses the bit of each one it fails: by the sphere test
// with the stable fit, then by the planes when there are several cascades. The spheres and split
// depths must be final before the call.
void ComputeCascadeCasterMasks(dynamic_array<ShadowCasterEntry>& entries, const ShadowCascadeInfo* cascades,
                               int32_t cascadeCount, const Vector3f& right, const Vector3f& up,
                               const Vector3f& lightDirection, const ShadowCullData& cullData, bool stableFit)
{
    // One cascade without a sphere offers no test, so the masks stay as they came in.
    if (cascadeCount == 1 && !stableFit)
        return;
    struct CascadeTest
    {
        float lx, ly, radius;
        // The planes in blocks of four, tested four at a time.
        Vector4f planes[(kMaxShadowCasterCullingPlanes + 3) / 4 * 4];
        int32_t planeCount;
    };
    CascadeTest tests[kMaxShadowCascades] = {};
    const bool orthographic = cullData.camera != nullptr && cullData.camera->GetOrthographic();
    const float eyeDepth = Dot(cullData.viewDir, cullData.eyePosition);
    for (int32_t c = 0; c < cascadeCount; ++c)
    {
        const ShadowCascadeInfo& cascade = cascades[c];
        if (!cascade.valid)
            continue;
        CascadeTest& test = tests[c];
        if (stableFit)
        {
            test.lx = Dot(cascade.sphereCentre, right);
            test.ly = Dot(cascade.sphereCentre, up);
            test.radius = cascade.sphereRadius;
        }
        if (cascadeCount > 1)
        {
            Plane planes[6];
            for (int32_t i = 0; i < 6; ++i)
                planes[i] = cullData.shadowPlanes[i];
            // Only the distances are replaced; the normals stay the camera's, along and against
            // the view direction. With an eye depth of 10 and splits at 30 and 60, points at
            // depths 40 to 70 are inside.
            planes[4].distance = -(eyeDepth + cascade.splitNear);
            planes[5].distance = eyeDepth + cascade.splitFar;
            // The side planes are marked for every cascade, the near plane for the first and the
            // far plane for the last. The planes between two neighbouring cascades stay unmarked,
            // and these tell the cascades apart.
            const bool skip[6] = {true, true, true, true, c == 0, c == cascadeCount - 1};
            Plane casterPlanes[kMaxShadowCasterCullingPlanes];
            const int32_t count = ComputeShadowCasterCullingPlanes(
                orthographic, planes, cullData.invViewProjMatrix, cullData.eyePosition, true, lightDirection,
                casterPlanes, skip, cascade.splitNear / cullData.projectionNear,
                cascade.splitFar / cullData.projectionFar);
            test.planeCount = PrepareOptimizedPlanes(casterPlanes, count, test.planes);
        }
    }
    const int32_t all = (1 << cascadeCount) - 1;
    for (ShadowCasterEntry& entry : entries)
    {
        // With four cascades this is 15. Bits of invalid cascades stay set, which has no effect
        // because the device pass skips those tiles.
        entry.mask = all;
        const AABB& bounds = *entry.bounds;
        // The box's place across the light and its reach, once per caster.
        const float x = Dot(bounds.GetCenter(), right);
        const float y = Dot(bounds.GetCenter(), up);
        float extent = -1.0f;  // its length, found when a centre lies beyond a sphere
        for (int32_t c = 0; c < cascadeCount; ++c)
        {
            if (!cascades[c].valid)
                continue;
            const CascadeTest& test = tests[c];
            if (stableFit)
            {
                // Only the distance across the light counts, since a caster anywhere along its
                // direction can shadow the sphere.
                const float dx = x - test.lx;
                const float dy = y - test.ly;
                const float distance2 = dx * dx + dy * dy;
                // A centre within the sphere keeps the caster whatever its size.
                if (!(test.radius >= 0.0f && distance2 <= test.radius * test.radius))
                {
                    if (extent < 0.0f)
                        extent = Magnitude(bounds.GetExtent());
                    // Squares are compared, which spares a root. With a radius of 10 and an extent
                    // of 2 the reach is 12: a centre 11 away stays, one 13 away loses the bit.
                    const float reach = extent + test.radius;
                    if (distance2 > reach * reach)
                    {
                        entry.mask &= ~(1 << c);
                        continue;
                    }
                }
            }
            // A single cascade has no planes prepared, so the count is checked first and the
            // sphere test alone decides.
            if (cascadeCount > 1 && !IntersectAABBOptimizedPlanes(bounds, test.planes, test.planeCount))
                entry.mask &= ~(1 << c);
        }
    }
}
