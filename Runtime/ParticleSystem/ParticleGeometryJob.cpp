// The particle geometry job on a worker: the shared quad index list, or one
// renderer's particles sorted, coloured and sized, then written as quads
// (billboard, stretched, horizontal and vertical billboards) or as mesh
// particles, and the release of what the job holds.
#include "Runtime/ParticleSystem/ParticleGeometryJob.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// Turns particle storage into vertices or indices in memory the device has already mapped.
// ParticleSystemGeometryJob picks between the index pattern and WriteParticleGeometry, then hands
// the job to ReleaseParticleGeometryJob, so the job block is gone when it returns.
// WriteParticleGeometry fills in the derived settings (inverse camera matrix, tile sizes, bend
// constants) and the colour, size and frame arrays before a writer runs, and the writers rely on
// that order. The three billboard writers share BillboardWriter, which fixes the corner order the
// index pattern expects; mesh particles go through a template instance chosen once per job.
constexpr float kDegreesToRadians = 0.017453292f;

// One corner as it lies in the vertex chunk: 12 + 12 + 4 + 8 + 16 bytes, without padding because
// each member is aligned to 4. Reordering or adding a member changes what is written to the vertex
// buffer.
struct ParticleBillboardVertex
{
    Vector3f position;
    Vector3f normal;
    uint32_t color;
    float u, v;
    float nextU, nextV, blend, zero;
};
// The writer steps through the chunk by this type's size, so it has to equal the 52-byte billboard
// stride.
static_assert(sizeof(ParticleBillboardVertex) == 52);

// A tile's rectangle in texture coordinates. The defaults cover the whole texture, which is what a
// job without per-particle frames draws.
struct ParticleFrameRect
{
    float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
};

struct ParticleFrame
{
    ParticleFrameRect now, next;
    float blend = 0.0f;
    uint64_t index = 0;
};

// Tiles run left to right from the top row down, while v grows upwards, hence the subtraction from
// 1. With 4 columns and 2 rows, tile 5 is column 1, row 1: u from 0.25 to 0.5 and v from 0 to 0.5.
ParticleFrameRect ParticleFrameRectOf(const ParticleGeometryJobSettings& s, uint64_t i)
{
    const uint64_t columns = s.columns;
    const uint64_t column = i % columns;
    const uint64_t row = i / columns;
    ParticleFrameRect rect;
    rect.uMin = float(column) * s.invColumns;
    rect.uMax = rect.uMin + s.invColumns;
    rect.vMin = 1.0f - s.invRows - float(row) * s.invRows;
    rect.vMax = rect.vMin + s.invRows;
    return rect;
}

// The frame's rectangles and blend. The frame index of a NaN or negative
// frame is 0 and of a huge one the largest 32-bit count (a plain conversion
// of such values to an unsigned integer is undefined).
ParticleFrame ParticleFrameOf(const ParticleGeometryJobSettings& s, float frame)
{
    ParticleFrame result;
    // The frame is a fraction of the whole sheet: 0.3 of 8 tiles gives t = 2.4, so tile 2, next
    // tile 3 and blend 0.4.
    const float t = frame * float(s.frameCount);
    uint64_t i = 0;
    if (t >= 4294967295.0f)
        i = 0xFFFFFFFFull;
    else if (t > 0.0f)
        i = uint64_t(t);
    result.index = i;
    result.now = ParticleFrameRectOf(s, i);
    // The index is 64 bits wide, so adding 1 to the largest index of 0xFFFFFFFF doesn't wrap to 0.
    result.next = ParticleFrameRectOf(s, i + 1);
    const float blend = t - float(i);
    // A NaN fails the comparison and gives 0. The upper limit matters for huge frames, where t
    // lies far beyond the capped index.
    result.blend = blend > 0.0f ? std::min(blend, 1.0f) : 0.0f;
    return result;
}

// A zero vector comes back as zero instead of being divided by its length, so a quad of size 0
// still gets finite normals.
inline Vector3f ParticleNormalize(const Vector3f& v)
{
    const float length = std::sqrt(SqrMagnitude(v));
    return length > 0.0f ? v * (1.0f / length) : Vector3f();
}

// The scale's y and z change places: scale (1, 2, 3) applied to (1, 1, 1) gives (1, 3, 2).
inline Vector3f ParticleScaleAxis(const Vector3f& scale, const Vector3f& a)
{
    // diag(sx, sz, sy) on the axis vector's components.
    return Vector3f(scale.x * a.x, scale.z * a.y, scale.y * a.z);
}

