#pragma once
// Collider2D (class 53, abstract): a game object's shape in the 2D world. It
// owns the Box2D fixtures of its shape and keeps them on the right body: the
// body of the Rigidbody2D on its own game object or the nearest ancestor,
// else the world's static ground body. It rebuilds them when its settings,
// its enabled or active state, its pose relative to that body, the body's
// scale or the body itself change, and tells the contact listener, so that
// scripts hear the right enter, stay and exit.
//
// A fixture's user data is its collider; all fixtures of a collider are on
// one body. Main thread only.

#include <box2d/box2d.h>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMath.h"

class Rigidbody2D;

class Collider2D : public Behaviour
{
    DECLARE_OBJECT_CLASS(Collider2D, Behaviour, kClassCollider2D)
public:
    // Type-tree flags of m_Density and m_Offset.
    enum : uint32_t { kDensityMetaFlag = 1, kOffsetMetaFlag = 0x200000 };

    Collider2D(int32_t memoryLabel, int32_t creationMode);
    ~Collider2D() override;

    // Registers the four message handlers.
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int32_t operation) override;
    // A collider destroyed without being deactivated leaves no fixture
    // (whose user data would name it) behind.
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds the fixtures of the concrete shape on the owning body, looking
    // past `skip` for a rigidbody.
    virtual void Create(Rigidbody2D* skip) = 0;

    void Recreate(bool keepContacts, Rigidbody2D* skip);
    void DestroyFixtures(bool keepContacts);
    // The rigidbody whose body holds the fixtures; with searchHierarchy,
    // else the first Rigidbody2D on the game object or an ancestor.
    Rigidbody2D* GetAttachedRigidbody(bool searchHierarchy) const;
    b2Body* GetBody() const { return m_Shapes.empty() ? nullptr : m_Shapes[0]->GetBody(); }
    // A world point inside any fixture (false without fixtures or an active
    // game object).
    bool OverlapPoint(const Vector2f& point) const;
    void OnTransformChanged(int32_t changes);
    // Re-filters the fixtures and wakes their body.
    void OnLayersChanged();

    // The body the fixtures belong on and the matrix from the collider's
    // space to that body's space.
    void FindBodyAndRelativeMatrix(Rigidbody2D* skip, b2Body*& body, Matrix4x4f& relative) const;
    // One fixture of definition.shape, or one per shape of the list.
    void CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& definition, b2Body* body,
                        const b2Shape* const* shapes = nullptr, int32_t shapeCount = 0);

    const dynamic_array<b2Fixture*>& GetShapes() const { return m_Shapes; }
    bool IsShapeRejected() const { return m_ShapeRejected != 0; }

    float GetDensity() const { return m_Density; }
    void SetDensity(float density) { m_Density = density; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void SetShapeRejected() { m_ShapeRejected = 1; }

    float m_Density;
    PhysicsMaterial2DRef m_Material;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    Vector2f m_Offset;

private:
    dynamic_array<b2Fixture*> m_Shapes;
    int32_t m_ShapeRejected;
    Matrix4x4f m_RelativeMatrix;
    Vector3f m_RecordedBodyScale;
    // The effector component; no effector class exists, so it stays null.
    Component* m_Effector;
};

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density", kDensityMetaFlag);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
    transfer.Align();
    transfer.Transfer(m_Offset, "m_Offset", kOffsetMetaFlag);
}

// True when Box2D 2.4.1's b2PolygonShape::Set makes a convex polygon of the
// points without failing one of its checks (count 3 to 8, points welded at
// 0.0025, hull of at least 3 points with edges above epsilon, area above
// epsilon, all finite and within a million units of the body).
bool ValidatePolygonPoints(const b2Vec2* points, int32_t count);

// Angle of a world rotation about z (taken with w not negative).
float WorldAngleAboutZ(const Quaternionf& rotation);
