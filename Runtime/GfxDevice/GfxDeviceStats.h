#pragma once
// The device's frame statistics: draw counters of the current frame, the
// batching counters, frame timing and the screen parameters the memory
// estimate uses. Each device keeps a current and a saved record
// (GfxDevice::SaveFrameStats / RestoreFrameStats) and a copy of the last
// finished frame.
//
// Owned by the device's thread.

#include <cstdint>

struct GfxBatchStats
{
    uint32_t batches = 0;
    uint32_t objects = 0;
    uint32_t primitives = 0;
    uint32_t vertices = 0;

    void Add(uint32_t addPrimitives, uint32_t addVertices, uint32_t addObjects)
    {
        ++batches;
        objects += addObjects;
        primitives += addPrimitives;
        vertices += addVertices;
    }
    void AddCounts(const GfxBatchStats& other)
    {
        batches += other.batches;
        objects += other.objects;
        primitives += other.primitives;
        vertices += other.vertices;
    }
};

// The counters of one frame; save and restore copy exactly these.
struct GfxDrawStats
{
    uint32_t batches = 0;           // one per DrawBuffers call
    uint32_t drawCalls = 0;
    uint32_t primitives = 0;
    uint32_t primitivesAlt = 0;     // the second primitive counter (back ends count both)
    uint32_t vertices = 0;
    uint32_t renderTargetChanges = 0;
    uint32_t setPassCalls = 0;
    uint32_t renderTextureGrabs = 0;   // copies of the active target into render textures
    GfxBatchStats staticBatching;
    GfxBatchStats dynamicBatching;
    double dynamicBatchingTime = 0.0;  // seconds
    float renderTime = 0.0f;           // seconds between BeginFrameStats and EndFrameStats
    uint32_t skinnedMeshes = 0;        // meshes the device skinned this frame
    uint32_t skinnedVertices = 0;

    void AddDraw(uint32_t primitiveCount, uint32_t vertexCount)
    {
        ++drawCalls;
        primitives += primitiveCount;
        primitivesAlt += primitiveCount;
        vertices += vertexCount;
    }
    // Adds another record's counts and batching time; the frame time stays
    // this record's (each thread times its own side of a frame).
    void AddCounts(const GfxDrawStats& other)
    {
        batches += other.batches;
        drawCalls += other.drawCalls;
        primitives += other.primitives;
        primitivesAlt += other.primitivesAlt;
        vertices += other.vertices;
        renderTargetChanges += other.renderTargetChanges;
        setPassCalls += other.setPassCalls;
        renderTextureGrabs += other.renderTextureGrabs;
        staticBatching.AddCounts(other.staticBatching);
        dynamicBatching.AddCounts(other.dynamicBatching);
        dynamicBatchingTime += other.dynamicBatchingTime;
        skinnedMeshes += other.skinnedMeshes;
        skinnedVertices += other.skinnedVertices;
    }
};

class GfxDeviceStats
{
public:
    virtual ~GfxDeviceStats() {}

    // Stores width and height; a negative size or sample count keeps the
    // stored one. Screen memory = width x height x (sizeB + max(samples, 1)
    // x (sizeA + sizeC)) bytes.
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t sizeA, int32_t sizeB, int32_t sizeC,
                                 int32_t samples);
    virtual void ReservedStatsHook() {}

    // Frame timing: BeginTiming records the start (seconds since start-up),
    // EndTiming adds the time since then to the render time.
    void BeginTiming();
    void EndTiming();
    bool IsTiming() const { return m_Timing; }
    double GetTimingStart() const { return m_TimingStart; }

    // Clears the counters of the frame (not the screen parameters).
    void ResetFrame() { m_Draw = GfxDrawStats(); }

    GfxDrawStats& GetDrawStats() { return m_Draw; }
    const GfxDrawStats& GetDrawStats() const { return m_Draw; }

    int32_t GetScreenWidth() const { return m_ScreenWidth; }
    int32_t GetScreenHeight() const { return m_ScreenHeight; }
    int64_t GetScreenBytes() const { return m_ScreenBytes; }

    // Bytes held by render textures' surfaces (not reset per frame).
    void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }

private:
    GfxDrawStats m_Draw;
    bool m_Timing = false;
    double m_TimingStart = 0.0;
    int32_t m_ScreenWidth = 64;
    int32_t m_ScreenHeight = 64;
    int32_t m_ScreenSizeA = 4;
    int32_t m_ScreenSizeB = 4;
    int32_t m_ScreenSizeC = 4;
    int32_t m_ScreenSamples = 0;
    int64_t m_ScreenBytes = 49152;
    int64_t m_RenderTextureBytes = 0;
};
