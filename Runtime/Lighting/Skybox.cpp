/*
 * Draws the sky around a camera, either as six cube faces with one shader pass each or as a sphere
 * drawn once per suitable pass. RenderSkybox sets the matrices and the sun's shader values, then
 * picks the shape from the active subshader. The vertex buffers are built on first use and kept in
 * s_Sky, tagged with the device that made them; each getter first drops buffers of another device.
 * No lock guards s_Sky, so drawing and releasing must not overlap on different threads.
 */
#include "Runtime/Lighting/Skybox.h"

#include <cmath>
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightShaderParameters.h"
#include "Runtime/Lighting/ReflectionProbeRendering.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
constexpr uint32_t kSkyChannels = 0x0D;  // position, colour, first texture coordinate
constexpr uint32_t kSkyWhite = 0xFFFFFFFFu;
constexpr int32_t kSkyFaceVertices = 6;

// One cube corner: 12 bytes of position, 4 of colour and 8 of texture coordinate. The field order
// has to follow the channel order of s_SkyFaceLayout.
struct SkyFaceVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
// The size is passed as the stream stride, so padding or an extra field would make the device read
// every vertex after the first from the wrong place.
static_assert(sizeof(SkyFaceVertex) == 24);

// Like SkyFaceVertex but with a three-component texture coordinate, which is why the sphere needs
// the layout of SkySphereLayout.
struct SkySphereVertex
{
    float x, y, z;
    uint32_t color;
    float u, v, w;
};
static_assert(sizeof(SkySphereVertex) == 28);

StaticVertexLayout s_SkyFaceLayout(kSkyChannels);

// Buffers made on demand. sphereVertexCount is valid only once SkySphereBuffer has returned a
// buffer. sphereLayout comes from the shared layout cache rather than from the device, so it
// outlives a device change and ReleaseSkyboxBuffers.
struct SkyBuffers
{
    GfxDevice* device = nullptr;  // the device the buffers were made on
    VertexBuffer* faces = nullptr;
    VertexBuffer* sphere = nullptr;
    uint32_t sphereVertexCount = 0;
    VertexChannelLayout* sphereLayout = nullptr;
};
SkyBuffers s_Sky;

// Buffers of another device are gone with it: forget them.
void ForgetSkyBuffersOfAnotherDevice(GfxDevice& device)
{
    if (s_Sky.device == &device)
        return;
    s_Sky.faces = nullptr;
    s_Sky.sphere = nullptr;
    s_Sky.sphereVertexCount = 0;
    s_Sky.device = &device;
}

// Top-left, top-right, bottom-right, bottom-left corners per face.
const float kSkyFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},       // +Z
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},   // -Z
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},       // +X
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},   // -X
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},       // +Y
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},   // -Y
};

// Puts all six faces into one buffer of 36 vertices, so that face f starts at vertex 6 x f;
// DrawSkyboxFace relies on this. A failed creation leaves the pointer null, and the next call
// tries again.
VertexBuffer* SkyFaceBuffer(GfxDevice& device)
{
    ForgetSkyBuffersOfAnotherDevice(device);
    if (s_Sky.faces != nullptr)
        return s_Sky.faces;
    // Corners top-left, top-right, bottom-right, top-left, bottom-right,
    // bottom-left.
    static const int32_t kCorner[kSkyFaceVertices] = {0, 1, 2, 0, 2, 3};
    static const float kUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SkyFaceVertex vertices[6 * kSkyFaceVertices];
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t k = 0; k < kSkyFaceVertices; ++k)
        {
            // kCorner picks the same index for position and texture coordinate. For k = 3 it is
            // corner 0 again, so the two triangles 0-1-2 and 0-2-3 share the diagonal from
            // top-left to bottom-right.
            const float* p = kSkyFaceCorners[face][kCorner[k]];
            const float* uv = kUV[kCorner[k]];
            vertices[face * kSkyFaceVertices + k] = SkyFaceVertex{p[0], p[1], p[2], kSkyWhite, uv[0], uv[1]};
        }
    s_Sky.faces = device.CreateVertexBuffer();
    if (s_Sky.faces != nullptr)
        device.UpdateBuffer(s_Sky.faces, kGfxBufferUsageStatic, 0, sizeof(vertices), vertices, 0);
    return s_Sky.faces;
}