// Half size: the size held between the two size lines at the depth.
inline float ParticleHalfSize(const ParticleGeometryJobSettings& s, float size, float depth)
{
    // Both limits are full sizes, linear in camera-space depth, and are halved when applied. For
    // size 1, lo 0.2 and hi 0.5, the half size starts at 0.5 and is cut to 0.25.
    const float lo = s.minSizeSlope * depth + s.minSizeIntercept;
    const float hi = s.maxSizeSlope * depth + s.maxSizeIntercept;
    float h = 0.0f;
    // A negative lower line leaves the half size at 0, so the quad collapses to a point. The
    // negated test lets a NaN limit through, and std::max then keeps the particle's own size.
    if (!(lo < 0.0f))
        h = std::max(size, lo) * 0.5f;
    // The upper limit is applied last, so it wins where the two lines cross. A negative upper line
    // sets no limit.
    if (hi >= 0.0f && hi * 0.5f < h)
        h = hi * 0.5f;
    return h;
}

// What the billboard writers share for one job. It holds references and the raw chunk pointer, so
// it must not outlive the job data. Particle i owns vertices 4i to 4i + 3; the caller has to limit
// the particle count to the chunk's room, as Write checks no bounds.
struct BillboardWriter
{
    const ParticleGeometryJobData& job;
    const ParticleGeometryJobSettings& s;
    const ParticleSystemParticles& p;
    ParticleBillboardVertex* out;
    // Set when the pivot is long enough to matter; the writers then take the longer path that
    // shifts the corners.
    bool pivot;

    // The four vertices of particle i, each field stored straight into the
    // chunk (building a vertex aside and copying it stalls on the partial
    // stores).
    void Write(size_t i, const Vector3f corners[4], const Vector3f normals[4]) const
    {
        ParticleFrame frame;
        if (job.frames != nullptr)
            frame = ParticleFrameOf(s, job.frames[i]);
        const ParticleFrameRect& a = frame.now;
        const ParticleFrameRect& b = frame.next;
        // Corner order is top left, top right, bottom right, bottom left. The index pattern 0 1 2,
        // 0 2 3 and every corners array passed in depend on it.
        const float u[4] = {a.uMin, a.uMax, a.uMax, a.uMin};
        const float v[4] = {a.vMax, a.vMax, a.vMin, a.vMin};
        const float nu[4] = {b.uMin, b.uMax, b.uMax, b.uMin};
        const float nv[4] = {b.vMax, b.vMax, b.vMin, b.vMin};
        const uint32_t color = job.colors[i];
        ParticleBillboardVertex* quad = out + 4 * i;
        for (int k = 0; k < 4; ++k)
        {
            ParticleBillboardVertex& vertex = quad[k];
            vertex.position = corners[k];
            vertex.normal = normals[k];
            vertex.color = color;
            vertex.u = u[k];
            vertex.v = v[k];
            vertex.nextU = nu[k];
            vertex.nextV = nv[k];
            vertex.blend = frame.blend;
            vertex.zero = 0.0f;
        }
    }

    // normal = k c / |c| + F for each corner offset c from the centre.
    void CornerNormals(const Vector3f offsets[4], Vector3f normals[4]) const
    {
        // A zero offset normalises to zero, so that corner simply gets the flat normal.
        for (int k = 0; k < 4; ++k)
            normals[k] = ParticleNormalize(offsets[k]) * s.normalBend + s.flatNormal;
    }
};

// The columns of mode 0's axis matrix, scaled by B (the same for every
// particle of the job).
struct ParticleBillboardFrame
{
    Vector3f R0, U0, N0;
};

ParticleBillboardFrame ParticleBillboardFrameOf(const ParticleGeometryJobSettings& s, const Matrix3x3f& axes)
{
    return {ParticleScaleAxis(s.emitterScale, axes.GetColumn(0)), ParticleScaleAxis(s.emitterScale, axes.GetColumn(1)),
            ParticleScaleAxis(s.emitterScale, axes.GetColumn(2))};
}

// The quad frame of mode 0 for one particle: the scaled axes turned by the
// particle's rotation.
inline void ParticleBillboardAxes(const ParticleBillboardFrame& f, bool rotation3D, float rx, float ry, float rz,
                                  Vector3f& R, Vector3f& U, Vector3f& N)
{
    // Turning about the view normal alone needs just one sine and cosine. At a quarter turn R
    // becomes -U0 and U becomes R0, so positive angles turn the quad clockwise when U points up
    // and R points right.
    if (!rotation3D)
    {
        const float c = std::cos(rz), sn = std::sin(rz);
        R = f.R0 * c - f.U0 * sn;
        U = f.R0 * sn + f.U0 * c;
        N = f.N0;
        return;
    }
    Matrix3x3f turn;
    // The angles are negated so that a pure z turn here goes the same way as in the branch above;
    // otherwise a system would spin the other way once it used 3D rotation.
    EulerToMatrix3x3(Vector3f(-rx, -ry, -rz), turn);
    const Vector3f c0 = turn.GetColumn(0), c1 = turn.GetColumn(1), c2 = turn.GetColumn(2);
    R = f.R0 * c0.x + f.U0 * c0.y + f.N0 * c0.z;
    U = f.R0 * c1.x + f.U0 * c1.y + f.N0 * c1.z;
    N = f.R0 * c2.x + f.U0 * c2.y + f.N0 * c2.z;
}

