#pragma once
// FlareManager: the lens flares of lights, faded per camera and drawn after
// the camera's scene.
//
// Lights hold a flare handle (AddFlare; an entry's index, reused after
// DeleteFlare) and refresh its entry with UpdateFlare. Every camera whose
// game object carries an enabled FlareLayer has an array of faded
// visibility values, one per entry (AddCamera / RemoveCamera). When such a
// camera renders, RenderFlares first runs the occlusion jobs (10 flares per
// job: inside the viewport and, unless directional, nearer than the far
// plane, and no collider on the ray from the camera), which move each value
// towards 1 or 0 (fading out at half the speed), then writes the visible
// flares' elements as quads with geometry jobs of 64 elements into one
// dynamic-VBO chunk and draws them in view space through the material of
// "Hidden/Internal-Flare", one draw per run of flares sharing a texture.
//
// The manager is made on first use and destroyed at shutdown. Main thread
// only; occlusion jobs write only their own flares' values, geometry jobs
// only their own part of the chunk, both waited for before the main thread
// reads their results.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class IRaycast;
class Material;
struct EffectVertex;

struct FlareEntry
{
    ColorRGBAf color;      // light colour times intensity
    Vector3f position;     // world position; a directional source's forward direction
    int32_t flare;         // instance ID of the Flare
    int32_t layers;        // layer mask of the source's game object
    int32_t ignoreLayers;  // layers whose colliders do not occlude it
    float brightness;      // strength multiplier
    float fadeSpeed;       // visibility change per second
    bool directional;
    bool used;             // false: a free slot
};

// One occlusion job's flares (label TempJobAlloc, freed by the job).
struct alignas(16) FlareOcclusionJobData
{
    enum { kFlareCount = 10 };
    FlareEntry* entries[kFlareCount];
    float* brightness[kFlareCount];
    Vector3f viewportPoints[kFlareCount];
    int32_t count;
    float farClip;
    Vector3f cameraPosition;
    // Taken on the main thread: the delta time while the world plays, else
    // 1; and the raycast interface (null: nothing occludes).
    float timeStep;
    IRaycast* raycast;
};

// One geometry job's elements (label TempJobAlloc, freed by the job).
struct alignas(16) FlareGeometryJobData
{
    enum { kElementCount = 64 };
    GeometryJobData output;
    FlareElement elements[kElementCount];
    float intensities[kElementCount];
    ColorRGBAf lightColors[kElementCount];
    int32_t layouts[kElementCount];
    Vector3f viewPositions[kElementCount];
    Vector2f halfTexels[kElementCount];
    int32_t elementCount;
    int32_t quadCount;
    uint8_t linear;  // the active colour space is linear
};

class FlareManager
{
public:
    typedef std::map<const Camera*, std::vector<float>> BrightnessMap;

    // The manager, made on first call.
    static FlareManager& Get();
    // The manager when one was made; null otherwise.
    static FlareManager* GetIfExists();

    FlareManager();
    ~FlareManager();
    FlareManager(const FlareManager&) = delete;
    FlareManager& operator=(const FlareManager&) = delete;

    // The first free slot (its values set to 0 for every camera, its other
    // fields as they were), else a new entry: position 0, no flare, all
    // layers, ignoring none, brightness 0, fade speed 3.
    int32_t AddFlare();
    void UpdateFlare(int32_t handle, Flare* flare, const Vector3f& position, bool directional, const ColorRGBAf& color,
                     int32_t layers, int32_t ignoreLayers, float brightness, float fadeSpeed);
    // Frees the slot for a later AddFlare.
    void DeleteFlare(int32_t handle);
    // The camera's values restart at 0, one per entry (a null camera is a
    // key like any other, which no rendering camera matches).
    void AddCamera(const Camera* camera);
    void RemoveCamera(const Camera* camera);

    // The occlusion jobs of the current camera, waited for.
    void UpdateVisibility();
    // UpdateVisibility, then the current camera's visible flares.
    void RenderFlares();

    const std::vector<FlareEntry>& GetEntries() const { return m_Entries; }
    const BrightnessMap& GetBrightnessMap() const { return m_Brightness; }
    // Null for a camera without values.
    std::vector<float>* FindBrightness(const Camera* camera);
    Material* GetMaterial() const;

private:
    BrightnessMap m_Brightness;
    std::vector<FlareEntry> m_Entries;
    PPtr<Material> m_Material;
};

// Destroys the manager now (shutdown does it too); the next Get makes a new
// one, which looks its shader up again.
void DestroyFlareManager();

void FlareOcclusionJob(void* data);
void FlareGeometryJob(void* data);

// The cell [u0, u1] x [v0, v1] (v from the top of the image) of image index
// k in a texture layout, inset by the half texel (hx, hy). Layouts above 5
// are grids of (layout - 1) cells a side; a negative layout or index is
// taken as 0.
struct FlareCell
{
    float u0, u1, v0, v1;
};
FlareCell GetFlareTextureCell(int32_t layout, int32_t imageIndex, float hx, float hy);

// One element's quad: four vertices at the flare's view depth, centred on
// the line from the flare's view position towards the view axis.
void WriteFlareElementVertices(const FlareElement& element, const Vector3f& viewPosition, float intensity,
                               const ColorRGBAf& lightColor, int32_t layout, const Vector2f& halfTexel, bool linear,
                               EffectVertex* out);
