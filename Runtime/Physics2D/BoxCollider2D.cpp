/*
 * Builds the single polygon fixture of a box collider. Create asks the base class for the body and
 * the matrix into its space, maps the four corners through it, and hands the shape to
 * CreateFixtures if the points form a usable polygon. FitToRendererBounds takes size and offset
 * from the renderer through a replaceable callback.
 */
#include "Runtime/Physics2D/BoxCollider2D.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(BoxCollider2D, false)

namespace
{
const float kMinimumSize = 0.0001f;
BoxCollider2DSeams s_Seams;
}

BoxCollider2DSeams& GetBoxCollider2DSeams() { return s_Seams; }

BoxCollider2D::BoxCollider2D(int32_t memoryLabel, int32_t creationMode)
    : Collider2D(memoryLabel, creationMode), m_Size(1.0f, 1.0f)
{
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component resets both. Finite sizes are only raised: (-3, 2) becomes (0.0001, 2).
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(std::max(m_Size.x, kMinimumSize), std::max(m_Size.y, kMinimumSize));
}

void BoxCollider2D::FitToRendererBounds()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || s_Seams.getRendererBounds == nullptr)
        return;
    Vector3f centre, extents, worldExtents;
    if (!s_Seams.getRendererBounds(*gameObject, centre, extents, worldExtents))
        return;
    if (worldExtents.x == 0.0f && worldExtents.y == 0.0f && worldExtents.z == 0.0f)
        return;
    // Extents are half sizes, hence the doubling: extents (0.5, 1) give a size of (1, 2).
    m_Size = Vector2f(2.0f * extents.x, 2.0f * extents.y);
    m_Offset = Vector2f(centre.x, centre.y);
}

void BoxCollider2D::Create(Rigidbody2D* skip)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    b2Body* body = nullptr;
    Matrix4x4f m;
    FindBodyAndRelativeMatrix(skip, body, m);

    const Vector2f h(m_Size.x * 0.5f, m_Size.y * 0.5f);
    const Vector2f o = m_Offset;
    // Size (2, 1) with offset (1, 0) gives corners from (0, -0.5) to (2, 0.5).
    const Vector2f corners[4] = {Vector2f(o.x - h.x, o.y - h.y), Vector2f(o.x + h.x, o.y - h.y),
                                 Vector2f(o.x + h.x, o.y + h.y), Vector2f(o.x - h.x, o.y + h.y)};
    // Into the body's space at z = 0: translation along z is dropped, and
    // scale, skew and tilt flatten into the polygon.
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = b2Vec2(m.Get(0, 0) * corners[i].x + m.Get(0, 1) * corners[i].y + m.Get(0, 3),
                           m.Get(1, 0) * corners[i].x + m.Get(1, 1) * corners[i].y + m.Get(1, 3));
    // Has to come before Set, which asserts on degenerate points.
    if (!ValidatePolygonPoints(points, 4))
    {
        SetShapeRejected();
        return;
    }
    b2PolygonShape shape;
    shape.Set(points, 4);
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    shape.m_radius = settings != nullptr ? settings->GetMinPenetrationForPenalty() : 0.01f;
    b2FixtureDef definition;
    definition.shape = &shape;
    // CreateFixtures overwrites friction, restitution and density, so these are only starting
    // values.
    definition.friction = 0.2f;
    definition.restitution = 0.0f;
    definition.density = 0.0f;
    CreateFixtures(m, definition, body);
}