// Normalizing puts the midpoint back on the unit sphere: between (1, 0, 0) and (0, 1, 0) the
// average (0.5, 0.5, 0) becomes (0.707, 0.707, 0). Opposite points would average to zero length,
// but no edge here spans more than 90 degrees.
Vector3f SkyMidpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

// The corners are references and must not point into out, whose storage push_back may move.
// Callers read from one array and append to another.
void AddSkyTriangle(dynamic_array<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// A triangle near the horizon split across its two edges from the vertex
// opposite the flattest edge.
void SplitSkyTriangleAtHorizon(dynamic_array<Vector3f>& out, const Vector3f* t)
{
    // The base edge (k+1, k+2) is the one whose ends differ least in y.
    int32_t opposite = 0;
    float least = 0.0f;
    for (int32_t k = 0; k < 3; ++k)
    {
        // The first edge is taken whatever its value, so the starting 0 in least never wins. For
        // heights 0.4, 0.1 and 0.1 the differences are 0, 0.3 and 0.3, which makes vertex 0 the
        // opposite one.
        const float dy = std::fabs(t[(k + 1) % 3].y - t[(k + 2) % 3].y);
        if (k == 0 || dy < least)
        {
            least = dy;
            opposite = k;
        }
    }
    // Taking the vertices in cyclic order from the opposite one keeps the winding. The base edge
    // b1-b2 stays whole; only the two side edges get a midpoint, giving three triangles for one.
    const Vector3f& o = t[opposite];
    const Vector3f& b1 = t[(opposite + 1) % 3];
    const Vector3f& b2 = t[(opposite + 2) % 3];
    const Vector3f m1 = SkyMidpoint(o, b1);
    const Vector3f m2 = SkyMidpoint(o, b2);
    AddSkyTriangle(out, o, m1, m2);
    // The quadrilateral m1, b1, b2, m2 cut along its shorter diagonal.
    if (SqrMagnitude(b2 - m1) <= SqrMagnitude(m2 - b1))
    {
        AddSkyTriangle(out, m1, b1, b2);
        AddSkyTriangle(out, m1, b2, m2);
    }
    else
    {
        AddSkyTriangle(out, m1, b1, m2);
        AddSkyTriangle(out, b1, b2, m2);
    }
}

// Starts from an octahedron of 8 triangles and cuts each into four three times: 8 x 64 = 512
// triangles, or 1536 vertices. Two more passes then refine the band around the horizon. The result
// is a plain triangle list, with shared corners repeated.
void BuildSkySphereTriangles(dynamic_array<Vector3f>& triangles)
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    const Vector3f octahedron[24] = {py, nz, px, py, px, pz, py, pz, nx, py, nx, nz,
                                     ny, px, nz, ny, pz, px, ny, nx, pz, ny, nz, nx};
    triangles.assign(octahedron, octahedron + 24);
    dynamic_array<Vector3f> next(kMemTempAlloc);
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        // On later passes next has been moved from, and clear brings it back to a known empty
        // state before it is filled.
        next.clear();
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const Vector3f a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            const Vector3f ab = SkyMidpoint(a, b), bc = SkyMidpoint(b, c), ca = SkyMidpoint(c, a);
            // Three corner triangles and the middle one, all wound like the original.
            AddSkyTriangle(next, a, ab, ca);
            AddSkyTriangle(next, ab, b, bc);
            AddSkyTriangle(next, ca, bc, c);
            AddSkyTriangle(next, ab, bc, ca);
        }
        triangles = std::move(next);
    }
    // The first pass splits triangles lying wholly within |y| <= 0.5, the second splits those of
    // its output within 0.25, so the mesh gets finer towards the horizon.
    for (const float threshold : {0.5f, 0.25f})
    {
        next.clear();
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            // t points into triangles, which must not change during this loop; the new triangles
            // go into next.
            const Vector3f* t = &triangles[i];
            // The corner farthest from the horizon decides: heights 0.1, 0.3 and 0.6 give 0.6, so
            // that triangle is kept whole at threshold 0.5.
            const float top = std::fmax(std::fabs(t[0].y), std::fmax(std::fabs(t[1].y), std::fabs(t[2].y)));
            if (top > threshold)
                AddSkyTriangle(next, t[0], t[1], t[2]);
            else
                SplitSkyTriangleAtHorizon(next, t);
        }
        triangles = std::move(next);
    }
}

