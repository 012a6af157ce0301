#include "Runtime/Transform/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TransferMath.h"

namespace
{
// Equal, or the same bits: a NaN written over the same NaN changes nothing
// (NaN never compares equal, so a value comparison alone would report a
// change on every write and notify the listeners again without end).
bool RectTransformSameValue(float a, float b)
{
    return a == b || std::memcmp(&a, &b, sizeof(float)) == 0;
}

bool RectTransformSameValue(const Vector3f& a, const Vector3f& b)
{
    return RectTransformSameValue(a.x, b.x) && RectTransformSameValue(a.y, b.y) && RectTransformSameValue(a.z, b.z);
}

bool RectTransformSameValue(const Rectf& a, const Rectf& b)
{
    return RectTransformSameValue(a.x, b.x) && RectTransformSameValue(a.y, b.y) &&
           RectTransformSameValue(a.width, b.width) && RectTransformSameValue(a.height, b.height);
}

void SendDimensionsChanged(Transform& transform)
{
    if (GameObject* go = transform.GetGameObjectPtr())
        go->SendMessage(kOnRectTransformDimensionsChange);
}

void OnTransformChangedMessage(void* receiver, int32_t, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetInt());
}
} // namespace

RectTransform::RectTransform(int32_t memoryLabel, int32_t creationMode)
    : Transform(memoryLabel, creationMode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(0.5f, 0.5f),
      m_AnchorMax(0.5f, 0.5f), m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f)
{
    SetSupportsTransformChanged(true);
}

void RectTransform::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    m_AnimatedChange = false;
    UpdateRectTransform();
    SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::SmartReset()
{
    Super::SmartReset();
    // A sprite on the game object sizes the rectangle; with the sprite's
    // size and bounds unavailable here (no sprites yet) the rectangle takes
    // the one-unit size the engine gives an element without a sprite.
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->QueryComponentExactClassID(kClassSpriteRenderer) != nullptr)
        m_SizeDelta = Vector2f(1.0f, 1.0f);
}

void RectTransform::SupportedMessagesDidChange(uint32_t)
{
    SetSupportsTransformChanged(true);
}

