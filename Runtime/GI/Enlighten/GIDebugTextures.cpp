/*
 * Reads the GI data held for one system back into RGBA32 texels, makes a texture of them and draws
 * it over a finished frame. CreateDebugTexture asks GetDebugTextureSize for the size of one tile,
 * widens it for a terrain chunk group, then fills the texels from the atlas or through
 * FillDebugTexture. Systems are named by their input system hash and looked up in the runtime's
 * registry on each call, so no data pointer is held between calls. The drawing functions share
 * three lazily made materials, set their properties before applying a pass, and put back the
 * device matrices and viewport they change.
 */
#include "Runtime/GI/Enlighten/GIDebugTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GI/Enlighten/MetaPass.h"
#include "Runtime/GI/Kit/Debug.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const char* const kGIDebugSource = "Runtime/GI/Enlighten/GIDebugTextures";
const ColorRGBAf kGIDebugLineColour(0.49019608f, 0.6901961f, 0.98039216f, 0.37254903f);
const ColorRGBAf kGIDebugFrameColour(1.0f, 1.0f, 1.0f, 1.0f);
constexpr int32_t kGIDebugMaterialHideFlags = 61;

ShaderPropertyName s_GIDebugMainTex("_MainTex");
ShaderPropertyName s_GIDebugStaticUV1("_StaticUV1");
ShaderPropertyName s_GIDebugDecodeHDR("_Decode_HDR");
ShaderPropertyName s_GIDebugConvertToLinear("_ConvertToLinearSpace");
ShaderPropertyName s_GIDebugColor("_Color");

// Made once from their shaders; made again only when destroyed meanwhile.
PPtr<Material> s_GIDebugTextureMaterial;
// Shared by the bounds lines and the white frame, so each user has to set its own "_Color" before
// applying the pass.
PPtr<Material> s_GIDebugColorMaterial;
PPtr<Material> s_GIDebugUVMaterial;

// Returns the held material, or makes it from the named shader. A missing mapper or shader gives
// null and nothing is remembered about it, so the next draw looks the shader up again.
Material* GetGIDebugMaterial(PPtr<Material>& held, const char* shaderName)
{
    // A handle whose object was destroyed converts to null here, which is what leads to the
    // material being made anew.
    if (Material* material = held)
        return material;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateFromShader(shader, kGIDebugMaterialHideFlags);
    held = material;
    return material;
}

// Pass 0 of the material's active subshader with the global properties.
const VertexChannelBindings* ApplyGIDebugPass(Material& material)
{
    Shader* shader = material.GetShader();
    if (shader == nullptr)
        return nullptr;
    // The returned bindings feed the immediate-mode and mesh drawing; callers take null as "draw
    // nothing". Colours, floats and the lightmap scale and offset are set before this call, as the
    // pass is applied with the values of that moment.
    return material.ApplyPass(0, GetDefaultPassContext(), shader->GetActiveSubShaderIndex());
}

const EnlightenSceneMapping* GetGIDebugMapping()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

// Callers hold the input system hash, whereas the registry is keyed by the radiosity hash.
// GetRadiosityHash translates between them; passing the input hash straight to FindSystem would
// look under the wrong key.
RadiosityData* FindGIDebugSystemData(const Hash128& systemGuid)
{
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    return runtime != nullptr ? runtime->GetDataRegistry().FindSystem(runtime->GetRadiosityHash(systemGuid)) : nullptr;
}