// The particle's centre in world space (a world-space system's positions
// are already there).
inline Vector3f ParticleWorldCentre(const ParticleGeometryJobSettings& s, const Vector3f& position)
{
    return s.localSpace ? s.simulationToWorld.MultiplyPoint3(position) : position;
}

// Writes the quads of the default render mode. The axes matrix decides which way they face; its
// columns are right, up and normal. Each particle needs only its turned axes, its half size and
// its centre.
void WriteViewBillboards(const BillboardWriter& w, const Matrix3x3f& axes)
{
    const ParticleGeometryJobSettings& s = w.s;
    const ParticleSystemParticles& p = w.p;
    const Vector3f pv = w.job.render.pivot;
    const bool rotation3D = p.uses3DRotation;
    const ParticleBillboardFrame frame = ParticleBillboardFrameOf(s, axes);
    Vector3f R, U, N;
    // Uniform rotation lets one set of axes serve the whole job. The count test guards the read of
    // element 0, and the x and y arrays are read only when the storage uses 3D rotation.
    if (s.uniformRotation && p.GetParticleCount() > 0)
        ParticleBillboardAxes(frame, rotation3D, rotation3D ? p.rotationX[0] : 0.0f, rotation3D ? p.rotationY[0] : 0.0f,
                              p.rotation[0], R, U, N);
    const size_t count = w.job.particleCount;
    for (size_t i = 0; i < count; ++i)
    {
        if (!s.uniformRotation)
            ParticleBillboardAxes(frame, rotation3D, rotation3D ? p.rotationX[i] : 0.0f,
                                  rotation3D ? p.rotationY[i] : 0.0f, p.rotation[i], R, U, N);
        const float size = w.job.sizes[i];
        const float depth = s.simulationToCamera.MultiplyPoint3(p.position[i]).z;
        const float h = ParticleHalfSize(s, size, depth);
        const Vector3f centre = ParticleWorldCentre(s, p.position[i]);
        Vector3f normals[4];
        if (!w.pivot)
        {
            // The corners lie at h (U - R), h (R + U) and their opposites:
            // two directions serve the four normals.
            const Vector3f a = (U - R) * h, b = (R + U) * h;
            const Vector3f corners[4] = {centre + a, centre + b, centre - a, centre - b};
            // Opposite corners have opposite directions, so two square roots replace four. At half
            // size 0 both directions are zero and all four normals equal the flat normal.
            const Vector3f na = ParticleNormalize(a) * s.normalBend, nb = ParticleNormalize(b) * s.normalBend;
            normals[0] = s.flatNormal + na;
            normals[1] = s.flatNormal + nb;
            normals[2] = s.flatNormal - na;
            normals[3] = s.flatNormal - nb;
            w.Write(i, corners, normals);
            continue;
        }
        // The pivot is measured in particle sizes and uses the unclamped size, while h is clamped.
        // For size 2, h 1 and pivot (0.5, 0.5), x runs from 0 to 2 and y from 0 down to -2, so a
        // positive pivot moves the quad right and down.
        const float x0 = pv.x * size - h, x1 = pv.x * size + h;
        const float y0 = h - pv.y * size, y1 = -h - pv.y * size;
        const Vector3f lift = N * (pv.z * size);
        const Vector3f offsets[4] = {R * x0 + U * y0 + lift, R * x1 + U * y0 + lift, R * x1 + U * y1 + lift,
                                     R * x0 + U * y1 + lift};
        const Vector3f corners[4] = {centre + offsets[0], centre + offsets[1], centre + offsets[2],
                                     centre + offsets[3]};
        w.CornerNormals(offsets, normals);
        w.Write(i, corners, normals);
    }
}

