#pragma once
// LightManager: every light that is enabled on an active game object, in
// the order the lights were enabled. Cameras, the render settings and
// global illumination walk it; culling copies what it needs before its
// jobs start. A circular doubly linked list through a node each light
// carries; an empty list's head points to itself both ways.
//
// The render settings' class set-up makes the manager and their clean-up
// frees it (CreateLightManager / DestroyLightManager).
//
// Main thread only.

#include <cstdint>

class Light;
class SharedLightData;

struct LightListNode
{
    LightListNode* prev = nullptr;
    LightListNode* next = nullptr;
    Light* light = nullptr;  // null for the head

    bool IsLinked() const { return next != nullptr; }
};

class LightManager
{
public:
    LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Appends the light at the tail; a light already in the list moves there.
    void AddLight(Light& light);
    // Unlinks the light when linked and clears its node's links.
    void RemoveLight(Light& light);
    bool IsEmpty() const { return m_Head.next == &m_Head; }
    int32_t GetLightCount() const;

    // Walking: for (LightListNode* n = begin(); n != end(); n = n->next).
    LightListNode* begin() const { return m_Head.next; }
    const LightListNode* end() const { return &m_Head; }

    // The brightest directional light (FindBrightestDirectionalLight) among
    // all directional lights in list order, or only those relevant for any
    // layer when onlyRelevant is set; null when none qualifies.
    Light* FindMainLight(bool onlyRelevant) const;

private:
    mutable LightListNode m_Head;
};

void CreateLightManager();
void DestroyLightManager();
// Null outside the render settings' class set-up and clean-up.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();

// The index of the directional light scoring most, -1 when none qualifies.
// Score: intensity x (0.3 r + 0.59 g + 0.11 b), times 16 for a light that
// casts shadows; render mode 2 never qualifies; a later light must score
// strictly more (the first of equals wins) and any must score above -1.
int32_t FindBrightestDirectionalLight(const SharedLightData* const* lights, int32_t count);

// Added to a light's importance in the per-renderer light lists: render
// mode 1 +1000, mode 2 -1000, else 0.
float GetRenderModeImportanceOffset(int32_t renderMode);

// 1 / (1 + 25 / r^2 x d) for a squared distance d and range r, without the
// fade of the attenuation texture.
float ComputeLightAttenuationAt(float squaredDistance, float range);