// A quad over the viewport (unit square of the overlay's projection).
void DrawGIDebugQuad(GfxDevice& device, const VertexChannelBindings* bindings)
{
    device.ImmediateBegin(kPrimitiveQuads, bindings);
    // The coordinate is set ahead of its vertex because an immediate vertex takes the current
    // coordinate. Position and texture coordinate are equal at all four corners.
    device.ImmediateTexCoordAll(0, 0, 0);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateTexCoordAll(1, 0, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateTexCoordAll(1, 1, 0);
    device.ImmediateVertex(1, 1, 0);
    device.ImmediateTexCoordAll(0, 1, 0);
    device.ImmediateVertex(0, 1, 0);
    device.ImmediateEnd();
}

void SetGIDebugViewport(GfxDevice& device, const RectInt& rect)
{
    device.EmptyRectHook(rect);
    device.SetViewport(rect);
}

// The atlas rectangle at (x, y) of width x height into texels (zeroed),
// clipped to the texture; false when nothing of it lies inside.
bool ReadGIDebugAtlasRectangle(const Texture2D& atlas, int32_t x, int32_t y, int32_t width, int32_t height,
                               ColorRGBA32* texels)
{
    const int32_t atlasWidth = atlas.GetDataWidth(), atlasHeight = atlas.GetDataHeight();
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are made in 64 bits, so a large offset plus width cannot wrap round before it is
    // clipped to the atlas.
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, atlasWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + height, atlasHeight);
    // Also catches a zero or negative width or height, so the block below has at least one texel.
    if (x1 <= x0 || y1 <= y0)
        return false;
    const int32_t readWidth = int32_t(x1 - x0), readHeight = int32_t(y1 - y0);
    // The read goes through a tightly packed block because its rows are readWidth long, while
    // those of the destination are width long and may start further in.
    dynamic_array<ColorRGBA32> block(size_t(readWidth) * size_t(readHeight), ColorRGBA32(), kMemTempAlloc);
    if (!atlas.GetPixels32(x0, y0, readWidth, readHeight, 0, block.data(), 0))
        return false;
    // Texels clipped off on the left or top shift the target position. With x = -2 and width = 10
    // on a large atlas, x0 is 0 and readWidth 8, so each row lands in columns 2 to 9 and columns 0
    // and 1 keep their zeros.
    for (int32_t row = 0; row < readHeight; ++row)
        std::memcpy(texels + size_t(y0 - y + row) * size_t(width) + size_t(x0 - x),
                    block.data() + size_t(row) * size_t(readWidth), size_t(readWidth) * sizeof(ColorRGBA32));
    return true;
}

// The tiles of a terrain chunk group (nx by ny systems from the first).
bool FillGIDebugChunkGroup(const EnlightenSceneMapping& mapping, size_t firstSystem, int32_t nx, int32_t ny,
                           int32_t type, int32_t tileWidth, int32_t tileHeight, ColorRGBA32* texels)
{
    // The renderer of the first system stands for the whole terrain: every chunk's UV scale and
    // offset is asked for with it.
    const EnlightenRendererInformation* firstRenderer = mapping.GetSystemRenderer(int32_t(firstSystem));
    if (firstRenderer == nullptr)
        return false;
    const int32_t width = nx * tileWidth;
    dynamic_array<ColorRGBA32> tile(size_t(tileWidth) * size_t(tileHeight), ColorRGBA32(), kMemTempAlloc);
    // The group's systems are taken as consecutive entries of m_Systems. Their order does not
    // decide where a tile goes; the UV offset below does. One failing chunk fails the whole group.
    for (int64_t i = 0; i < int64_t(nx) * ny; ++i)
    {
        const size_t index = firstSystem + size_t(i);
        if (index >= mapping.m_Systems.size())
            return false;
        const Hash128& chunk = mapping.m_Systems[index].inputSystemHash;
        Vector4f st;
        if (!FillDebugTexture(chunk, type, tile.data(), int32_t(tile.size())) ||
            !mapping.GetTerrainChunkUVScaleOffset(st, firstRenderer->renderer, chunk) || st.x == 0.0f ||
            st.y == 0.0f)
            return false;
        // Offset divided by scale gives the chunk's cell, and the added 0.5 rounds to the nearest
        // one. With st.x = 0.25 and st.z = 0.5 the sum is 2.5, which truncates to column 2; an
        // offset of 0.4999 still gives column 2. The zero test on st.x and st.y above keeps the
        // division valid.
        const int32_t cx = int32_t(st.z / st.x + 0.5f), cy = int32_t(st.w / st.y + 0.5f);
        // A cell outside the group would make the copy below write beyond texels.
        if (cx < 0 || cy < 0 || cx >= nx || cy >= ny)
            return false;
        // Copied row by row, as one row of the result spans nx tiles.
        for (int32_t row = 0; row < tileHeight; ++row)
            std::memcpy(texels + size_t(cy * tileHeight + row) * size_t(width) + size_t(cx * tileWidth),
                        tile.data() + size_t(row) * size_t(tileWidth), size_t(tileWidth) * sizeof(ColorRGBA32));
    }
    return true;
}
} // namespace