void RectTransform::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    // Mode 1: this component alone is being destroyed.
    if (operation == 1)
    {
        MessageData data;
        BroadcastMessage(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

// ---------------------------------------------------------------------------
// Layout

const Rectf& RectTransform::GetRect()
{
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
    {
        // Relative to the pivot (the implied local position), as RecalculateRect keeps it.
        const Rectf rect = CalculateRect();
        const float pivotX = rect.x + rect.width * m_Pivot.x;
        const float pivotY = rect.y + rect.height * m_Pivot.y;
        m_Rect = Rectf(rect.x - pivotX, rect.y - pivotY, rect.width, rect.height);
    }
    return m_Rect;
}

Rectf RectTransform::CalculateRect() const
{
    Rectf parent(0.0f, 0.0f, 0.0f, 0.0f);
    if (RectTransform* parentRect = IsRectTransform(GetParent()))
        parent = parentRect->GetRect();
    const float ax = parent.x + parent.width * m_AnchorMin.x;
    const float ay = parent.y + parent.height * m_AnchorMin.y;
    Rectf rect;
    rect.x = ax + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    rect.y = ay + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    rect.width = parent.x + parent.width * m_AnchorMax.x - ax + m_SizeDelta.x;
    rect.height = parent.y + parent.height * m_AnchorMax.y - ay + m_SizeDelta.y;
    return rect;
}

Vector3f RectTransform::CalculateLocalPosition() const
{
    const Rectf rect = CalculateRect();
    return Vector3f(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y, GetLocalPosition().z);
}

int32_t RectTransform::RecalculateRect()
{
    int32_t result = 0;
    const Rectf rect = CalculateRect();
    const Vector3f implied(rect.x + rect.width * m_Pivot.x, rect.y + rect.height * m_Pivot.y, GetLocalPosition().z);
    if (!RectTransformSameValue(implied, GetLocalPosition()))
    {
        SetLocalPoseInternal(implied, GetLocalRotation(), GetLocalScale());
        OrPendingChangeMask(kPositionChanged);
        // The after-load bit keeps this change from coming back to OnTransformChanged.
        SendTransformChanged(kPositionChanged | kAfterLoadChanged);
        result |= kLocalPositionChanged;
    }
    const Vector3f& local = GetLocalPosition();
    const Rectf relative(rect.x - local.x, rect.y - local.y, rect.width, rect.height);
    if (!RectTransformSameValue(relative, m_Rect))
    {
        m_Rect = relative;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::UpdateRectTransform()
{
    if (RecalculateRect() & kRectChanged)
    {
        UpdateChildren(*this);
        SendDimensionsChanged(*this);
    }
}

void RectTransform::UpdateChildren(Transform& transform)
{
    // By index, without copying the list (nothing is allocated).
    for (int32_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        RectTransform* child = IsRectTransform(&transform.GetChild(i));
        if (child == nullptr)
            continue;
        if (child->RecalculateRect() & kRectChanged)
        {
            UpdateChildren(*child);
            SendDimensionsChanged(*child);
        }
    }
}

void RectTransform::OnTransformChanged(int32_t mask)
{
    if (mask & kParentingChanged)
    {
        UpdateRectTransform();
        return;
    }
    // A direct move of the local position (not the layout's own, which
    // carries the after-load bit, nor a sibling reorder).
    if ((mask & (kPositionChanged | kAfterLoadChanged | kSiblingOrderChanged)) == kPositionChanged)
    {
        const Vector3f implied = CalculateLocalPosition();
        const Vector3f& local = GetLocalPosition();
        SetAnchoredPosition(Vector2f(local.x + m_AnchoredPosition.x - implied.x, local.y + m_AnchoredPosition.y - implied.y));
    }
}

void RectTransform::SaveWorldRect(Vector3f& worldPosition, Rectf& rect)
{
    rect = GetRect();
    worldPosition = GetPosition();
}

void RectTransform::RestoreWorldRect(const Vector3f& worldPosition, const Rectf& rect)
{
    RecalculateRect();
    m_SizeDelta.x += rect.width - m_Rect.width;
    m_SizeDelta.y += rect.height - m_Rect.height;
    RecalculateRect();

    // The offset in the parent's space; at the root that space is the
    // world's, so the offset applies as it is (the object's own
    // world-to-local matrix would scale it by its own scale and move it).
    const Vector3f d = worldPosition - GetPosition();
    if (const Transform* parent = GetParent())
    {
        const Matrix4x4f m = parent->GetWorldToLocalMatrix();
        m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
        m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    }
    else
    {
        m_AnchoredPosition.x += d.x;
        m_AnchoredPosition.y += d.y;
    }
    UpdateRectTransform();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (Seam<RectTransformSeams>().reapplyDrivenProperties != nullptr)
        Seam<RectTransformSeams>().reapplyDrivenProperties(*this);
}

// ---------------------------------------------------------------------------
// Properties

namespace
{
// Equal within layout noise: a relative step of one millionth, and never
// finer than 0.00008, so that values recomputed every frame from the same
// inputs do not rebuild the rectangle (and re-lay the children) each time.
bool ApproximatelyEqual(float a, float b)
{
    if (RectTransformSameValue(a, b))
        return true;
    const float tolerance = std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 0.00008f);
    return std::fabs(b - a) < tolerance;
}
}

void RectTransform::SetProperty(Vector2f& field, const Vector2f& value)
{
    if (ApproximatelyEqual(field.x, value.x) && ApproximatelyEqual(field.y, value.y))
        return;
    field = value;
    UpdateRectTransform();
}

void RectTransform::SetAnchorMin(const Vector2f& value) { SetProperty(m_AnchorMin, value); }
void RectTransform::SetAnchorMax(const Vector2f& value) { SetProperty(m_AnchorMax, value); }
void RectTransform::SetAnchoredPosition(const Vector2f& value) { SetProperty(m_AnchoredPosition, value); }
void RectTransform::SetSizeDelta(const Vector2f& value) { SetProperty(m_SizeDelta, value); }
void RectTransform::SetPivot(const Vector2f& value) { SetProperty(m_Pivot, value); }

// ---------------------------------------------------------------------------
// Serialization and registration

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kVectorNodeFlag);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kVectorNodeFlag);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kVectorNodeFlag);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kVectorNodeFlag);
    transfer.Transfer(m_Pivot, "m_Pivot", kVectorNodeFlag);
}

IMPLEMENT_OBJECT_CLASS(RectTransform, false)

void RectTransform::PostInitializeClass()
{
    // Data stored before the anchored position had its name.
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    RegisterMessageHandler(kClassRectTransform, kTransformChanged, &OnTransformChangedMessage, kMessageIntParameter);
}

RectTransform* IsRectTransform(Object* object)
{
    return dynamic_object_cast<RectTransform>(object);
}
