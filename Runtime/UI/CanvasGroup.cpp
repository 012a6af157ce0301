/*
 * Holds a group's alpha and flags and computes the alpha a transform inherits from the groups
 * above it. Loading, manager changes, hierarchy messages and SetAlpha lead to NotifyChanged, which
 * broadcasts kOnCanvasGroupChanged from the group's transform. GetInheritedAlpha caches nothing
 * and walks the parents on each call.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
IMPLEMENT_OBJECT_CLASS(CanvasGroup, false)

namespace
{
// Both load bits together mark a load whose hierarchy announces itself.
const int32_t kQuietLoadBits = 0x1 | 0x4;

// [0, 1]; NaN has no place in that range and would multiply into every
// colour below, so it is taken as the default, fully opaque.
float ClampAlpha(float alpha)
{
    // Tested first because comparisons with NaN are false, so the clamp would not catch it.
    if (std::isnan(alpha))
        return 1.0f;
    return std::clamp(alpha, 0.0f, 1.0f);
}

void OnHierarchyMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->NotifyChanged();
}
}

CanvasGroup::CanvasGroup(int32_t memoryLabel, int32_t creationMode)
    : Super(memoryLabel, creationMode)
    , m_Alpha(1.0f)
    , m_Interactable(true)
    , m_BlocksRaycasts(true)
    , m_IgnoreParentGroups(false)
{
}

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::InitializeClass()
{
    RegisterMessageHandler(kClassCanvasGroup, kTransformParentChanged, &OnHierarchyMessage, kMessageNoParameter);
    RegisterMessageHandler(kClassCanvasGroup, kTransformChildrenChanged, &OnHierarchyMessage, kMessageNoParameter);
}

void CanvasGroup::CleanupClass() {}

void CanvasGroup::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Either bit alone still notifies; only 0x1 and 0x4 together keep quiet.
    if ((awakeMode & kQuietLoadBits) != kQuietLoadBits)
        NotifyChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    m_Alpha = ClampAlpha(m_Alpha);
}

void CanvasGroup::AddToManager()
{
    NotifyChanged();
}

void CanvasGroup::RemoveFromManager()
{
    NotifyChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = ClampAlpha(alpha);
    NotifyChanged();
}

void CanvasGroup::NotifyChanged()
{
    GameObject* go = GetGameObjectPtr();
    // An inactive object sends nothing.
    if (go == nullptr || !go->IsActive() || go->GetTransformPtr() == nullptr)
        return;
    MessageData data;
    go->GetTransformPtr()->BroadcastMessage(kOnCanvasGroupChanged, data);
}

// Multiplies enabled groups from the transform up to, but not including, canvasTransform. Groups
// of 0.5 and 0.8 under a canvas alpha of 0.5 give 0.2; a null canvasTransform walks to the root.
float GetInheritedAlpha(const Transform& transform, const Transform* canvasTransform, float canvasAlpha)
{
    float alpha = 1.0f;
    for (const Transform* current = &transform; current != nullptr && current != canvasTransform;
         current = current->GetParent())
    {
        GameObject* go = current->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        CanvasGroup* group = static_cast<CanvasGroup*>(go->QueryComponentExactClassID(kClassCanvasGroup));
        if (group == nullptr || !group->GetEnabled())
            continue;
        alpha *= group->GetAlpha();
        // The group's own alpha is already in the product; returning here drops the groups above
        // and canvasAlpha too.
        if (group->GetIgnoreParentGroups())
            return alpha;
    }
    return alpha * canvasAlpha;
}
}  // namespace UI