void ReleaseGIDebugMaterials()
{
    // The list holds pointers to the handles, so the reset reaches the statics themselves. Calling
    // this twice is harmless: an empty handle has nothing to destroy.
    for (PPtr<Material>* held : {&s_GIDebugTextureMaterial, &s_GIDebugColorMaterial, &s_GIDebugUVMaterial})
    {
        if (Material* material = *held)
            Object::DestroySingleObject(material);
        *held = PPtr<Material>();
    }
}

bool GetDebugTextureSize(const Hash128& systemGuid, int32_t type, int32_t& width, int32_t& height)
{
    RadiosityData* data = FindGIDebugSystemData(systemGuid);
    if (data == nullptr)
        return false;
    switch (type)
    {
        case 0:
        case 3:
        case 4:
            // The atlas-based types have the size of the core's output texture, which differs from
            // the albedo size used by types 1 and 2.
            return data->systemCore != nullptr &&
                   Enlighten::GetTextureSize(data->systemCore, Enlighten::kTextureKindOutput, &width, &height);
        case 1:
        case 2:
            return data->GetTextureSize(width, height);
        case 7:
        {
            // A missing workspace becomes -1, so it takes the same exit as a workspace without
            // points.
            const int32_t n = data->inputWorkspace != nullptr
                                  ? Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace)
                                  : -1;
            if (n <= 0)
                return false;
            // Lays the points out in a nearly square grid. Ten points give width 3 and height 10 /
            // 3 + 1 = 4, so 12 texels; nine points also give 3 x 4. The extra row means that width
            // x height is always more than n, so no point is cut off.
            width = std::max(1, int32_t(std::sqrt(double(n))));
            height = n / width + 1;
            return true;
        }
        default:
            return false;
    }
}

// Count is the capacity of destination in texels. Types 0, 3 and 4 return false here because
// CreateDebugTexture reads them from the atlas instead.
bool FillDebugTexture(const Hash128& systemGuid, int32_t type, ColorRGBA32* destination, int32_t count)
{
    if (destination == nullptr || count <= 0)
        return false;
    if (type == 1 || type == 2)
    {
        RadiosityData* data = FindGIDebugSystemData(systemGuid);
        int32_t width = 0, height = 0;
        // The product is compared in 64 bits and must fit the capacity, since the copy below
        // writes width x height texels without a further check.
        if (data == nullptr || !data->GetTextureSize(width, height) || int64_t(width) * height > count)
            return false;
        // The getters may have to create the system's runtime buffers first, so asking for a debug
        // texture can allocate them.
        const uint8_t* source = type == 1 ? data->GetAlbedoTextureData() : data->GetEmissionTextureData();
        if (source == nullptr)
            return false;
        std::memcpy(destination, source, size_t(width) * size_t(height) * 4);
        return true;
    }
    if (type == 7)
    {
        dynamic_array<GIInputLightingDebugPoint> points(kMemTempAlloc);
        if (!GetInputLightingDebugPoints(systemGuid, points))
            return false;
        // Texels without a point stay zero, alpha included, while those with a point get alpha 1
        // below. That tells a black lit point from padding.
        std::memset(static_cast<void*>(destination), 0, size_t(count) * sizeof(ColorRGBA32));
        // Surplus points are dropped when the destination is smaller than the point list.
        const size_t n = std::min(points.size(), size_t(count));
        for (size_t i = 0; i < n; ++i)
        {
            ColorRGBAf lit = points[i].lit;
            lit.a = 1.0f;
            destination[i] = ConvertColorToRGBA32(lit);
        }
        return true;
    }
    return false;
}

