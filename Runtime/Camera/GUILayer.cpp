/*
 * Keeps the set of registered GUI element IDs, draws those elements for a camera and finds the one
 * under a screen position. Requests only append to a pending list; Render folds that list into the
 * set before reading it, while HitTest reads the set as the last Render left it. Both resolve IDs
 * to objects afresh on each call, so no element pointer is kept between calls. InitializeClass has
 * to run first, because a request made without a registry is dropped.
 */
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <functional>
#include <set>

#include "Runtime/Allocator/FixedBlockPool.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(GUILayer, false)

namespace
{
// A set node of our standard library: three links and the colour (32
// bytes) and the ID, padded.
const int32_t kGUISetNodeBlock = 40;
const int32_t kGUISetNodeBubble = 32768;
// Layer 2 ("Ignore Raycast") is never hit.
const uint32_t kGUIIgnoreRaycastLayerBit = 1u << 2;

// Set nodes come from the registry's pool; anything larger (never, for a
// set of IDs) from the memory manager.
template<class T>
struct GUISetNodeAllocator
{
    using value_type = T;
    explicit GUISetNodeAllocator(FixedBlockPool* pool_) noexcept : pool(pool_) {}
    // The set allocates nodes, not plain IDs, so it converts its allocator to the node type
    // through this; the copy must keep the same pool.
    template<class U> GUISetNodeAllocator(const GUISetNodeAllocator<U>& other) noexcept : pool(other.pool) {}
    T* allocate(size_t n)
    {
        if (n == 1 && sizeof(T) <= size_t(pool->GetBlockSize()))
            return static_cast<T*>(pool->AllocateBlock());
        return static_cast<T*>(TAVIX_MALLOC(kMemPoolAlloc, n * sizeof(T)));
    }
    void deallocate(T* p, size_t n)
    {
        // This test has to mirror the one in allocate, or a block would go back to the wrong
        // owner.
        if (n == 1 && sizeof(T) <= size_t(pool->GetBlockSize()))
            pool->Deallocate(p);
        else
            TAVIX_FREE(kMemPoolAlloc, p);
    }
    template<class U> bool operator==(const GUISetNodeAllocator<U>& other) const { return pool == other.pool; }
    template<class U> bool operator!=(const GUISetNodeAllocator<U>& other) const { return pool != other.pool; }
    FixedBlockPool* pool;
};

struct GUIElementChange
{
    bool add;
    // An ID rather than a pointer, so a waiting request may outlive its element.
    int32_t instanceID;
};

struct GUIElementRegistry
{
    GUIElementRegistry()
        : pool("mempoolalloc", kGUISetNodeBlock, kGUISetNodeBubble, kMemPoolAlloc, 16),
          elements(std::less<int32_t>(), GUISetNodeAllocator<int32_t>(&pool))
    {
    }
    // The pool outlives the set's nodes (declared first).
    FixedBlockPool pool;
    std::set<int32_t, std::less<int32_t>, GUISetNodeAllocator<int32_t>> elements;
    dynamic_array<GUIElementChange> pending{kMemDefault};