// Draws each particle as a streak from its head back along its motion. The shape is worked out in
// camera space, where the viewer is at the origin, and then taken back to world space.
void WriteStretchedBillboards(const BillboardWriter& w)
{
    const ParticleGeometryJobSettings& s = w.s;
    const ParticleSystemParticles& p = w.p;
    const ParticleRenderSettingsCopy& r = w.job.render;
    const Vector3f pv = r.pivot;
    const size_t count = w.job.particleCount;
    // Camera space to world, the B scale applied to the result.
    const auto toWorldVector = [&s](const Vector3f& v) {
        return ParticleScaleAxis(s.emitterScale, s.cameraToWorld.MultiplyVector3(v));
    };
    for (size_t i = 0; i < count; ++i)
    {
        const float size = w.job.sizes[i];
        const Vector3f head = s.simulationToCamera.MultiplyPoint3(p.position[i]);
        const float h = ParticleHalfSize(s, size, head.z);
        // The camera velocity was already turned into camera space by WriteParticleGeometry, so
        // the two can be subtracted directly.
        const Vector3f v = s.simulationToCamera.MultiplyVector3(p.velocity[i] + p.animatedVelocity[i]) -
                           s.cameraVelocity * r.cameraVelocityScale;
        const float speed2 = SqrMagnitude(v);
        // This factor multiplies v, so the streak's length is speed x velocityScale + lengthScale
        // x size. With speed 4, scales 0.5 and 2 and size 1, the factor is 0.5 + 2 / 4 = 1 and the
        // streak is 4 long. The near-zero test avoids dividing by a vanishing speed.
        const float length = speed2 <= 1e-5f ? r.velocityScale : r.velocityScale + r.lengthScale * size / std::sqrt(speed2);
        const Vector3f tail = head - v * length;
        // The cross product of two points seen from the origin is perpendicular to the plane
        // holding the viewer and the streak, so it gives the widening direction. Dropping z keeps
        // that direction in the view plane. When head and tail lie on one line through the origin
        // it is zero, and the quad has no width.
        const Vector3f cross = Cross(tail, head);
        const Vector3f sideDirection = ParticleNormalize(Vector3f(cross.x, cross.y, 0.0f));
        const Vector3f S = toWorldVector(sideDirection * h);
        Vector3f headWorld = s.cameraToWorld.MultiplyPoint3(head);
        Vector3f tailWorld = s.cameraToWorld.MultiplyPoint3(tail);
        if (w.pivot)
        {
            // The pivot's x goes across the streak, its y along the motion and its z along the
            // camera's z axis. Both ends get the same offset, so length and direction stay as they
            // were.
            const Vector3f along = ParticleNormalize(Vector3f(v.x, v.y, 0.0f));
            const Vector3f offset =
                toWorldVector(sideDirection * (pv.x * size) + along * (pv.y * size) + Vector3f(0, 0, 1) * (pv.z * size));
            headWorld += offset;
            tailWorld += offset;
        }
        // In the shared corner order the head takes corners 0 and 3 and the tail 1 and 2, so u
        // runs from head to tail and v across the streak.
        const Vector3f corners[4] = {headWorld + S, tailWorld + S, tailWorld - S, headWorld - S};
        const Vector3f up = ParticleNormalize(S) * s.normalBend;
        const Vector3f normals[4] = {up + s.flatNormal, up + s.flatNormal, s.flatNormal - up, s.flatNormal - up};
        w.Write(i, corners, normals);
    }
}

// Lays quads in the plane of axisX and axisY, which PrepareBillboardConstants must have set. Those
// axes are in camera space, so the offsets go back to world space before they are added to the
// centre.
void WriteFlatBillboards(const BillboardWriter& w)
{
    const ParticleGeometryJobSettings& s = w.s;
    const ParticleSystemParticles& p = w.p;
    const Vector3f pv = w.job.render.pivot;
    const size_t count = w.job.particleCount;
    const auto toWorldVector = [&s](const Vector3f& v) {
        return ParticleScaleAxis(s.emitterScale, s.cameraToWorld.MultiplyVector3(v));
    };
    for (size_t i = 0; i < count; ++i)
    {
        const float size = w.job.sizes[i];
        const float depth = s.simulationToCamera.MultiplyPoint3(p.position[i]).z;
        const float h = ParticleHalfSize(s, size, depth);
        const Vector3f centre = ParticleWorldCentre(s, p.position[i]);
        // The added eighth of a turn makes e1 point at a corner instead of the middle of an edge;
        // e2 is e1 turned by a quarter, and their negatives give the other two corners.
        const float angle = p.rotation[i] + 0.7853981f;
        const float c = std::cos(angle), sn = std::sin(angle);
        Vector3f offsets[4];
        if (!w.pivot)
        {
            const Vector3f e1 = (s.axisX * c + s.axisY * sn) * h;
            const Vector3f e2 = (s.axisY * c - s.axisX * sn) * h;
            offsets[0] = e1;
            offsets[1] = e2;
            offsets[2] = -e1;
            offsets[3] = -e2;
        }
        else
        {
            // Corners that stay aligned with the axes, moved by the pivot.
            const float x0 = pv.x * size - h, x1 = pv.x * size + h;
            const float y0 = pv.y * size - h, y1 = pv.y * size + h;
            const Vector3f lift = Vector3f(0, 0, 1) * (pv.z * size);
            offsets[0] = s.axisX * (c * x0) + s.axisY * (sn * y0) + lift;
            offsets[1] = s.axisX * (c * x1) + s.axisY * (sn * y0) + lift;
            offsets[2] = s.axisX * (c * x1) + s.axisY * (sn * y1) + lift;
            offsets[3] = s.axisX * (c * x0) + s.axisY * (sn * y1) + lift;
        }
        Vector3f world[4], corners[4];
        for (int k = 0; k < 4; ++k)
        {
            // The normals are built from the world-space offsets because they are added to
            // flatNormal, which is used as a world vector.
            world[k] = toWorldVector(offsets[k]);
            corners[k] = centre + world[k];
        }
        Vector3f normals[4];
        w.CornerNormals(world, normals);
        w.Write(i, corners, normals);
    }
}