// Clears points first, so a failed call leaves the array empty and not with the points of an
// earlier system.
bool GetInputLightingDebugPoints(const Hash128& systemGuid, dynamic_array<GIInputLightingDebugPoint>& points)
{
    points.clear();
    EnlightenRuntimeManager* runtime = GetEnlightenRuntimeManager();
    RadiosityData* data = FindGIDebugSystemData(systemGuid);
    HLRTManager* manager = runtime != nullptr ? runtime->GetUpdateManager() : nullptr;
    if (data == nullptr || data->inputWorkspace == nullptr || manager == nullptr)
        return false;
    const uint32_t size = Enlighten::CalcInputLightingBufferSize(data->inputWorkspace);
    if (size == 0)
        return false;
    // The copy is made into a 16-byte aligned buffer owned by this function; there is no return
    // between here and the free below, apart from the failed allocation.
    void* buffer = Geo::GeoAlignedMalloc(size, 16, kGIDebugSource, __LINE__, "inputLightingBufferSize 16");
    if (buffer == nullptr)
        return false;
    Enlighten::CopyInputLightingBufferInfo info;
    info.m_SystemGuid = Geo::GeoGuid{systemGuid.u64[0], systemGuid.u64[1]};
    info.m_Buffer = buffer;
    info.m_BufferSize = size;
    manager->EnqueueOrExecute(Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo>(
        &Enlighten::MultithreadCpuWorker::CopyInputLightingBuffer, info));
    // The command may still be queued at this point. The flush has to come before the buffer is
    // read, and also before it is freed, because the command writes through info.m_Buffer.
    manager->FlushCommands();
    const int32_t n = Enlighten::GetNumberOfPointsInInputWorkspace(data->inputWorkspace);
    for (int32_t i = 0; i < n; ++i)
    {
        Enlighten::InputWorkspaceDebugPoint point;
        Enlighten::InputWorkspaceLitDebugPoint lit;
        // Both reads must succeed for a point to be recorded. The first failure ends the loop with
        // a break, not a return, so the buffer is still freed and the points gathered so far are
        // kept with a result of true.
        if (!Enlighten::GetInputWorkspaceDebugPoint(data->inputWorkspace, &point, i) ||
            !Enlighten::GetInputWorkspaceLitDebugPoint(data->inputWorkspace, &lit, i, buffer))
            break;
        GIInputLightingDebugPoint record;
        record.position = Vector4f(point.m_Position.x, point.m_Position.y, point.m_Position.z, point.m_Position.w);
        record.normal = Vector4f(point.m_Normal.x, point.m_Normal.y, point.m_Normal.z, point.m_Normal.w);
        record.lit = ColorRGBAf(lit.m_Lit.x, lit.m_Lit.y, lit.m_Lit.z, lit.m_Lit.w);
        points.push_back(record);
    }
    Geo::GeoAlignedFree(buffer, kGIDebugSource, __LINE__, "inputLightingBuffer");
    return true;
}