VertexChannelLayout* SkySphereLayout()
{
    if (s_Sky.sphereLayout != nullptr)
        return s_Sky.sphereLayout;
    uint16_t formats[kShaderChannelCount];
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
        formats[c] = kDefaultChannelFormats[c];
    // The texture coordinate takes three floats in place of its default format, to match u, v, w
    // in SkySphereVertex. The other channels keep their defaults.
    formats[kShaderChannelTexCoord0] = MakeChannelFormat(kChannelFormatFloat, 3);
    ChannelInfo channels[kShaderChannelCount] = {};
    BuildDefaultChannelInfos(kSkyChannels, formats, channels);
    s_Sky.sphereLayout = GetVertexChannelLayoutCache().GetLayout(MakeChannelLayoutKey(channels));
    return s_Sky.sphereLayout;
}

// Returns the cached sphere or builds it, and sets sphereVertexCount along with it. Callers
// therefore have to call this before reading the count.
VertexBuffer* SkySphereBuffer(GfxDevice& device)
{
    ForgetSkyBuffersOfAnotherDevice(device);
    if (s_Sky.sphere != nullptr)
        return s_Sky.sphere;
    dynamic_array<Vector3f> triangles(kMemTempAlloc);
    BuildSkySphereTriangles(triangles);
    dynamic_array<SkySphereVertex> vertices(kMemTempAlloc);
    vertices.resize_uninitialized(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        const Vector3f& p = triangles[i];
        // On a unit sphere around the origin the position is also the view direction, so it
        // doubles as the texture coordinate.
        vertices[i] = SkySphereVertex{p.x, p.y, p.z, kSkyWhite, p.x, p.y, p.z};
    }
    s_Sky.sphere = device.CreateVertexBuffer();
    if (s_Sky.sphere == nullptr)
        return nullptr;
    device.UpdateBuffer(s_Sky.sphere, kGfxBufferUsageStatic, 0, vertices.size() * sizeof(SkySphereVertex),
                        vertices.data(), 0);
    s_Sky.sphereVertexCount = uint32_t(vertices.size());
    return s_Sky.sphere;
}

// A non-null result guarantees that shader and its parsed shader exist, which RenderSkybox relies
// on when it asks for GetForcesSkyboxSphere. On a null result shader may still be set.
const Tessary::SubShader* ActiveSkySubShader(Material* material, Shader*& shader)
{
    shader = material != nullptr ? material->GetShader() : nullptr;
    const Tessary::Shader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return nullptr;
    const int32_t active = shader->GetActiveSubShaderIndex();
    if (active < 0 || active >= parsed->GetSubShaderCount())
        return nullptr;
    return &parsed->GetSubShader(active);
}

void DrawSkyVertices(GfxDevice& device, VertexBuffer* buffer, uint32_t stride, VertexChannelLayout& layout,
                     uint32_t firstVertex, uint32_t vertexCount, const VertexChannelBindings& bindings)
{
    VertexDeclaration* declaration = layout.GetVertexDeclaration(kSkyChannels);
    // A buffer that could not be created ends up here as null, and the draw is skipped.
    if (buffer == nullptr || declaration == nullptr)
        return;
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = stride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, bindings);
}
}