// The bend factor, flat normal and quad axes of the job's mode.
void PrepareBillboardConstants(ParticleGeometryJobData& job)
{
    ParticleGeometryJobSettings& s = job.settings;
    const float n = job.render.normalDirection;
    // normalDirection blends flat and bent normals through an angle: 0 gives only the bend, 1
    // turns by 90 degrees and leaves practically only the flat normal, and 0.5 gives 45 degrees,
    // where cosine and sine are both about 0.707.
    const float angle = n * 90.0f * kDegreesToRadians;
    const uint16_t mode = job.render.renderMode;
    s.normalBend = std::cos(angle) * (mode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
    const Matrix3x3f m(s.worldToCamera);
    if (mode == kParticleRenderHorizontal)
    {
        // The world's -x and z axes seen from the camera, so the quad lies level in the world
        // whichever way the camera looks.
        s.axisX = m.MultiplyVector3(Vector3f(-1, 0, 0));
        s.axisY = m.MultiplyVector3(Vector3f(0, 0, 1));
    }
    else if (mode == kParticleRenderVertical)
    {
        s.axisY = m.MultiplyVector3(Vector3f(0, 1, 0));
        const Vector3f w(m.Get(2, 2), 0.0f, -m.Get(0, 2));
        const float length = Magnitude(w);
        // Too short a vector leaves axisX zero instead of dividing by almost nothing. The cross
        // product below is then zero as well, and so is the flat normal.
        s.axisX = length > 1e-5f ? m.MultiplyVector3(w / length) : Vector3f();
    }
    if (mode == kParticleRenderHorizontal || mode == kParticleRenderVertical)
    {
        // The camera-space normal of the two axes, used as a world vector.
        const Vector3f cross = Cross(s.axisX, s.axisY);
        const float length = Magnitude(cross);
        s.flatNormal = length >= 1e-5f ? cross * (std::sin(angle) / length) : Vector3f();
    }
    else
        s.flatNormal = s.cameraToWorld.MultiplyVector3(Vector3f(0, 0, 1)) * std::sin(angle);
}

// Whether every particle turns alike: no rotation modules, constant start
// rotations, and equal angles.
bool ParticleRotationIsUniform(const ParticleGeometryJobData& job)
{
    const ParticleSystemRenderModules& modules = job.modules;
    const ParticleSystemParticles& p = *job.particles;
    // The module settings are tested first because they can rule out uniform rotation without a
    // walk over the particles.
    if (modules.rotation->enabled || modules.rotationBySpeed->enabled)
        return false;
    const InitialModule& initial = *modules.initial;
    if (initial.enabled &&
        (!initial.startRotation.IsConstant() ||
         (initial.rotation3D && (!initial.startRotationX.IsConstant() || !initial.startRotationY.IsConstant()))))
        return false;
    const size_t count = job.particleCount;
    // Zero or one particle counts as uniform. A NaN angle compares unequal, so with two or more
    // particles it sends the job down the per-particle path.
    for (size_t i = 1; i < count; ++i)
    {
        if (p.rotation[i] != p.rotation[0])
            return false;
        if (p.uses3DRotation && (p.rotationX[i] != p.rotationX[0] || p.rotationY[i] != p.rotationY[0]))
            return false;
    }
    return true;
}

// Quad 1 gets 4 5 6, 4 6 7. The indices are 16 bits wide, so 16384 quads, ending at index 65535,
// are the most one list can address. A remainder below six indices is left unwritten.
void WriteQuadIndices(uint16_t* indices, uint32_t indexCount)
{
    const uint32_t quads = indexCount / 6;
    for (uint32_t q = 0; q < quads; ++q)
    {
        const uint16_t b = uint16_t(4 * q);
        uint16_t* out = indices + 6 * q;
        out[0] = b;
        out[1] = uint16_t(b + 1);
        out[2] = uint16_t(b + 2);
        out[3] = b;
        out[4] = uint16_t(b + 2);
        out[5] = uint16_t(b + 3);
    }
}

// ---- Mesh particles ----

inline const float* ParticleMeshFloats(const uint8_t* base, uint32_t stride, uint32_t vertex)
{
    return reinterpret_cast<const float*>(base + size_t(stride) * vertex);
}

// One mesh particle's vertices, channels in the layout's order. What the
// loop reads is copied into locals first: the output is written through a
// byte pointer, which would otherwise make every input reload per vertex.
template<bool kFrames, uint32_t kMask>
uint8_t* WriteMeshParticleVertices(const ParticleGeometryJobData& job, const ParticleMeshInfo::MeshSource& mesh,
                                   const Matrix4x4f& transform, const Matrix3x3f& rotation, const Vector3f& pivot,
                                   uint32_t color, const ParticleFrame& frame, uint8_t* out)
{
    const ParticleGeometryJobSettings& s = job.settings;
    // M (v + o) = M v + M3 o: the pivot folds into the translation.
    Matrix4x4f m = transform;
    // The moved pivot is computed in full before the translation column is overwritten, because
    // the multiplication still reads the old translation.
    const Vector3f moved = m.MultiplyPoint3(pivot);
    m.Get(0, 3) = moved.x;
    m.Get(1, 3) = moved.y;
    m.Get(2, 3) = moved.z;
    const Matrix3x3f r = rotation;
    const uint32_t colorBytes[4] = {color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu, color >> 24};
    const float invColumns = s.invColumns, invRows = s.invRows;
    // Column and row are found once per particle with integer arithmetic; the vertex loop then
    // only scales and shifts.
    const float column = float(frame.index % s.columns);
    const float row = float(frame.index / s.columns);
    const float blend = frame.blend;
    const uint32_t vertexCount = mesh.vertexCount;
    const uint8_t* const positions = mesh.positions;
    const uint8_t* const normals = mesh.normals;
    const uint8_t* const tangents = mesh.tangents;
    const uint8_t* const colors = mesh.colors;
    const uint32_t positionStride = mesh.positionStride, normalStride = mesh.normalStride;
    const uint32_t tangentStride = mesh.tangentStride, colorStride = mesh.colorStride;
    const uint16_t texCoordCount = job.mesh.texCoordCount;
    const uint8_t* texCoords[4];
    uint32_t texCoordStride[4];
    uint8_t texCoordDimension[4], outputDimension[4];
    for (int t = 0; t < 4; ++t)
    {
        texCoords[t] = mesh.texCoords[t];
        texCoordStride[t] = mesh.texCoordStride[t];
        texCoordDimension[t] = mesh.texCoordDimension[t];
        outputDimension[t] = job.mesh.outputTexCoordDimension[t];
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const float* position = ParticleMeshFloats(positions, positionStride, v);
        const Vector3f p = m.MultiplyPoint3(Vector3f(position[0], position[1], position[2]));
        std::memcpy(out, &p, 12);
        out += 12;
        // Bit 2 of the mask adds a normal and bit 128 a tangent. As template arguments they are
        // settled at compile time, so the loop doesn't test them for each vertex.
        if constexpr ((kMask & 2u) != 0)
        {
            Vector3f n;
            if (normals != nullptr)
            {
                const float* source = ParticleMeshFloats(normals, normalStride, v);
                // Normals and tangents get the particle's rotation only; size and emitter scale
                // stay out of them.
                n = r.MultiplyVector3(Vector3f(source[0], source[1], source[2]));
            }
            std::memcpy(out, &n, 12);
            out += 12;
        }
        // One word, stored once (byte stores read back as a word stall).
        uint32_t rgba = color; // a mesh without colours counts as white: (255 + 1) x c >> 8 = c
        if (colors != nullptr)
        {
            const uint8_t* meshColor = colors + size_t(colorStride) * v;
            // Each channel is the product of mesh and particle colour: 127 with 200 gives 128 x
            // 200 >> 8 = 100. The largest result is 256 x 255 >> 8 = 255, so no channel spills
            // into the next byte.
            rgba = 0;
            for (int c = 0; c < 4; ++c)
                rgba |= (((uint32_t(meshColor[c]) + 1u) * colorBytes[c]) >> 8) << (8 * c);
        }
        std::memcpy(out, &rgba, 4);
        out += 4;
        for (uint16_t t = 0; t < texCoordCount; ++t)
        {
            // Components the mesh lacks stay 0. The array holds four, so neither the source nor
            // the output dimension may exceed 4.
            float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const uint8_t dimension = texCoordDimension[t];
            if (texCoords[t] != nullptr)
            {
                const float* source = ParticleMeshFloats(texCoords[t], texCoordStride[t], v);
                for (uint8_t d = 0; d < dimension; ++d)
                    uv[d] = source[d];
            }
            if constexpr (kFrames)
            {
                // Shrinks the mesh's own coordinates into the particle's tile. With 4 columns, 2
                // rows and tile 5, (0.5, 0.5) becomes (0.375, 0.25), the middle of the rectangle
                // ParticleFrameRectOf gives for that tile.
                uv[0] = (uv[0] + column) * invColumns;
                uv[1] = uv[1] * invRows + 1.0f - invRows - row * invRows;
                if (dimension >= 3)
                    uv[2] = blend;
            }
            // The output width can differ from the mesh's, since all meshes share one vertex
            // layout. A two-component source in a four-wide output writes u, v, 0, 0.
            const size_t bytes = size_t(outputDimension[t]) * 4;
            std::memcpy(out, uv, bytes);
            out += bytes;
        }
        if constexpr ((kMask & 128u) != 0)
        {
            float tangent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (tangents != nullptr)
            {
                const float* source = ParticleMeshFloats(tangents, tangentStride, v);
                const Vector3f turned = r.MultiplyVector3(Vector3f(source[0], source[1], source[2]));
                tangent[0] = turned.x;
                tangent[1] = turned.y;
                tangent[2] = turned.z;
                // The fourth component is copied unchanged, since it is a sign and not part of the
                // direction.
                tangent[3] = source[3];
            }
            std::memcpy(out, tangent, 16);
            out += 16;
        }
    }
    return out;
}

typedef uint8_t* (*MeshParticleWriter)(const ParticleGeometryJobData&, const ParticleMeshInfo::MeshSource&,
                                       const Matrix4x4f&, const Matrix3x3f&, const Vector3f&, uint32_t,
                                       const ParticleFrame&, uint8_t*);

// Turns the job's run-time flags into one of six instances, so the choice is made once per job.
// The accepted masks are normals with tangents (130), normals alone (2) and neither (0); another
// mask logs an error and returns null, and no mesh particle is written.
MeshParticleWriter ChooseMeshParticleWriter(bool frames, uint32_t mask)
{
    switch (mask)
    {
        case 130u: return frames ? &WriteMeshParticleVertices<true, 130u> : &WriteMeshParticleVertices<false, 130u>;
        case 2u: return frames ? &WriteMeshParticleVertices<true, 2u> : &WriteMeshParticleVertices<false, 2u>;
        case 0u: return frames ? &WriteMeshParticleVertices<true, 0u> : &WriteMeshParticleVertices<false, 0u>;
        default:
            LogMessage("Invalid normalTangentMask", 0, "", __LINE__, kLogError, 0);
            return nullptr;
    }
}

// Appends each particle's mesh to the vertex and index ranges, with written and indexed as running
// totals. Particles must be visited in order, because both totals and the current chunk carry over
// from one to the next.
void WriteMeshParticles(ParticleGeometryJobData& job)
{
    const ParticleMeshInfo& info = job.mesh;
    const ParticleSystemParticles& p = *job.particles;
    const MeshParticleWriter writer = ChooseMeshParticleWriter(job.frames != nullptr, info.normalTangentMask);
    // With no chunks, the read of the last chunk below would index before the array.
    if (writer == nullptr || info.chunkCount == 0)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(job.output.vertexData);
    uint16_t* indices = job.output.indexData;
    const uint32_t vertexLimit = job.output.vertexCount;
    const uint32_t indexLimit = job.output.indexCount;
    const Vector3f pv = job.render.pivot;
    const Vector3f& scale = job.settings.emitterScale;
    const size_t end = info.chunks[info.chunkCount - 1].endParticle;
    uint32_t chunk = 0, chunkStart = 0, written = 0, indexed = 0;
    for (size_t i = 0; i < end && i < job.particleCount; ++i)
    {
        // A loop rather than a single test, so that chunks without particles are stepped over too.
        // If chunk 0 ends at particle 100 and vertex 2400, particle 100 moves on to chunk 1 with
        // chunkStart 2400.
        while (chunk + 1 < info.chunkCount && i >= info.chunks[chunk].endParticle)
            chunkStart = info.chunks[chunk++].endVertex;
        const uint32_t m = info.meshCount > 1 ? ParticleMeshIndexForSeed(p.randomSeed[i], info.meshCount) : 0;
        const ParticleMeshInfo::MeshSource& mesh = info.meshes[m];
        // Tested before anything is written, because the vertex writer and the index loop have no
        // limits of their own.
        if (written + mesh.vertexCount > vertexLimit || indexed + mesh.indexCount > indexLimit)
            break;
        const float size = job.sizes[i];
        Quaternionf q;
        if (p.uses3DRotation)
            q = EulerToQuaternion(Vector3f(p.rotationX[i], p.rotationY[i], p.rotation[i]), kEulerOrderZXY);
        else
        {
            const Vector3f axis = p.usesAxisOfRotation ? p.axisOfRotation[i] : Vector3f(0, 1, 0);
            const float length = Magnitude(axis);
            // A missing, very short or NaN axis falls back to the y axis, so the quaternion below
            // is built from a usable direction.
            const Vector3f unit = length > 1e-5f ? axis / length : Vector3f(0, 1, 0);
            const float half = p.rotation[i] * 0.5f;
            q = Quaternionf(unit.x * std::sin(half), unit.y * std::sin(half), unit.z * std::sin(half), std::cos(half));
        }
        Matrix4x4f transform;
        // Positions are used as stored, without simulationToWorld, so mesh vertices stay in the
        // simulation's space, unlike the billboards.
        transform.SetTRS(p.position[i], q, Vector3f(size * scale.x, size * scale.y, size * scale.z));
        const Matrix3x3f rotation = QuaternionToMatrix3x3(q);
        ParticleFrame frame;
        if (job.frames != nullptr)
            frame = ParticleFrameOf(job.settings, job.frames[i]);
        const Vector3f pivot(pv.x * size, -pv.z * size, pv.y * size);
        writer(job, mesh, transform, rotation, pivot, job.colors[i], frame,
               vertices + size_t(written) * info.vertexStride);
        // Indices count from the start of the chunk, which keeps them within 16 bits however many
        // vertices the job writes. With 2424 vertices written and a chunk start of 2400, mesh
        // index 3 becomes 27.
        const uint32_t base = written - chunkStart;
        for (uint32_t k = 0; k < mesh.indexCount; ++k)
            indices[indexed + k] = uint16_t(base + mesh.indices[k]);
        written += mesh.vertexCount;
        indexed += mesh.indexCount;
    }
}

void WriteParticleGeometry(ParticleGeometryJobData& job)
{
    ParticleSystemParticles& p = *job.particles;
    ParticleGeometryJobSettings& s = job.settings;
    // The storage may have changed size since the job was prepared (it
    // cannot while the job runs): the job writes what it asked room for.
    job.particleCount = uint32_t(std::min<size_t>(job.particleCount, p.GetParticleCount()));
    // A matrix that can't be inverted is replaced by the identity, so the later steps still have
    // defined values to work with.
    if (!InvertMatrix4x4General3D(s.worldToCamera, s.cameraToWorld))
        s.cameraToWorld.SetIdentity();
    s.simulationToCamera = s.worldToCamera * s.simulationToWorld;
    // Overwrites the world velocity with its camera-space form, so this function may run only once
    // on a job.
    s.cameraVelocity = s.worldToCamera.MultiplyVector3(s.cameraVelocity);
    // Sorting must come before UpdateRenderData: colours, sizes and frames are matched to
    // particles by index, and reordering the storage afterwards would give them to the wrong
    // particles.
    if (job.render.sortMode != kParticleSortNone)
        ParticleSystemRenderer::SortParticles(p, s.worldToCamera, s.localSpace ? &s.simulationToWorld : nullptr,
                                              job.render.sortMode);
    ParticleSystem::UpdateRenderData(job.modules, p, job.colors, job.sizes, job.frames, 0, job.particleCount);
    // The top bit of rows is a flag, not part of the count: 0x8004 means 4 rows. Left in, it would
    // spoil the frame count and the tile height.
    const uint32_t rows = s.rows & ~ParticleGeometryJobSettings::kRowsFramesBit;
    s.frameCount = uint32_t(s.columns) * rows;
    s.invColumns = 1.0f / float(s.columns);
    s.invRows = 1.0f / float(rows);
    if (job.render.renderMode == kParticleRenderMesh)
    {
        if (job.output.indexData != nullptr)
            WriteMeshParticles(job);
        return;
    }
    PrepareBillboardConstants(job);
    s.uniformRotation = ParticleRotationIsUniform(job);
    // Four vertices per billboard: room for 10 vertices allows 2 particles, and the rest are
    // dropped rather than written past the chunk.
    const uint32_t writable = job.output.vertexCount / 4;
    job.particleCount = std::min(job.particleCount, writable);
    const Vector3f& pv = job.render.pivot;
    // The limit applies to the squared length, so a pivot shorter than about 0.003 takes the
    // cheaper path.
    BillboardWriter writer{job, s, p, static_cast<ParticleBillboardVertex*>(job.output.vertexData), SqrMagnitude(pv) > 1e-5f};
    switch (job.render.renderMode)
    {
        case kParticleRenderStretched:
            WriteStretchedBillboards(writer);
            break;
        case kParticleRenderHorizontal:
        case kParticleRenderVertical:
            WriteFlatBillboards(writer);
            break;
        default:
        {
            // Alignment 0 faces the camera and 2 follows the emitter; other values keep the
            // identity, which lines the quads up with the world axes.
            Matrix3x3f axes = Matrix3x3f::identity();
            if (job.render.renderAlignment == 0)
                axes = Matrix3x3f(s.cameraToWorld);
            else if (job.render.renderAlignment == 2)
                axes = Matrix3x3f(s.emitterRotation);
            WriteViewBillboards(writer, axes);
            break;
        }
    }
}
} // namespace

