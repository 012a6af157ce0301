#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
float AsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

LODGroupManager* s_LODGroupManager = nullptr;

// The quality level's bias and maximum level reach the manager when the
// quality settings apply a level.
void SetLODBias(float bias)
{
    if (s_LODGroupManager != nullptr)
        s_LODGroupManager->lodBias = bias;
}

void SetMaximumLODLevel(int32_t level)
{
    if (s_LODGroupManager != nullptr)
        s_LODGroupManager->maximumLODLevel = level;
}

void CreateLODGroupManager(void*)
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = TAVIX_NEW(LODGroupManager, kMemRenderer)();
    SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    hooks.setLODBias = &SetLODBias;
    hooks.setMaximumLODLevel = &SetMaximumLODLevel;
}

void DestroyLODGroupManager(void*)
{
    SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    hooks.setLODBias = nullptr;
    hooks.setMaximumLODLevel = nullptr;
    TAVIX_DELETE(s_LODGroupManager, kMemRenderer);
    s_LODGroupManager = nullptr;
}

RuntimeInitializeAndCleanup s_LODGroupManagerInit(CreateLODGroupManager, DestroyLODGroupManager, 0);

bool IsAnimated(uint32_t mode)
{
    return mode == kLODFadeAnimated || mode == kLODFadeAnimatedBothWays;
}
}

LODGroupManager::LODGroupManager() : m_Groups(kMemRenderer), m_CameraData(kMemRenderer)
{
    m_Groups.push_back(LODGroupRecord{});
}

LODGroupManager::~LODGroupManager()
{
    while (!m_CameraData.empty())
        DestroyCameraData(m_CameraData.size() - 1);
}

void LODGroupManager::DestroyCameraData(size_t index)
{
    TAVIX_DELETE(m_CameraData[index], kMemRenderer);
    m_CameraData[index] = m_CameraData.back();
    m_CameraData.resize_initialized(m_CameraData.size() - 1, nullptr);
}