// The material comes from the render settings, not from a camera. The result may be null, in which
// case RenderSkybox draws nothing.
Material* GetCameraSkyboxMaterial()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void RenderSkybox(Material* material, Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // 1.
    DeviceMatricesScope savedMatrices;
    // 2. (No VR device renders in stereo in this build.)
    const float nearPlane = camera.GetNear() * 0.01f;
    // Used as the size of the sky, not as a clipping plane: a far distance of 1000 scales the unit
    // shape to 10000.
    const float farPlane = camera.GetFar() * 10.0f;
    Matrix4x4f projection;
    // With identity the x and y scales are 1, and the rows set below turn it into a 90 degree
    // perspective. An orthographic camera thus still sees a sky with depth.
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        camera.GetProjectionWithNear(nearPlane, projection);
    // Row 2 keeps its first two terms; the far plane goes to infinity.
    projection.Get(2, 2) = -0.999999f;
    // Without the first two terms, a point at distance d gets depth 0.999999 - 1.999999 x near /
    // d. That is -1 at the near plane and stays below 1 however large d grows, so the far plane
    // never clips the sky. With near 0.003 and d = 10000 it is about 0.9999984.
    projection.Get(2, 3) = -1.999999f * nearPlane;
    projection.Get(3, 0) = 0.0f;
    projection.Get(3, 1) = 0.0f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(3, 3) = 0.0f;
    Matrix4x4f world;
    world.SetScale(Vector3f(farPlane, farPlane, farPlane));
    // Centring the shape on the camera keeps the sky at the same distance when the camera moves.
    world.SetPosition(camera.GetPosition());
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    // 4.
    SetupSkyboxLighting(device);
    // 5.
    Shader* shader = nullptr;
    const Tessary::SubShader* subShader = ActiveSkySubShader(material, shader);
    if (subShader == nullptr)
        return;
    // Exactly six passes means one per cube face, in the order of kSkyFaceCorners, unless the
    // shader asks for the sphere. Any other pass count takes the sphere path.
    if (subShader->GetPassCount() == 6 && !shader->GetParsedShader()->GetForcesSkyboxSphere())
    {
        for (int32_t face = 0; face < 6; ++face)
            DrawSkyboxFace(material, face);
    }
    else
    {
        DrawSkyboxSphere(material);
    }
}

// Writes the sun into the device's built-in shader values and clears the other lighting inputs.
// RenderSkybox calls it before any pass is applied. The previous values are not restored.
void SetupSkyboxLighting(GfxDevice& device)
{
    BuiltinParamValues& params = device.GetBuiltinParamValues();
    // 1.
    const RenderSettings* settings = GetRenderSettingsPtr();
    const Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    // 2.
    Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
    // While reflection probes render, the sun's colour stays black but its direction is still set
    // below. The GPU colour already includes intensity and colour space, so nothing is converted
    // here.
    if (sun != nullptr && GetReflectionProbeRenderingCount() == 0)
        color = sun->GetLightData().gpuData.color;
    params.SetVectorParam(kShaderVecLightColor0Forward, color);
    // 3.
    Vector4f direction(0.0f, 0.0f, -1.0f, 0.0f);
    // Shaders expect the direction towards the light, hence the negative Z axis: a sun shining
    // straight down, forward (0, -1, 0), gives (0, 1, 0, 0). Without a sun the default (0, 0, -1,
    // 0) stays.
    if (sun != nullptr)
        direction = Vector4f(sun->GetGameObject().GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, -1.0f)),
                             0.0f);
    params.SetVectorParam(kShaderVecWorldSpaceLightPos0, direction);
    // 4.
    SetupVertexLights(0, nullptr, GetDefaultPassContext().keywords);
    // 5. The ambient SH values of an all-zero SH.
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    for (const BuiltinShaderVectorParam index : {kShaderVecSHAr, kShaderVecSHAg, kShaderVecSHAb, kShaderVecSHBr,
                                                 kShaderVecSHBg, kShaderVecSHBb})
        params.SetVectorParam(index, zero);
    params.SetVectorParam(kShaderVecSHC, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
}