// Gives null as soon as a step fails; the texture object is made only after all texels have been
// gathered, so no half-filled texture is left behind.
Texture2D* EnlightenRuntimeManager::CreateDebugTexture(const Hash128& systemGuid, int32_t type)
{
    int32_t w = 0, h = 0;
    if (!GetDebugTextureSize(systemGuid, type, w, h) || w <= 0 || h <= 0)
        return nullptr;
    const EnlightenSceneMapping* mapping = GetGIDebugMapping();
    const EnlightenSystemInformation* system = mapping != nullptr ? mapping->GetSystemByHash(systemGuid) : nullptr;
    if (system == nullptr)
        return nullptr;
    // Anything but a valid chunk group is treated as a single tile, and the counts are set back to
    // 1 since the call may have written to them.
    int32_t nx = 1, ny = 1;
    const bool group = mapping->GetTerrainChunkCounts(nx, ny, systemGuid) && nx > 0 && ny > 0;
    if (!group)
        nx = ny = 1;

    // Neighbouring chunks share their border texels in the atlas layout, but not in the other
    // types. Two chunks of 33 texels give 2 x 32 + 1 = 65 for an atlas type and 2 x 33 = 66
    // otherwise; a single tile gives w either way.
    const bool fromAtlas = type == 0 || type == 3 || type == 4;
    const int64_t width = fromAtlas ? int64_t(nx) * (w - 1) + 1 : int64_t(nx) * w;
    const int64_t height = fromAtlas ? int64_t(ny) * (h - 1) + 1 : int64_t(ny) * h;
    // The limit also keeps the later int32 products in range: 16384 x 16384 is 268,435,456.
    if (width > 16384 || height > 16384)
        return nullptr;
    const int32_t W = int32_t(width), H = int32_t(height);
    dynamic_array<ColorRGBA32> texels(size_t(W) * size_t(H), ColorRGBA32(0, 0, 0, 0), kMemTempAlloc);
    if (fromAtlas)
    {
        // Type 4 reads the second atlas texture, types 0 and 3 the first. For a chunk group one
        // read from this system's atlas offset covers all tiles.
        Texture2D* atlas = FindAtlasTexture(system->radiositySystemHash, type == 4 ? 1 : 0);
        if (atlas == nullptr ||
            !ReadGIDebugAtlasRectangle(*atlas, system->atlasOffsetX, system->atlasOffsetY, W, H, texels.data()))
            return nullptr;
    }
    else if (!group)
    {
        if (!FillDebugTexture(systemGuid, type, texels.data(), W * H))
            return nullptr;
    }
    else if (!FillGIDebugChunkGroup(*mapping, size_t(system - mapping->m_Systems.data()), nx, ny, type, w, h,
                                    texels.data()))
    {
        // The index passed above is a pointer difference, which relies on GetSystemByHash
        // returning an element of m_Systems itself and not of a copy.
        return nullptr;
    }

    const std::string name = FormatString("Tavix GI textype:%d (%dx%d)", type, W, H);
    Texture2D* texture = CreateGITexture(W, H, type, name.c_str());
    if (texture == nullptr)
        return nullptr;
    texture->SetPixels32(0, texels.data(), W * H);
    texture->UploadTexture(true);
    return texture;
}

Hash128 EnlightenRuntimeManager::GetDebugTextureHash(const Hash128& systemGuid, int32_t type) const
{
    // Starts from the system's hash and feeds each result back in as the seed of the next, so the
    // order of the steps is part of the value.
    Hash128 hash = systemGuid;
    const int32_t typeValue = type;
    SpookyHash128(&typeValue, sizeof(typeValue), &hash.u64[0], &hash.u64[1]);
    // The counters make the hash change when the data behind a type may have changed: albedo and
    // emission follow m_AlbedoCounter, types 3, 4 and 7 m_TextureCounter. Other types mix in no
    // counter and depend on system and type alone.
    if (type == 1 || type == 2)
        SpookyHash128(&m_AlbedoCounter, sizeof(m_AlbedoCounter), &hash.u64[0], &hash.u64[1]);
    else if (type == 3 || type == 4 || type == 7)
        SpookyHash128(&m_TextureCounter, sizeof(m_TextureCounter), &hash.u64[0], &hash.u64[1]);
    return hash;
}

void SetGIDebugLightmapST(const Vector4f& scaleOffset)
{
    // Both the static and the dynamic vector are set, so a debug pass gets the same mapping
    // whichever it reads. These are device-wide values, not material properties, and have to be in
    // place before the pass is applied.
    BuiltinParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    builtins.SetVectorParam(kShaderVecLightmapST, scaleOffset);
    builtins.SetVectorParam(kShaderVecDynamicLightmapST, scaleOffset);
}

Vector4f GetGIDebugDecodeValues(int32_t type)
{
    const float d = type == 2 ? 97.0f : type == 3 ? 5.0f : -1.0f;
    return Vector4f(d, 1.0f, 0.0f, 0.0f);
}