void LODGroupManager::CalculateLODMasks(const CameraLODParameters& parameters, const Camera* camera, float deltaTime,
                                        const uint8_t*& masks, const float*& fades, int32_t& count)
{
    CameraLODData* data = nullptr;
    for (CameraLODData* candidate : m_CameraData)
    {
        if (candidate->camera == camera)
        {
            data = candidate;
            break;
        }
    }
    if (data == nullptr)
    {
        data = TAVIX_NEW(CameraLODData, kMemRenderer)();
        data->camera = camera;
        data->masks = dynamic_array<uint8_t>(kMemRenderer);
        data->fades = dynamic_array<float>(kMemRenderer);
        m_CameraData.push_back(data);
    }
    // Groups may have been added since the arrays were sized: they follow the
    // record count, new entries starting unshown.
    const size_t groupCount = m_Groups.size();
    if (data->masks.size() != groupCount)
    {
        data->masks.resize_initialized(groupCount, 0);
        data->fades.resize_initialized(groupCount, 0.0f);
        data->masks[0] = 0;
        data->fades[0] = 0.0f;
    }
    masks = data->masks.data();
    fades = data->fades.data();
    count = static_cast<int32_t>(groupCount);

    const double now = GetTimeSinceStartup();
    if (data->lastTime >= 0.0 && now - data->lastTime < 0.001)
        return;
    data->lastTime = now;

    const float s = parameters.orthographic ? parameters.orthographicSize
                                            : std::tan(parameters.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    const float scale = 2.0f * s / lodBias;
    const float fadeStep = deltaTime / fadeDuration;
    const int32_t startLevel = maximumLODLevel;
    const uint32_t startMask = startLevel < kMaximumLODLevels ? 1u << startLevel : 128u;
    for (size_t g = 1; g < groupCount; ++g)
    {
        const LODGroupRecord& group = m_Groups[g];
        float distance = scale;
        if (!parameters.orthographic)
        {
            Vector3f d = group.worldReferencePoint - parameters.position;
            distance = std::sqrt(scale * scale * (d.x * d.x + d.y * d.y + d.z * d.z));
        }
        SelectLevel(group, distance, startLevel, startMask, fadeStep, data->masks[g], data->fades[g]);
    }
}

void LODGroupManager::SelectLevel(const LODGroupRecord& group, float distance, int32_t startLevel, uint32_t startMask,
                                  float fadeStep, uint8_t& mask, float& fade) const
{
    const uint32_t previous = mask;
    if (group.forcedMask != 0)
    {
        mask = static_cast<uint8_t>(group.forcedMask);
        fade = 0.0f;
        return;
    }
    const int32_t levelCount = std::clamp(group.levelCount, 0, kMaximumLODLevels);
    if (startLevel >= levelCount || distance > group.cullDistance)
    {
        if (levelCount == 0 || !IsAnimated(group.fadeModes[levelCount - 1]))
        {
            mask = 0;
            fade = 0.0f;
            return;
        }
        const uint32_t culled = 1u << levelCount;
        const uint32_t last = 1u << (levelCount - 1);
        if (fadeStep > 0.0f && previous == last)
        {
            mask = static_cast<uint8_t>(last | culled);
            fade = 1.0f;
        }
        else if (fadeStep > 0.0f && previous == static_cast<uint8_t>(last | culled))
        {
            fade -= fadeStep;
            if (fade <= 0.0f)
            {
                mask = static_cast<uint8_t>(culled);
                fade = 0.0f;
            }
        }
        else
        {
            mask = static_cast<uint8_t>(culled);
            fade = 0.0f;
        }
        return;
    }

    uint32_t bit = startMask;
    int32_t level = startLevel;
    while (level < levelCount && !(group.thresholds[level] > distance))
    {
        ++level;
        bit <<= 1;
    }
    if (level >= levelCount)
    {
        mask = 0;
        fade = 0.0f;
        return;
    }
    const float threshold = group.thresholds[level];
    const uint32_t mode = group.fadeModes[level];
    const float width = AsFloat(mode);
    mask = static_cast<uint8_t>(bit);
    if (!(mode & 0x80000000u) && width > 0.0f)
    {
        if (threshold - distance < width)
        {
            mask = static_cast<uint8_t>(bit | bit << 1);
            fade = (threshold - distance) / width;
        }
        else
            fade = 0.0f;
    }
    else if (mode == kLODFadeDistance)
    {
        const float start = level == 0 ? group.level0Start : group.thresholds[level - 1];
        fade = (distance - start) / (threshold - start);
    }
    else if (IsAnimated(mode))
    {
        if (fadeStep <= 0.0f)
        {
            fade = 0.0f;
            return;
        }
        const uint32_t closer = bit >> 1;
        const uint32_t farther = bit << 1;
        if (mode == kLODFadeAnimatedBothWays && closer != 0)
        {
            if (previous == closer)
            {
                mask = static_cast<uint8_t>(bit | closer);
                fade = 1.0f;
                return;
            }
            if (previous == (bit | closer))
            {
                fade -= fadeStep;
                if (fade > 0.0f)
                    mask = static_cast<uint8_t>(bit | closer);
                else
                    fade = 0.0f;
                return;
            }
        }
        if (previous == static_cast<uint8_t>(farther) && farther <= 0xFFu)
        {
            mask = static_cast<uint8_t>(bit | farther);
            fade = 0.0f;
        }
        else if (previous == static_cast<uint8_t>(bit | farther))
        {
            fade += fadeStep;
            if (fade < 1.0f)
                mask = static_cast<uint8_t>(bit | farther);
            else
                fade = 0.0f;
        }
        else
            fade = 0.0f;
    }
    else
        fade = 0.0f;
}

void LODGroupManager::GarbageCollectCameraData()
{
    const double now = GetTimeSinceStartup();
    for (size_t i = 0; i < m_CameraData.size();)
    {
        if (now - m_CameraData[i]->lastTime > fadeDuration)
            DestroyCameraData(i);
        else
            ++i;
    }
}

void LODGroupManager::RemoveCamera(const Camera* camera)
{
    for (size_t i = 0; i < m_CameraData.size(); ++i)
    {
        if (m_CameraData[i]->camera == camera)
        {
            DestroyCameraData(i);
            return;
        }
    }
}

float CalculateLODFade(int32_t group, uint8_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t groupMask = masks[group];
    const float fade = fades[group];
    const int bits = std::popcount(groupMask);
    if (bits == 1)
        return fade < 0.0f ? 0.0f : -fade;
    if (bits != 2 || (rendererMask & groupMask) == groupMask)
        return 0.0f;
    const uint32_t higher = std::bit_floor(groupMask);
    float v = fade;
    if ((rendererMask & (higher >> 1)) == 0)
        v = 1.0f - v;
    return v <= 0.5f ? std::clamp(v, 0.0001f, 0.4999f) : std::clamp(v, 0.5001f, 0.9999f);
}

LODGroupManager* GetLODGroupManager()
{
    return s_LODGroupManager;
}

void CollectLODGroupManagers(const Camera&, dynamic_array<LODGroupManager*>& managers, bool)
{
    managers.clear();
    managers.push_back(s_LODGroupManager);
}