// The face number serves both as pass index and as position in the face buffer. It is checked
// against the pass count because this function can also be called for a shader without six passes.
void DrawSkyboxFace(Material* material, int32_t face)
{
    Shader* shader = nullptr;
    const Tessary::SubShader* subShader = ActiveSkySubShader(material, shader);
    if (subShader == nullptr || face < 0 || face >= 6 || face >= subShader->GetPassCount())
        return;
    Tessary::Pass* pass = subShader->GetPass(face);
    if (pass == nullptr || pass->GetKind() != Tessary::kPassNormal)
        return;
    GfxDevice& device = GetGfxDevice();
    const VertexChannelBindings* bindings =
        material->ApplyPassWithShader(*pass, GetDefaultPassContext(), shader, face);
    // Without bindings the pass was not applied, so the face is left out.
    if (bindings == nullptr)
        return;
    VertexBuffer* buffer = SkyFaceBuffer(device);
    DrawSkyVertices(device, buffer, sizeof(SkyFaceVertex), s_SkyFaceLayout.Get(), uint32_t(face * kSkyFaceVertices),
                    kSkyFaceVertices, *bindings);
}

// Draws the whole sphere once for each normal pass with one of the three accepted light modes. A
// pass that does not qualify or cannot be applied is skipped, and the others still draw.
void DrawSkyboxSphere(Material* material)
{
    Shader* shader = nullptr;
    const Tessary::SubShader* subShader = ActiveSkySubShader(material, shader);
    if (subShader == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    for (int32_t p = 0; p < subShader->GetPassCount(); ++p)
    {
        Tessary::Pass* pass = subShader->GetPass(p);
        if (pass == nullptr || pass->GetKind() != Tessary::kPassNormal)
            continue;
        const int32_t mode = pass->GetLightMode();
        if (mode != kLightModeAlways && mode != kLightModeVertex && mode != kLightModeForwardBase)
            continue;
        const VertexChannelBindings* bindings = material->ApplyPassWithShader(*pass, GetDefaultPassContext(), shader, p);
        if (bindings == nullptr)
            continue;
        // Fetched inside the loop, so the sphere is built only once a pass has been applied; later
        // passes get the cached buffer.
        VertexBuffer* buffer = SkySphereBuffer(device);
        VertexChannelLayout* layout = SkySphereLayout();
        if (layout != nullptr)
            DrawSkyVertices(device, buffer, sizeof(SkySphereVertex), *layout, 0, s_Sky.sphereVertexCount, *bindings);
    }
    // In a native test run the buffers last for one sphere draw only, and the next draw builds
    // them again.
    if (IsRunningNativeTests())
        ReleaseSkyboxBuffers();
}

// Deletes the buffers only if the current device is the one that made them; otherwise it just
// forgets them. IsGfxDevice is asked first, before the device is fetched. Afterwards the device
// tag is null, so a second call deletes nothing and the next draw starts afresh.
void ReleaseSkyboxBuffers()
{
    if (IsGfxDevice() && &GetGfxDevice() == s_Sky.device)
    {
        GfxDevice& device = GetGfxDevice();
        if (s_Sky.faces != nullptr)
            device.DeleteBuffer(s_Sky.faces);
        if (s_Sky.sphere != nullptr)
            device.DeleteBuffer(s_Sky.sphere);
    }
    s_Sky.faces = nullptr;
    s_Sky.sphere = nullptr;
    s_Sky.sphereVertexCount = 0;
    s_Sky.device = nullptr;
}

// Has to run while the device still exists if the buffers are to be deleted and not merely
// forgotten.
void ReleaseLightingDeviceResources()
{
    ReleaseSkyboxBuffers();
}