bool GetGIDebugConvertsToLinear(int32_t type)
{
    return (type == 2 || type == 3) && GetActiveColorSpace() == 0;
}

void GetGIDebugTextureFit(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight,
                          float fitScale, int32_t& width, int32_t& height)
{
    // A texture without area yields 0 x 0 and so avoids dividing by zero below.
    width = height = 0;
    if (textureWidth <= 0 || textureHeight <= 0)
        return;
    const int32_t a = int32_t((float(screenWidth) - 10.0f + 0.5f) * fitScale);
    const int32_t b = int32_t((float(screenHeight) - 10.0f + 0.5f) * fitScale);
    const float r = float(textureHeight) / float(textureWidth);
    // Fits the width first and lets the height limit it. For a 1920 x 1080 screen and scale 0.5, a
    // is 955 and b 535. A 200 x 100 texture gives height min(477, 535) = 477 and width 954; a 100
    // x 200 one gives min(1910, 535) = 535 and width 267.
    height = std::min(int32_t(float(a) * r), b);
    width = int32_t(float(height) / r);
}

void DrawGIDebugBounds(const AABB& bounds)
{
    if (!IsGfxDevice())
        return;
    Material* material = GetGIDebugMaterial(s_GIDebugColorMaterial, "Unlit/Color");
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // The bounds are drawn as they are, without an object transform, so the world matrix becomes
    // identity for the lines. View and projection are left as the caller set them.
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    material->SetColor(s_GIDebugColor.GetID(), kGIDebugLineColour);
    const VertexChannelBindings* bindings = ApplyGIDebugPass(*material);
    if (bindings != nullptr)
    {
        const Vector3f c = bounds.GetCenter();
        const Vector3f e = bounds.GetExtent() * 1.01f;
        const Vector3f lo = c - e, hi = c + e;
        // The four corners of a face at height y, in order round it.
        auto face = [&](float y) {
            device.ImmediateBegin(kPrimitiveLines, bindings);
            // The first corner is repeated at the end, so four segments close the loop.
            const float xs[5] = {lo.x, hi.x, hi.x, lo.x, lo.x};
            const float zs[5] = {lo.z, lo.z, hi.z, hi.z, lo.z};
            for (int i = 0; i < 4; ++i)
            {
                device.ImmediateVertex(xs[i], y, zs[i]);
                device.ImmediateVertex(xs[i + 1], y, zs[i + 1]);
            }
            device.ImmediateEnd();
        };
        face(lo.y);
        face(hi.y);
        // The four upright edges join equal corners of the two faces: 4 + 4 + 4 lines in all.
        const float xs[4] = {lo.x, hi.x, hi.x, lo.x};
        const float zs[4] = {lo.z, lo.z, hi.z, hi.z};
        for (int i = 0; i < 4; ++i)
        {
            device.ImmediateBegin(kPrimitiveLines, bindings);
            device.ImmediateVertex(xs[i], lo.y, zs[i]);
            device.ImmediateVertex(xs[i], hi.y, zs[i]);
            device.ImmediateEnd();
        }
    }
    // Reached also when the pass gave no bindings, so the matrix is restored on that path too.
    device.SetWorldMatrix(world);
}

