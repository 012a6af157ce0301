#pragma once
// UI::CanvasGroup (class 225, base Behaviour): fades and gates a whole
// sub-tree of UI at once. It stores an alpha that multiplies into every
// canvas renderer below it, two switches the UI library reads
// (interactable, blocks raycasts) and one that cuts inheritance from groups
// higher up. It computes nothing for its sub-tree: it tells it, by
// broadcasting "OnCanvasGroupChanged", that something may have changed, and
// the consumers walk up with GetInheritedAlpha.
//
// Main thread only.

#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/UI/Canvas.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
    DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour, kClassCanvasGroup)
public:
    CanvasGroup(int32_t memoryLabel, int32_t creationMode);
    ~CanvasGroup() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    float GetAlpha() const { return m_Alpha; }
    // A value other than the stored one is stored clamped to [0, 1] and
    // announced (2 over a stored 1 announces again: it differs).
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Loaded settings; scripts have no setters for them.
    void SetInteractable(bool on) { m_Interactable = on; }
    void SetBlocksRaycasts(bool on) { m_BlocksRaycasts = on; }
    void SetIgnoreParentGroups(bool on) { m_IgnoreParentGroups = on; }

    // Broadcasts "OnCanvasGroupChanged" to the sub-tree when the game object
    // is active in the hierarchy.
    void NotifyChanged();

    static void InitializeClass();
    static void CleanupClass();

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The alpha the groups give a transform below a canvas: the product of the
// enabled groups from the transform up to (not including) the canvas's
// transform, then times canvasAlpha; an enabled group that ignores its
// parents ends the walk (canvasAlpha is then left out). canvasTransform
// null walks to the top. Disabled groups neither multiply nor stop it.
float GetInheritedAlpha(const Transform& transform, const Transform* canvasTransform, float canvasAlpha);

template<class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha");
    transfer.Transfer(m_Interactable, "m_Interactable", kStoredSettingFlag);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kStoredSettingFlag);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kStoredSettingFlag);
    transfer.Align();
}
}  // namespace UI
