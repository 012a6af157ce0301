#pragma once
// HaloManager: the glowing discs around lights. A light with a halo holds a
// handle from AddHalo and refreshes its record with UpdateHalo. The manager
// is a custom renderable at render queue 3000: when the forward loop reaches
// that queue it takes every halo into the current camera's view space, keeps
// those at least one radius in front of the camera and on its culling mask,
// writes 21 vertices per halo (one triangle strip, consecutive halos joined
// by degenerate triangles) with geometry jobs of 64 halos straight into one
// dynamic-VBO chunk, and draws the chunk once through the material of
// "Hidden/Internal-Halo".
//
// One manager exists from start-up (CreateHaloManager) to shutdown. Main
// thread only; the geometry jobs read their own copies of the records.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Material;
struct EffectVertex;

// One halo (40 bytes; array order is drawing order).
struct Halo
{
    Vector3f position;      // world
    Vector3f viewPosition;  // rewritten by every render
    ColorRGBA32 color;
    float size;             // radius in world units
    int32_t handle;
    uint32_t layers;        // layer mask
};
static_assert(sizeof(Halo) == 40);

// The job block of up to 64 halos (2592 bytes, the count at byte 2584). The
// device fills the output record before the job runs; the job frees the
// block (label TempJobAlloc).
struct alignas(16) HaloJobData
{
    enum { kHaloCount = 64 };
    GeometryJobData output;
    Halo halos[kHaloCount];
    int32_t count;
    // Captured on the main thread: the active colour space is linear.
    uint8_t linear;
};
static_assert(sizeof(HaloJobData) == 2592);

class HaloManager : public CustomRenderable
{
public:
    enum
    {
        kRenderQueue = 3000,
        kVerticesPerHalo = 21,
    };

    HaloManager() = default;
    HaloManager(const HaloManager&) = delete;
    HaloManager& operator=(const HaloManager&) = delete;

    // A halo at the origin, colour (0, 0, 0, 255), size 1, layer mask 1;
    // its handle is the last record's + 1, or 1 for an empty list.
    int32_t AddHalo();
    // Overwrites the record of the handle; nothing for an unknown handle.
    void UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layers, float size);
    // Removes the record of the handle, the rest keeping their order.
    void DeleteHalo(int32_t handle);

    void AddAsRenderNode(RenderNodeQueue& queue, uint32_t value) override;
    void RenderRenderable(const CullingOutput& output, ShaderKeywordSet& keywords) override;

    const std::vector<Halo>& GetHalos() const { return m_Halos; }
    // The halo material once a render made it (null before, or without
    // the shader).
    Material* GetMaterial() const;

private:
    Material* GetOrCreateMaterial();

    std::vector<Halo> m_Halos;
    PPtr<Material> m_Material;
};

// Creates the manager (label Default, 16-byte aligned) and registers it with
// the render manager at queue 3000 (when one exists); nothing when made.
void CreateHaloManager();
// Unregisters and frees it (its material too, when still alive).
void DestroyHaloManager();
HaloManager& GetHaloManager();
HaloManager* GetHaloManagerPtr();

// The geometry job: 21 vertices per halo of its block (nothing when the
// device had no memory), then frees the block.
void HaloGeometryJob(void* data);
// One halo's 21 vertices; the colour faded near the camera first, then
// taken to linear space when asked.
void WriteHaloVertices(const Halo& halo, bool linear, EffectVertex* out);
