/*
 * Keeps a collider's Box2D fixtures in step with its Transform, its settings and the body that
 * carries it. A derived Create finds the body with FindBodyAndRelativeMatrix, builds a shape in
 * that body's space and passes it to CreateFixtures, which fills m_Shapes and records the matrix
 * and body scale used. OnTransformChanged computes both again and calls Recreate when they differ,
 * and Recreate destroys the fixtures before building new ones. ValidatePolygonPoints lets shape
 * builders test points before Box2D can assert on them.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include <cmath>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(Collider2D, true)

namespace
{
// The effector class: none is registered, so no component is ever one.
const ClassID kClassEffector2D = ClassID(248);

// Friction and bounciness when no material resolves. No PhysicsMaterial2D
// class exists, so neither m_Material nor the settings' default material
// ever does.
const float kDefaultFriction = 0.4f;
const float kDefaultBounciness = 0.0f;

// Used per matrix element and, squared, for the distance between body scales.
const float kMatrixTolerance = 0.00001f;

void OnTransformChangedMessage(void* receiver, int32_t, MessageData& data)
{
    static_cast<Collider2D*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnLayersChangedMessage(void* receiver, int32_t, MessageData&)
{
    static_cast<Collider2D*>(receiver)->OnLayersChanged();
}

bool IsEffector(const Object* component)
{
    return component != nullptr && IsDerivedFrom(component->GetClassID(), kClassEffector2D);
}

// The effector cache follows added and removed components; with no effector
// class both handlers find nothing to do.
void OnDidAddComponentMessage(void*, int32_t, MessageData& data) { (void)IsEffector(data.GetPointer<Object>()); }
void OnDidRemoveComponentMessage(void*, int32_t, MessageData& data) { (void)IsEffector(data.GetPointer<Object>()); }

// Static bodies give null, so colliders on them count as having no rigidbody. The user data of
// other bodies must hold a Rigidbody2D, because it is cast back unchecked.
Rigidbody2D* RigidbodyOfBody(const b2Body* body)
{
    if (body == nullptr || body->GetType() == b2_staticBody)
        return nullptr;
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// The skip argument makes the search behave as if that rigidbody did not exist. An inactive object
// or a rigidbody without a body is passed over too, so callers can use GetBody on the result.
Rigidbody2D* UsableRigidbody(GameObject* gameObject, const Rigidbody2D* skip)
{
    if (gameObject == nullptr)
        return nullptr;
    Rigidbody2D* rigidbody = static_cast<Rigidbody2D*>(gameObject->QueryComponentExactClassID(kClassRigidbody2D));
    if (rigidbody == nullptr || rigidbody == skip || !gameObject->IsActive() || rigidbody->GetBody() == nullptr)
        return nullptr;
    return rigidbody;
}

// Rotation by the angle about z (the inverse of a body's rotation when
// given its negated angle).
Quaternionf RotationAboutZ(float angle)
{
    return Quaternionf(0.0f, 0.0f, std::sin(0.5f * angle), std::cos(0.5f * angle));
}

bool MatricesEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The negated test counts a NaN element as a difference.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a[i] - b[i]) <= kMatrixTolerance))
            return false;
    return true;
}

// A body's awake flag with its sleep time zeroed (Box2D's SetAwake(true)
// does both; a static body ignores it).
void WakeBody(b2Body* body)
{
    if (body->GetType() != b2_staticBody)
        body->SetAwake(true);
}
}

float WorldAngleAboutZ(const Quaternionf& rotation)
{
    // A quaternion and its negation are the same turn; making w non-negative keeps the angle
    // within -pi to pi. For z = w = -0.707 the flip gives pi/2, where the raw values would give
    // -3pi/2.
    const float sign = rotation.w < 0.0f ? -1.0f : 1.0f;
    return 2.0f * std::atan2(sign * rotation.z, sign * rotation.w);
}

Collider2D::Collider2D(int32_t memoryLabel, int32_t creationMode)
    : Behaviour(memoryLabel, creationMode), m_Density(1.0f), m_IsTrigger(false), m_UsedByEffector(false),
      m_Offset(0.0f, 0.0f), m_Shapes(kMemDynamicArray), m_ShapeRejected(0), m_RecordedBodyScale(0.0f, 0.0f, 0.0f),
      m_Effector(nullptr)
{
    // Identity matrix and zero body scale stand for nothing built yet. Zero differs from the (1,
    // 1, 1) used when there is no rigidbody, so a comparison made before the first build finds a
    // change.
    m_RelativeMatrix.SetIdentity();
}

// Frees only the pointer list. The fixtures belong to Box2D and are destroyed earlier, by
// Deactivate or CleanupBeforeDestroy.
Collider2D::~Collider2D() { m_Shapes.clear_dealloc(); }

void Collider2D::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassCollider2D, kTransformChanged, &OnTransformChangedMessage,
                                       kMessageIntParameter);
    GameObject::RegisterMessageHandler(kClassCollider2D, kLayerChanged, &OnLayersChangedMessage, kMessageNoParameter);
    GameObject::RegisterMessageHandler(kClassCollider2D, kDidAddComponent, &OnDidAddComponentMessage,
                                       kDidAddComponent.parameterType);
    GameObject::RegisterMessageHandler(kClassCollider2D, kDidRemoveComponent, &OnDidRemoveComponentMessage,
                                       kDidRemoveComponent.parameterType);
}

void Collider2D::Reset()
{
    Super::Reset();
    m_Density = 1.0f;
    m_Material = PhysicsMaterial2DRef();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_Offset = Vector2f(0.0f, 0.0f);
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN density passes every clamp: it takes the default.
    if (std::isnan(m_Density))
        m_Density = 1.0f;
    m_Density = std::clamp(m_Density, 0.0f, 1000000.0f);
    if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
        m_Offset = Vector2f(0.0f, 0.0f);
}

void Collider2D::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Other awake modes keep the existing fixtures. The 0x10 bit both asks for a rebuild and has
    // contacts marked as rebuilt instead of dropped.
    if (awakeMode == 0 || (awakeMode & (kInstantiateOrCreateFromCodeAwakeFromLoad | 0x10)) != 0)
    {
        Recreate((awakeMode & 0x10) != 0, nullptr);
        // The body is looked up after the rebuild because Recreate may have attached the collider
        // to a different one.
        if (Rigidbody2D* rigidbody = RigidbodyOfBody(GetBody()))
            rigidbody->WakeUp();
    }
    // Cleared first, so the cache is null unless the scan finds an effector; the first one in
    // component order wins.
    m_Effector = nullptr;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (IsEffector(&gameObject->GetComponentAtIndex(i)))
        {
            m_Effector = &gameObject->GetComponentAtIndex(i);
            break;
        }
}

void Collider2D::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    // Destroying the fixtures marks this collider's contact records as dropped; the listener is
    // then told to remove them. Ignored pairs go by instance ID and are removed here, not in
    // CleanupBeforeDestroy.
    DestroyFixtures(false);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveColliderContacts(this);
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->RemoveIgnoredPairs(GetInstanceID());
}

void Collider2D::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    DestroyFixtures(false);
    if (CollisionListener2D* listener = GetCollisionListener2D())
        listener->RemoveColliderContacts(this);
}

void Collider2D::AddToManager()
{
    // AwakeFromLoad may already have built the fixtures; creating again without this test would
    // duplicate them.
    if (m_Shapes.empty())
        Create(nullptr);
}

void Collider2D::RemoveFromManager() { DestroyFixtures(false); }

// Chooses the body in order: the object's own rigidbody, the nearest usable ancestor's, then the
// shared ground body. The relative matrix maps the collider's local space into that body's space.
void Collider2D::FindBodyAndRelativeMatrix(Rigidbody2D* skip, b2Body*& body, Matrix4x4f& relative) const
{
    GameObject& gameObject = GetGameObject();
    const Transform& transform = gameObject.GetTransform();
    const Matrix4x4f world = transform.GetLocalToWorldMatrix();

    if (Rigidbody2D* own = UsableRigidbody(&gameObject, skip))
    {
        // The body sits at the Transform's x, y: only the turn about z is
        // taken out, and the translation is the body's own.
        Matrix4x4f local = world;
        local.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        Matrix4x4f inverse;
        inverse.SetTRInverse(Vector3f(0.0f, 0.0f, 0.0f), RotationAboutZ(WorldAngleAboutZ(transform.GetRotation())));
        // Only scale, skew and tilt remain: an object at (5, 3), turned 90 degrees about z and
        // scaled by 2, gives a plain scale of 2. Moving or spinning such an object therefore
        // leaves the matrix unchanged.
        relative = inverse * local;
        body = own->GetBody();
        return;
    }
    for (const Transform* t = transform.GetParent(); t != nullptr; t = t->GetParent())
    {
        if (Rigidbody2D* ancestor = UsableRigidbody(t->GetGameObjectPtr(), skip))
        {
            Matrix4x4f inverse;
            // The ancestor's position and z turn are removed but not its scale, since a Box2D body
            // has none. A child at local (1, 0) under a parent at (5, 0) scaled by 2 is at world x
            // = 7 and lands at x = 2 in the body.
            inverse.SetTRInverse(t->GetPosition(), RotationAboutZ(WorldAngleAboutZ(t->GetRotation())));
            relative = inverse * world;
            body = ancestor->GetBody();
            return;
        }
    }
    // Using the world matrix unchanged relies on the ground body resting at the origin without
    // rotation.
    relative = world;
    body = GetPhysics2DGroundBody();
}

void Collider2D::CreateFixtures(const Matrix4x4f& relative, b2FixtureDef& definition, b2Body* body,
                                const b2Shape* const* shapes, int32_t shapeCount)
{
    GameObject* gameObject = GetGameObjectPtr();
    // A disabled collider or one on an inactive object gets no fixtures, and the recorded matrix
    // and scale stay as they were.
    if (body == nullptr || gameObject == nullptr || !gameObject->IsActive() || !GetEnabled())
        return;
    definition.friction = kDefaultFriction;
    definition.restitution = kDefaultBounciness;
    const Rigidbody2D* rigidbody = RigidbodyOfBody(body);
    // The collider's own density counts only when its rigidbody derives mass from its colliders;
    // otherwise the value is a fixed 1.
    definition.density = rigidbody != nullptr && rigidbody->GetUseAutoMass() ? m_Density : 1.0f;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.isSensor = m_IsTrigger;

    // With an array, each shape gets its own fixture; without one, the caller must already have
    // set definition.shape.
    if (shapes != nullptr)
    {
        m_Shapes.reserve(size_t(shapeCount));
        for (int32_t i = 0; i < shapeCount; ++i)
        {
            definition.shape = shapes[i];
            // A shape that yields no fixture is left out while the others are still added, so
            // m_Shapes can be shorter than shapeCount and holds no nulls.
            if (b2Fixture* fixture = Box2DAdapter::CreateFixture(body, definition, false))
                m_Shapes.push_back(fixture);
        }
    }
    else if (b2Fixture* fixture = Box2DAdapter::CreateFixture(body, definition, false))
        m_Shapes.push_back(fixture);
    // One mass reset for all the shapes (the rigidbody's mass rule).
    Box2DAdapter::RunMassRule(body);

    // Recorded as the reference for OnTransformChanged. Without it every transform message would
    // look like a change.
    m_RelativeMatrix = relative;
    m_RecordedBodyScale = rigidbody != nullptr && rigidbody->GetGameObjectPtr() != nullptr
                              ? rigidbody->GetGameObject().GetTransform().GetLocalScale()
                              : Vector3f(1.0f, 1.0f, 1.0f);
}

void Collider2D::DestroyFixtures(bool keepContacts)
{
    if (!m_Shapes.empty())
    {
        // The listener is told while the fixtures still exist; keepContacts decides whether the
        // records count as rebuilt or dropped.
        if (CollisionListener2D* listener = GetCollisionListener2D())
            listener->MarkColliderContacts(this, keepContacts ? ContactRecord2D::kRebuilt : ContactRecord2D::kDropped);
        // Taken from the first fixture for the whole list, which relies on all fixtures of a
        // collider sharing one body.
        b2Body* body = m_Shapes[0]->GetBody();
        const bool massed = body->GetType() != b2_staticBody;
        for (b2Fixture* fixture : m_Shapes)
        {
            // Must precede the destruction, while the fixture pointer is still valid. Passing
            // false below leaves the mass to a single rule run after the loop.
            ForgetFixtureContacts2D(fixture);
            Box2DAdapter::DestroyFixture(body, fixture, false);
        }
        if (massed)
            Box2DAdapter::RunMassRule(body);
        m_Shapes.clear_dealloc();
    }
    // Reset even when there were no fixtures, so a collider whose shape was rejected starts the
    // next build with a clear flag.
    m_ShapeRejected = 0;
    m_RelativeMatrix.SetIdentity();
}

void Collider2D::Recreate(bool keepContacts, Rigidbody2D* skip)
{
    // Destroying a fixture ends its contacts, and a body asleep on it would stay hanging in place.
    // So both bodies of every contact on this body are woken first, including contacts of other
    // colliders there.
    if (b2Body* body = GetBody())
        for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
        {
            WakeBody(edge->contact->GetFixtureA()->GetBody());
            WakeBody(edge->contact->GetFixtureB()->GetBody());
        }
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
    {
        DestroyFixtures(false);
        return;
    }
    const bool enabled = GetEnabled();
    // Contacts count as rebuilt only if new fixtures will follow; disabling the collider drops
    // them.
    DestroyFixtures(keepContacts && enabled);
    if (enabled)
        Create(skip);
}

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool searchHierarchy) const
{
    // The body in use answers first. The search through the parents also serves colliders without
    // fixtures, such as disabled ones or those whose shape was rejected.
    if (Rigidbody2D* rigidbody = RigidbodyOfBody(GetBody()))
        return rigidbody;
    if (!searchHierarchy || GetGameObjectPtr() == nullptr)
        return nullptr;
    return static_cast<Rigidbody2D*>(GetGameObject().QueryComponentInParentsExactClassID(kClassRigidbody2D));
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // Box2D's TestPoint expects world coordinates and applies the body's transform itself.
    const b2Vec2 p(point.x, point.y);
    for (const b2Fixture* fixture : m_Shapes)
        if (fixture->TestPoint(p))
            return true;
    return false;
}

void Collider2D::OnTransformChanged(int32_t changes)
{
    Physics2DManager* manager = GetPhysics2DManagerPtr();
    // The manager can switch transform messages off, and moves made during that time cause no
    // rebuild here.
    if (!IsAddedToManager() || (manager != nullptr && !manager->GetTransformMessagesEnabled()))
        return;
    if ((changes & kParentingChanged) != 0)
    {
        // A new parent can mean a new body, which calls for a rebuild even if the relative matrix
        // happens to match. With the same rigidbody the ordinary comparison below decides.
        if (RigidbodyOfBody(GetBody()) != FindRigidbody2D(GetGameObjectPtr(), nullptr))
        {
            Recreate(true, nullptr);
            return;
        }
    }
    b2Body* body = nullptr;
    Matrix4x4f relative;
    FindBodyAndRelativeMatrix(nullptr, body, relative);
    const Rigidbody2D* rigidbody = RigidbodyOfBody(body);
    const Vector3f scale = rigidbody != nullptr ? rigidbody->GetGameObject().GetTransform().GetLocalScale()
                                                : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f d = scale - m_RecordedBodyScale;
    // Squared length against squared tolerance avoids a root. Moving an object that has its own
    // rigidbody stops here, while moving a collider on the ground body by 1 changes the matrix and
    // rebuilds it.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= kMatrixTolerance * kMatrixTolerance &&
        MatricesEqual(relative, m_RelativeMatrix))
        return;
    if ((changes & (kScaleChanged | kPositionChanged | kRotationChanged)) != 0)
        Recreate(true, nullptr);
}

void Collider2D::OnLayersChanged()
{
    // Refilter only flags the existing contacts for another filter test during a later step, so
    // the body is woken to have them processed.
    for (b2Fixture* fixture : m_Shapes)
        fixture->Refilter();
    if (b2Body* body = GetBody())
        Box2DAdapter::WakeUp(body);
}

// Repeats the steps of b2PolygonShape::Set, answering false where Box2D would assert. The points
// are only tested; the caller still passes the original ones to Set.
bool ValidatePolygonPoints(const b2Vec2* points, int32_t count)
{
    if (points == nullptr || count < 3 || count > b2_maxPolygonVertices)
        return false;
    // Weld points closer than half the linear slop, as Box2D does.
    b2Vec2 kept[b2_maxPolygonVertices];
    // Far out, float spacing dwarfs Box2D's tolerances and its distance and
    // time-of-impact routines assert (a box scaled by 1e30 ends the step):
    // such a shape is refused like a degenerate one.
    const float kMaximumCoordinate = 1000000.0f;
    int32_t keptCount = 0;
    // Squared, to match b2DistanceSquared. With a slop of 0.005, points less than 0.0025 apart
    // merge: a box of 1 by 0.0001 shrinks to two points and is refused below.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    for (int32_t i = 0; i < count; ++i)
    {
        // The negated comparisons also refuse NaN.
        if (!Box2DAdapter::IsFinite(points[i]) || !(std::fabs(points[i].x) <= kMaximumCoordinate) ||
            !(std::fabs(points[i].y) <= kMaximumCoordinate))
            return false;
        bool unique = true;
        for (int32_t j = 0; j < keptCount; ++j)
            if (b2DistanceSquared(points[i], kept[j]) < weld)
            {
                unique = false;
                break;
            }
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // Gift wrapping from the rightmost (then lowest) point, Box2D's scan.
    int32_t start = 0;
    // An extreme point is certain to be a hull corner, which the wrapping needs in order to come
    // back to its start.
    for (int32_t i = 1; i < keptCount; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int32_t hull[b2_maxPolygonVertices];
    int32_t hullCount = 0;
    int32_t current = start;
    for (;;)
    {
        // Rounding could keep the walk from returning to the start; this bound ends it and
        // protects the hull array.
        if (hullCount == b2_maxPolygonVertices)
            return false;
        hull[hullCount++] = current;
        int32_t next = 0;
        for (int32_t j = 1; j < keptCount; ++j)
        {
            // A point cannot be its own successor, so the initial guess is replaced when it equals
            // the current corner.
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[hull[hullCount - 1]];
            const b2Vec2 v = kept[j] - kept[hull[hullCount - 1]];
            const float c = b2Cross(r, v);
            // A negative cross product puts j to the right of the candidate edge, so j takes over,
            // which yields a counterclockwise hull. For points on one line the farther wins:
            // between (1, 0) and (1, 1) a point at (1, 0.5) is dropped.
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        current = next;
        if (next == start)
            break;
    }
    // Points on one line end here: (0, 0), (1, 0), (2, 0) survive the weld but give a hull of two.
    if (hullCount < 3)
        return false;

    b2Vec2 vertices[b2_maxPolygonVertices];
    for (int32_t i = 0; i < hullCount; ++i)
        vertices[i] = kept[hull[i]];
    for (int32_t i = 0; i < hullCount; ++i)
    {
        const b2Vec2 edge = vertices[i + 1 < hullCount ? i + 1 : 0] - vertices[i];
        // Box2D normalises each edge to get its normal and asserts on one of nearly zero length.
        if (!(edge.LengthSquared() > b2_epsilon * b2_epsilon))
            return false;
    }
    // The area as Box2D's centroid sums it (triangles from the first point).
    float area = 0.0f;
    const b2Vec2 s = vertices[0];
    for (int32_t i = 0; i < hullCount; ++i)
    {
        const b2Vec2 e1 = vertices[i] - s;
        const b2Vec2 e2 = (i + 1 < hullCount ? vertices[i + 1] : vertices[0]) - s;
        area += 0.5f * b2Cross(e1, e2);
    }
    // The hull runs counterclockwise, so a real area is positive; slivers at or below b2_epsilon
    // and sums that are not finite are refused.
    return std::isfinite(area) && area > b2_epsilon;
}