// Accepts null and a partly filled job, since each reference is tested first. The modules are
// members of the job, so the storage has to be released before the destructor runs. Sizes and
// frames share the colours' block and go with it.
void ReleaseParticleGeometryJob(ParticleGeometryJobData* job)
{
    if (job == nullptr)
        return;
    for (ParticleMeshInfo::MeshSource& source : job->mesh.meshes)
        if (source.data != nullptr)
            source.data->Release();
    if (job->particles != nullptr)
        ReleaseParticleRenderData(job->particles, job->modules);
    if (job->colors != nullptr)
        TAVIX_FREE(kMemTempJobAlloc, job->colors);
    // The block comes from the engine's allocator, so the destructor is called by hand before the
    // memory is returned.
    job->~ParticleGeometryJobData();
    TAVIX_FREE(kMemTempJobAlloc, job);
}

// Output with indices but no vertices marks the index job. With neither, or with vertices but no
// particles, nothing is written. Each path ends in the release, so the caller must not touch the
// data afterwards.
void ParticleSystemGeometryJob(void* data)
{
    ParticleGeometryJobData* job = static_cast<ParticleGeometryJobData*>(data);
    const GeometryJobData& output = job->output;
    if (output.vertexData == nullptr && output.indexData != nullptr)
        WriteQuadIndices(output.indexData, output.indexCount);
    else if (output.vertexData != nullptr && job->particles != nullptr)
        WriteParticleGeometry(*job);
    ReleaseParticleGeometryJob(job);
}
