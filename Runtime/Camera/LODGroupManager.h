#pragma once
// Level-of-detail selection: one record per group and, per camera, each
// group's level mask and fade, computed at most once per millisecond.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Camera;

constexpr int32_t kMaximumLODLevels = 8;

// Fade-mode bit patterns beside a positive cross-fade width.
constexpr uint32_t kLODFadeDistance = 0x80000000u;          // -0.0
constexpr uint32_t kLODFadeAnimated = 0x80000001u;
constexpr uint32_t kLODFadeAnimatedBothWays = 0x80000003u;  // also animates coming from the closer level

struct LODGroupRecord
{
    Vector3f worldReferencePoint;
    float level0Start = 0.0f;      // where the distance fade of level 0 begins
    float cullDistance = 0.0f;
    int32_t levelCount = 0;
    float thresholds[kMaximumLODLevels] = {};
    uint32_t fadeModes[kMaximumLODLevels] = {};  // a float width, or a pattern above
    int32_t forcedMask = 0;
};

struct CameraLODParameters
{
    bool orthographic = false;
    Vector3f position;
    float fieldOfView = 60.0f;  // degrees
    float orthographicSize = 5.0f;
};

struct CameraLODData
{
    const Camera* camera = nullptr;
    double lastTime = -1.0;
    dynamic_array<uint8_t> masks;
    dynamic_array<float> fades;
};

class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // Record 0 is reserved; real groups start at 1.
    dynamic_array<LODGroupRecord>& GetGroups() { return m_Groups; }
    float lodBias = 1.0f;
    int32_t maximumLODLevel = 0;
    float fadeDuration = 0.5f;

    // The camera's masks and fades, one per group record; recomputed unless
    // the camera computed them less than a millisecond ago.
    void CalculateLODMasks(const CameraLODParameters& parameters, const Camera* camera, float deltaTime,
                           const uint8_t*& masks, const float*& fades, int32_t& count);
    void GarbageCollectCameraData();
    void RemoveCamera(const Camera* camera);
    int32_t GetCameraDataCount() const { return static_cast<int32_t>(m_CameraData.size()); }

private:
    void SelectLevel(const LODGroupRecord& group, float distance, int32_t startLevel, uint32_t startMask,
                     float fadeStep, uint8_t& mask, float& fade) const;
    void DestroyCameraData(size_t index);

    dynamic_array<LODGroupRecord> m_Groups;
    dynamic_array<CameraLODData*> m_CameraData;
};

// The fade value of one renderer of group g whose levels are rendererMask.
float CalculateLODFade(int32_t group, uint8_t rendererMask, const uint8_t* masks, const float* fades);

// The process-wide manager: made by the run-time initialisation, destroyed
// with every camera's data at clean-up; null outside that span.
LODGroupManager* GetLODGroupManager();
// The camera's manager list: one entry per manager slot, null where no
// manager is; no module adds managers in this build.
void CollectLODGroupManagers(const Camera& camera, dynamic_array<LODGroupManager*>& managers, bool skipModules);
