#pragma once
// RectTransform (class 224): the transform of user-interface elements. Beside
// the Transform pose it keeps an anchor rectangle relative to the parent's
// rectangle (anchor min / max), the pivot's offset from the anchors
// (anchored position), a size added to the anchor span (size delta) and a
// pivot. From these it derives its rectangle (relative to its pivot) and its
// local position; when the rectangle changes it updates its RectTransform
// children and tells the game object ("OnRectTransformDimensionsChange").
// Moving the local position directly recomputes the anchored position so
// that the layout reproduces it.
//
// A parent that is not a RectTransform has the rectangle (0, 0, 0, 0): the
// anchors then make no difference.
//
// Main thread only.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Seam.h"

class RectTransform : public Transform
{
    DECLARE_OBJECT_CLASS(RectTransform, Transform, kClassRectTransform)
public:
    // Bits of RecalculateRect's result.
    enum { kLocalPositionChanged = 1, kRectChanged = 2 };

    RectTransform(int32_t memoryLabel, int32_t creationMode);

    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;
    void SmartReset() override;
    // Always keeps the transform-change messages coming: its own handler
    // follows every pose change.
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int32_t operation) override;

    // ---- Layout ----
    // The rectangle relative to the pivot, computed first when never computed.
    const Rectf& GetRect();
    // The rectangle in the parent's space, from the anchors and the parent's rectangle.
    Rectf CalculateRect() const;
    // The local position the layout implies (z kept).
    Vector3f CalculateLocalPosition() const;
    // Applies the layout to the local position and the cached rectangle.
    int32_t RecalculateRect();
    // RecalculateRect, and when the rectangle changed: the children and
    // "OnRectTransformDimensionsChange".
    void UpdateRectTransform();
    // Recalculates the RectTransform children of a transform, descending
    // only where a rectangle changed.
    static void UpdateChildren(Transform& transform);
    // "OnTransformChanged" with its change mask.
    void OnTransformChanged(int32_t mask);

    // Around a re-parenting that keeps the world pose.
    void SaveWorldRect(Vector3f& worldPosition, Rectf& rect);
    void RestoreWorldRect(const Vector3f& worldPosition, const Rectf& rect);

    // Asks the script layer to re-apply properties that layout drives.
    void SendReapplyDrivenProperties();

    // ---- Properties: a value that differs beyond a small tolerance (relative
    // 0.000001, at least 0.00008 per component) is stored and updates the
    // layout; a nearer one is ignored ----
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Animation wrote fields of the transform directly: the next after-load
    // call refreshes the rectangle (every after-load does) and clears it.
    void MarkAnimatedChange() { m_AnimatedChange = true; }
    bool HasAnimatedChange() const { return m_AnimatedChange; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Class start-up steps: the stored-name rename and the message handler.
    static void PostInitializeClass();

private:
    // Stores a property when it differs and updates the layout.
    void SetProperty(Vector2f& field, const Vector2f& value);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_AnimatedChange = false;
};

// The object when its class derives from RectTransform, else null.
RectTransform* IsRectTransform(Object* object);

TAVIX_SEAMS(RectTransformSeams,
    // The script layer re-applies driven properties (the managed
    // RectTransform's SendReapplyDrivenProperties); without it nothing happens.
    void (*reapplyDrivenProperties)(RectTransform& transform);
)
