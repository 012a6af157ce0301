/*
 * Links lights into one ring through the node inside each light, so adding and removing take
 * constant time and allocate nothing. One manager exists between CreateLightManager and
 * DestroyLightManager. The main light is chosen by gathering the directional lights in ring order
 * and scoring them, so that order settles ties.
 */
#include "Runtime/Lighting/LightManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"

namespace
{
LightManager* s_LightManager = nullptr;
}

LightManager::LightManager()
{
    // Self-links spare AddLight an empty case: the first light's m_Head.prev->next writes
    // m_Head.next itself.
    m_Head.prev = &m_Head;
    m_Head.next = &m_Head;
}

void LightManager::AddLight(Light& light)
{
    LightListNode& node = light.GetListNode();
    if (node.IsLinked())
        RemoveLight(light);
    node.light = &light;
    node.prev = m_Head.prev;
    node.next = &m_Head;
    // The head's prev must still be the old tail here; updating it first would link the node to
    // itself.
    m_Head.prev->next = &node;
    m_Head.prev = &node;
}

void LightManager::RemoveLight(Light& light)
{
    LightListNode& node = light.GetListNode();
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    // IsLinked reads next, so clearing it makes a second RemoveLight do nothing.
    node.prev = nullptr;
    node.next = nullptr;
}

int32_t LightManager::GetLightCount() const
{
    int32_t count = 0;
    for (const LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

Light* LightManager::FindMainLight(bool onlyRelevant) const
{
    dynamic_array<const SharedLightData*> lights(kMemTempAlloc);
    dynamic_array<Light*> owners(kMemTempAlloc);
    for (LightListNode* node = m_Head.next; node != &m_Head; node = node->next)
    {
        const SharedLightData& data = node->light->GetLightData();
        if (data.type != kLightDirectional)
            continue;
        if (onlyRelevant && !IsLightRelevant(data, 0xFFFFFFFFu))
            continue;
        lights.push_back(&data);
        // Kept in step with lights, so the winning index finds its Light.
        owners.push_back(node->light);
    }
    const int32_t index = FindBrightestDirectionalLight(lights.data(), int32_t(lights.size()));
    return index >= 0 ? owners[size_t(index)] : nullptr;
}

void CreateLightManager()
{
    if (s_LightManager == nullptr)
        s_LightManager = TAVIX_NEW(LightManager, kMemRenderer)();
}

void DestroyLightManager()
{
    if (s_LightManager == nullptr)
        return;
    // Lights still linked (a clean-up that destroys classes before objects)
    // must not point into the freed head.
    while (!s_LightManager->IsEmpty())
        s_LightManager->RemoveLight(*s_LightManager->begin()->light);
    TAVIX_DELETE(s_LightManager, kMemRenderer);
    s_LightManager = nullptr;
}

LightManager* GetLightManagerPtr()
{
    return s_LightManager;
}

LightManager& GetLightManager()
{
    // Dereferenced unchecked: call it only while the manager exists.
    return *s_LightManager;
}

int32_t FindBrightestDirectionalLight(const SharedLightData* const* lights, int32_t count)
{
    int32_t best = -1;
    float bestScore = -1.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.renderMode == kLightRenderModeNotImportant)
            continue;
        // A white shadow caster of intensity 1 scores 16 and beats an unshadowed white light of
        // intensity 10.
        float score = light.GetLuminance();
        if (light.shadows.m_Type != 0)
            score *= 16.0f;
        if (score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

float GetRenderModeImportanceOffset(int32_t renderMode)
{
    if (renderMode == kLightRenderModeImportant)
        return 1000.0f;
    if (renderMode == kLightRenderModeNotImportant)
        return -1000.0f;
    return 0.0f;
}

float ComputeLightAttenuationAt(float squaredDistance, float range)
{
    // At the range itself this is 1/26, about 0.038, not zero.
    return 1.0f / (1.0f + 25.0f / (range * range) * squaredDistance);
}