void DrawGIDebugRendererUVs(int32_t uvSet, Object& renderer)
{
    (void)uvSet; // the real-time lightmap UVs ("_StaticUV1" 0) are the only set drawn
    // Any other kind of renderer casts to null and draws nothing.
    const MeshRenderer* meshRenderer = dynamic_cast<const MeshRenderer*>(&renderer);
    Mesh* mesh = meshRenderer != nullptr ? meshRenderer->GetSharedMesh() : nullptr;
    if (mesh == nullptr)
        return;
    // Identity scale and offset serve a renderer that the scene mapping does not know; otherwise
    // the UVs are placed where the renderer lies within its system.
    Vector4f st(1.0f, 1.0f, 0.0f, 0.0f);
    if (const EnlightenSceneMapping* mapping = GetGIDebugMapping())
        if (const EnlightenRendererInformation* information = mapping->GetRendererInformation(renderer.GetInstanceID()))
            st = information->dynamicLightmapSTInSystem;
    Material* material = GetGIDebugMaterial(s_GIDebugUVMaterial, "Hidden/GIDebug/UV1sAsPositions");
    if (material == nullptr)
        return;
    material->SetColor(s_GIDebugColor.GetID(), kGIDebugLineColour);
    material->SetFloat(s_GIDebugStaticUV1.GetID(), 0.0f);
    SetGIDebugLightmapST(st);
    const VertexChannelBindings* bindings = ApplyGIDebugPass(*material);
    if (bindings == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Switched on only after the last early return, so the switch back below is always reached.
    device.SetWireframe(true);
    for (int32_t subMesh = 0; subMesh < mesh->GetSubMeshCount(); ++subMesh)
        DrawMeshRaw(*bindings, *mesh, subMesh);
    device.SetWireframe(false);
}

// Draws the frame, the texture and then the UV lines, each over the one before. The lines follow
// only when both others were drawn and the renderer's ID still resolves to the very object passed
// in.
void DrawGIDebugTexture(Texture2D* texture, int32_t uvSet, Object* renderer, int32_t type, float fitScale)
{
    if (texture == nullptr || !IsGfxDevice())
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Taken before anything is changed, because the overlay replaces the viewport and all three
    // matrices.
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();

    int32_t w = 0, h = 0;
    GetGIDebugTextureFit(screen->GetWidth(), screen->GetHeight(), texture->GetDataWidth(), texture->GetDataHeight(),
                         fitScale, w, h);
    Matrix4x4f ortho;
    // Maps 0 to 1 in x and y onto the whole viewport, with the y limits given in reverse; hence
    // the quad needs no pixel sizes and the viewport alone places it.
    ortho.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);

    bool frameDrawn = false, textureDrawn = false;
    if (Material* frame = GetGIDebugMaterial(s_GIDebugColorMaterial, "Unlit/Color"))
    {
        // One pixel larger than the texture on each side: a 954 x 477 texture at (5, 5) gets a 956
        // x 479 quad at (4, 4), of which a one-pixel rim stays visible.
        SetGIDebugViewport(device, RectInt(4, 4, w + 2, h + 2));
        frame->SetColor(s_GIDebugColor.GetID(), kGIDebugFrameColour);
        if (const VertexChannelBindings* bindings = ApplyGIDebugPass(*frame))
        {
            DrawGIDebugQuad(device, bindings);
            frameDrawn = true;
        }
    }
    if (Material* shown = GetGIDebugMaterial(s_GIDebugTextureMaterial, "Hidden/GIDebug/TextureUV"))
    {
        SetGIDebugViewport(device, RectInt(5, 5, w, h));
        shown->SetTexture(s_GIDebugMainTex.GetID(), texture, texture->GetInstanceID());
        shown->SetFloat(s_GIDebugStaticUV1.GetID(), 0.0f);
        const Vector4f decode = GetGIDebugDecodeValues(type);
        // The decode vector travels as a colour only because it has four float components.
        shown->SetColor(s_GIDebugDecodeHDR.GetID(), ColorRGBAf(decode.x, decode.y, decode.z, decode.w));
        shown->SetFloat(s_GIDebugConvertToLinear.GetID(), GetGIDebugConvertsToLinear(type) ? 1.0f : 0.0f);
        // The texture is shown whole, so the mapping is identity here; the UV lines afterwards set
        // the renderer's own.
        SetGIDebugLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        if (const VertexChannelBindings* bindings = ApplyGIDebugPass(*shown))
        {
            DrawGIDebugQuad(device, bindings);
            textureDrawn = true;
        }
    }
    // A terrain's UVs would come from the terrain module, which this engine has not.
    if (frameDrawn && textureDrawn && renderer != nullptr &&
        FindMeshRendererByID(renderer->GetInstanceID()) == renderer)
        DrawGIDebugRendererUVs(uvSet, *renderer);

    // Restored only after the UV lines, which still need the texture's viewport to lie over it.
    SetGIDebugViewport(device, viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