    void ApplyPending()
    {
        // Replayed in call order, so the last request for an ID wins: add, remove, add leaves it
        // in the set. Inserting an ID already present or erasing an absent one changes nothing.
        for (const GUIElementChange& change : pending)
        {
            if (change.add)
                elements.insert(change.instanceID);
            else
                elements.erase(change.instanceID);
        }
        pending.clear();
    }
};

GUIElementRegistry* s_GUIElementRegistry = nullptr;

// Uses the local z, so a parent's depth plays no part; an element without a transform counts as 0.
float LocalZOf(const GUIElement& element)
{
    const Transform* transform = element.GetGameObject().GetTransformPtr();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

Camera* CameraOfLayer(const GUILayer& layer)
{
    GameObject* go = layer.GetGameObjectPtr();
    // The lookup is by exact class ID, which is what the unchecked static_cast relies on.
    return go != nullptr ? static_cast<Camera*>(go->QueryComponentExactClassID(kClassCamera)) : nullptr;
}

// Gives null when the ID no longer resolves, names another kind of object, or belongs to an
// element without a game object. Callers rely on the last case when they use GetGameObject() with
// no check of their own.
GUIElement* ResolveGUIElement(int32_t instanceID)
{
    GUIElement* element = dynamic_object_cast<GUIElement>(InstanceIDToObject(instanceID));
    return element != nullptr && element->GetGameObjectPtr() != nullptr ? element : nullptr;
}
}

GUILayer::GUILayer(int32_t memoryLabel, int32_t creationMode) : Behaviour(memoryLabel, creationMode) {}

GUILayer::~GUILayer() = default;

void GUILayer::InitializeClass()
{
    // A repeated call keeps the existing registry with its set and waiting requests.
    if (s_GUIElementRegistry == nullptr)
        s_GUIElementRegistry = TAVIX_NEW(GUIElementRegistry, kMemRenderer)();
}

void GUILayer::CleanupClass()
{
    if (s_GUIElementRegistry != nullptr)
        TAVIX_DELETE(s_GUIElementRegistry, kMemRenderer);
    s_GUIElementRegistry = nullptr;
}

void RequestGUIElementRegistration(int32_t instanceID, bool add)
{
    if (s_GUIElementRegistry != nullptr)
        s_GUIElementRegistry->pending.push_back(GUIElementChange{add, instanceID});
}

size_t GetRegisteredGUIElementCount()
{
    return s_GUIElementRegistry != nullptr ? s_GUIElementRegistry->elements.size() : 0;
}

size_t GetPendingGUIElementChangeCount()
{
    return s_GUIElementRegistry != nullptr ? s_GUIElementRegistry->pending.size() : 0;
}

void GUILayer::Render()
{
    GUIElementRegistry* registry = s_GUIElementRegistry;
    if (registry == nullptr)
        return;
    // Done ahead of the camera and device checks, so requests are consumed even when this layer
    // ends up drawing nothing.
    registry->ApplyPending();
    if (registry->elements.empty())
        return;
    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    elements.reserve(registry->elements.size());
    for (int32_t id : registry->elements)
        if (GUIElement* element = ResolveGUIElement(id))
            elements.push_back(element);
    // The greatest z is drawn last, in line with HitTest preferring it. std::sort is not stable,
    // so the order among elements of equal z is unspecified.
    std::sort(elements.begin(), elements.end(),
              [](const GUIElement* a, const GUIElement* b) { return LocalZOf(*a) < LocalZOf(*b); });
    Camera* camera = CameraOfLayer(*this);
    if (camera == nullptr || !IsGfxDevice())
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetScreenViewportRect();
    GfxDevice& device = GetGfxDevice();
    // The write mode is device state that lasts beyond this call, so the old value is kept and put
    // back after the loop.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    for (GUIElement* element : elements)
        if ((cullingMask & element->GetGameObject().GetLayerMask()) != 0)
            element->RenderGUIElement(cameraRect);
    device.SetSRGBWrite(sRGBWrite);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = CameraOfLayer(*this);
    GUIElementRegistry* registry = s_GUIElementRegistry;
    if (camera == nullptr || registry == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    // Written as a negated "inside" test so that a NaN coordinate, which fails every comparison,
    // also returns null.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    // The point in screen pixels, though element rectangles are relative to
    // the camera's rectangle: the two agree for full-screen cameras.
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return nullptr;
    // On a 1920 x 1080 screen a viewport point of (0.5, 0.25) becomes (960, 270).
    const Vector2f point(viewport.x * float(screen->GetWidth()), viewport.y * float(screen->GetHeight()));
    const uint32_t mask = camera->GetCullingMask() & ~kGUIIgnoreRaycastLayerBit;
    const Rectf cameraRect = camera->GetScreenViewportRect();
    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    // A request made during this walk only reaches the pending list, so the set does not change
    // under the iterator.
    for (int32_t id : registry->elements)
    {
        GUIElement* element = ResolveGUIElement(id);
        if (element == nullptr || (mask & element->GetGameObject().GetLayerMask()) == 0 ||
            !element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZOf(*element);
        // The null test lets a first element with negative z win over the initial 0. The strict
        // comparison keeps the earlier ID on a tie: IDs 10, 20, 30 with z -3, 2, 2 give 20.
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

void RenderGUILayerOfCamera(Camera& camera)
{
    GameObject* go = camera.GetGameObjectPtr();
    GUILayer* layer = go != nullptr ? static_cast<GUILayer*>(go->QueryComponentExactClassID(kClassGUILayer)) : nullptr;
    // Render does not look at the enabled state itself, so it has to be checked here.
    if (layer != nullptr && layer->GetEnabled())
        layer->Render();
}
