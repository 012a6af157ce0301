/*
 * Turns Box2D's per-fixture contact callbacks into per-pair script messages. During a step
 * BeginPair, PreSolve and EndPair only update one record per collider pair in a hash table; no
 * script runs. After the step ReportContacts walks that table once, copies what must be told into
 * a buffer, advances or erases each record, and then sends from the buffer. Colliders and
 * rigidbodies can mark or remove their records at any moment, including from a script callback
 * inside a send, so both the table and the buffer are updated then. CreateCollision2D builds the
 * managed object for a record while that record is being sent.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Null when the fixture carries no collider, so callers test the result before using it as a key.
Collider2D* ColliderOf(const b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// An all-ones pointer matches no real collider, so a deleted bucket differs both from an empty one
// (null keys) and from a live one.
const Collider2D* const kDeletedKey = reinterpret_cast<const Collider2D*>(~uintptr_t(0));

// Decides in EndPair whether a finished contact is worth an exit message: the game object must
// exist and be active, and the collider must be enabled.
bool IsLiveCollider(const Collider2D* collider)
{
    const GameObject* gameObject = collider->GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && collider->GetEnabled();
}

// A point's velocity on the body (Box2D's GetLinearVelocityFromWorldPoint).
b2Vec2 PointVelocity(const b2Body* body, const b2Vec2& p)
{
    const b2Vec2 v = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    const b2Vec2 c = body->GetWorldCenter();
    // Linear velocity plus the spin's share about the centre of mass. A body at rest at the origin
    // turning at w = 2 gives (0, 2) at the point (1, 0).
    return b2Vec2(v.x - w * (p.y - c.y), v.y + w * (p.x - c.x));
}

// The managed ContactPoint2D (32 bytes, sequential).
struct ScriptingContactPoint2D
{
    b2Vec2 point;
    b2Vec2 normal;
    ScriptingObject* otherCollider;
    ScriptingObject* collider;
};
// Two vectors of 8 bytes and two pointers of 8 bytes. The array is allocated and indexed with this
// size, so a different layout would make scripts read the wrong fields.
static_assert(sizeof(ScriptingContactPoint2D) == 32);
}

CollisionListener2D::CollisionListener2D()
    : m_Buckets(kMemPhysics), m_LiveCount(0), m_UsedCount(0), m_Buffer(kMemPhysics)
{
    // Zeroed buckets have null keys and so count as empty. The bucket count must stay a power of
    // two, because the probes reduce the hash with a mask of size - 1; later sizes come only from
    // doubling and halving this one.
    m_Buckets.resize_initialized(kMinimumBuckets, Bucket{});
}

CollisionListener2D::~CollisionListener2D()
{
    m_Buckets.clear_dealloc();
    m_Buffer.clear_dealloc();
}

// Hashes instance IDs rather than addresses, so the bucket order, and with it the message order,
// doesn't depend on where colliders lie in memory. The two IDs are mixed differently, so callers
// order them first. The arithmetic is unsigned and wraps by design.
uint32_t CollisionListener2D::BucketHash(int32_t instanceIDA, int32_t instanceIDB)
{
    const uint32_t a = uint32_t(instanceIDA);
    const uint32_t b = uint32_t(instanceIDB);
    uint32_t h = a * 4097u + 2127912214u;
    h = b ^ h ^ (h >> 19) ^ 0xc761c23cu;
    h = (h * 33u - 369570787u) ^ (h * 16896u - 1395695104u);
    return h;
}

bool CollisionListener2D::IsDeleted(const Bucket& b) { return b.keyA == kDeletedKey && b.keyB == kDeletedKey; }

// Puts the lower instance ID first, so that (12, 7) and (7, 12) find the same bucket. Only the
// keys are ordered; a record's colliderA and colliderB keep the order of the contact that began
// it.
void CollisionListener2D::OrderKey(const Collider2D*& a, const Collider2D*& b)
{
    if (a->GetInstanceID() > b->GetInstanceID())
        std::swap(a, b);
}

size_t CollisionListener2D::FindIndex(const Collider2D* a, const Collider2D* b) const
{
    OrderKey(a, b);
    const size_t mask = m_Buckets.size() - 1;
    size_t index = BucketHash(a->GetInstanceID(), b->GetInstanceID()) & mask;
    // The step grows by one each time, giving offsets 1, 3, 6, 10 from the home bucket; with a
    // power-of-two size this visits every bucket once within size() probes. A deleted bucket
    // doesn't stop the search, since the pair may lie beyond it.
    for (size_t probe = 1; probe <= m_Buckets.size(); ++probe)
    {
        const Bucket& bucket = m_Buckets[index];
        if (IsEmpty(bucket))
            return size_t(-1);
        if (bucket.keyA == a && bucket.keyB == b)
            return index;
        index = (index + probe) & mask;
    }
    return size_t(-1);
}

// The pointer leads into the table itself: an Insert may rebuild the table and leave it dangling,
// and an erase resets the record it points to.
const ContactRecord2D* CollisionListener2D::FindRecord(const Collider2D* a, const Collider2D* b) const
{
    const size_t index = FindIndex(a, b);
    return index == size_t(-1) ? nullptr : &m_Buckets[index].record;
}

ContactRecord2D* CollisionListener2D::Find(const Collider2D* a, const Collider2D* b)
{
    const size_t index = FindIndex(a, b);
    return index == size_t(-1) ? nullptr : &m_Buckets[index].record;
}

// Rehashes the live buckets into a fresh table, which drops the deleted markers and makes the used
// count equal the live count. It reads the instance IDs through the keys, so a collider must have
// its records removed before it is destroyed.
void CollisionListener2D::Resize(size_t bucketCount)
{
    dynamic_array<Bucket> old(std::move(m_Buckets));
    m_Buckets = dynamic_array<Bucket>(kMemPhysics);
    m_Buckets.resize_initialized(bucketCount, Bucket{});
    m_LiveCount = m_UsedCount = 0;
    const size_t mask = bucketCount - 1;
    for (const Bucket& bucket : old)
    {
        if (IsEmpty(bucket) || IsDeleted(bucket))
            continue;
        size_t index = BucketHash(bucket.keyA->GetInstanceID(), bucket.keyB->GetInstanceID()) & mask;
        for (size_t probe = 1; !IsEmpty(m_Buckets[index]); ++probe)
            index = (index + probe) & mask;
        m_Buckets[index] = bucket;
        ++m_LiveCount;
        ++m_UsedCount;
    }
}

void CollisionListener2D::ShrinkIfSparse()
{
    size_t count = m_Buckets.size();
    // Halves while less than a fifth is live. With 10 live pairs in 128 buckets, 50 < 128 gives 64
    // and 50 < 64 gives 32, the minimum. Only Insert calls this, so erasing during a walk of the
    // table never moves buckets.
    while (count > kMinimumBuckets && m_LiveCount * 5 < count)
        count /= 2;
    if (count != m_Buckets.size())
        Resize(count);
}

// Adds a pair that must not be in the table yet: it looks for a free bucket and doesn't compare
// keys, so BeginPair calls Find first. The returned reference holds until the next Insert.
ContactRecord2D& CollisionListener2D::Insert(const Collider2D* a, const Collider2D* b)
{
    OrderKey(a, b);
    ShrinkIfSparse();
    // Deleted markers count towards the load because they lengthen probes just as live pairs do.
    // In 32 buckets with 16 used, 34 > 32 forces a rebuild: with 10 live the size stays 32 and
    // only the markers go, with 16 live it becomes 64.
    if ((m_UsedCount + 1) * 2 > m_Buckets.size())
    {
        // Dropping the deleted markers may be enough; else double.
        size_t count = m_Buckets.size();
        while ((m_LiveCount + 1) * 2 > count)
            count *= 2;
        Resize(count);
    }
    const size_t mask = m_Buckets.size() - 1;
    size_t index = BucketHash(a->GetInstanceID(), b->GetInstanceID()) & mask;
    size_t firstDeleted = size_t(-1);
    // Ends because at least half of the buckets are kept empty. The first deleted bucket on the
    // way is reused, and since it was already counted as used, only the live count rises.
    for (size_t probe = 1; !IsEmpty(m_Buckets[index]); ++probe)
    {
        if (firstDeleted == size_t(-1) && IsDeleted(m_Buckets[index]))
            firstDeleted = index;
        index = (index + probe) & mask;
    }
    if (firstDeleted != size_t(-1))
        index = firstDeleted;
    else
        ++m_UsedCount;
    ++m_LiveCount;
    Bucket& bucket = m_Buckets[index];
    bucket = Bucket{};
    bucket.keyA = a;
    bucket.keyB = b;
    return bucket.record;
}

// Leaves a marker instead of an empty bucket, since an empty one would cut off pairs that probed
// past it. The used count stays as it is until a Resize clears the markers.
void CollisionListener2D::EraseAt(size_t index)
{
    Bucket& bucket = m_Buckets[index];
    bucket.record = ContactRecord2D{};
    bucket.keyA = bucket.keyB = kDeletedKey;
    --m_LiveCount;
}

// The record of a contact's pair, or null when a fixture has no collider, both belong to one
// collider, or the pair isn't in the table.
ContactRecord2D* CollisionListener2D::RecordOf(b2Contact* contact)
{
    const Collider2D* a = ColliderOf(contact->GetFixtureA());
    const Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;
    return Find(a, b);
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    BeginPair(contact->GetFixtureA(), contact->GetFixtureB(), contact->IsEnabled());
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    contact->SetEnabled(true);
    EndPair(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB, bool enabled)
{
    Collider2D* colliderA = ColliderOf(fixtureA);
    Collider2D* colliderB = ColliderOf(fixtureB);
    if (colliderA == nullptr || colliderB == nullptr || colliderA == colliderB)
        return;
    ContactRecord2D* record = Find(colliderA, colliderB);
    bool resumed = false;
    if (record != nullptr)
    {
        record->enabled = enabled ? 1 : 0;
        // Another fixture pair of colliders already in contact only raises the count. If three
        // pairs touch, the count is 3 and the contact ends when the third one ends.
        if (record->state == ContactRecord2D::kBegan || record->state == ContactRecord2D::kTouching)
        {
            ++record->touchingCount;
            return;
        }
        // A rebuilt collider that touches the same partner again before the next report carries on
        // as touching, so scripts hear neither an exit nor a second enter.
        resumed = record->state == ContactRecord2D::kRebuilt;
    }
    else
        record = &Insert(colliderA, colliderB);

    // Taken afresh on a resume too, because a rebuild may have put the fixtures on another body.
    record->rigidbodyA = colliderA->GetAttachedRigidbody(false);
    record->rigidbodyB = colliderB->GetAttachedRigidbody(false);
    record->colliderA = colliderA;
    record->colliderB = colliderB;
    if (!resumed)
        record->enterSent = 0;
    record->enabled = enabled ? 1 : 0;
    // Restarts at one even on a resume, as the earlier count belonged to fixtures that have been
    // replaced.
    record->touchingCount = 1;
    record->flipped = 0;
    record->state = resumed ? ContactRecord2D::kTouching : ContactRecord2D::kBegan;
    record->isTrigger = fixtureA->IsSensor() || fixtureB->IsSensor() ? 1 : 0;
    // Points and velocity are filled in by PreSolve. Box2D doesn't call that for sensors, so
    // trigger records keep zero points.
    record->pointCount = 0;
    record->relativeVelocity.SetZero();
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    ContactRecord2D* record = RecordOf(contact);
    if (record == nullptr)
        return;
    record->enabled = contact->IsEnabled() ? 1 : 0;
    // A pair that has ended or been dropped keeps the points it last had.
    if (record->state != ContactRecord2D::kBegan && record->state != ContactRecord2D::kTouching &&
        record->state != ContactRecord2D::kRebuilt)
        return;
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    // The record's A may be this contact's fixture B (another fixture pair of
    // the same colliders began it): then the normal turns round.
    const bool swapped = ColliderOf(contact->GetFixtureA()) != record->colliderA;
    // Both bodies follow the record's order, so that the relative velocity below is B minus A
    // whichever way round this contact lists its fixtures.
    const b2Body* bodyA = (swapped ? contact->GetFixtureB() : contact->GetFixtureA())->GetBody();
    const b2Body* bodyB = (swapped ? contact->GetFixtureA() : contact->GetFixtureB())->GetBody();
    const int32_t count = std::min(contact->GetManifold()->pointCount, int32_t(2));
    record->pointCount = count;
    record->normal = swapped ? -world.normal : world.normal;
    for (int32_t i = 0; i < count; ++i)
    {
        record->points[i] = world.points[i];
        record->separations[i] = world.separations[i];
    }
    // Measured at the first point only, also when there are two.
    if (count > 0)
        record->relativeVelocity = PointVelocity(bodyB, world.points[0]) - PointVelocity(bodyA, world.points[0]);
}

void CollisionListener2D::EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const Collider2D* a = ColliderOf(fixtureA);
    const Collider2D* b = ColliderOf(fixtureB);
    ContactRecord2D* record = a != nullptr && b != nullptr && a != b ? Find(a, b) : nullptr;
    if (record == nullptr)
        return;
    // Only the last touching fixture pair to end finishes the contact.
    if (--record->touchingCount > 0)
        return;
    if (IsLiveCollider(record->colliderA) && IsLiveCollider(record->colliderB))
    {
        // Dropped and rebuilt marks outlive the end of the old fixtures' contacts; otherwise a
        // rebuild would turn into an exit here and BeginPair couldn't resume it. A contact whose
        // enter was never reported becomes kBeganAndEnded, so scripts still get both messages.
        if (record->state != ContactRecord2D::kDropped && record->state != ContactRecord2D::kRebuilt)
            record->state = record->enterSent ? ContactRecord2D::kEnded : ContactRecord2D::kBeganAndEnded;
    }
    else
        record->state = ContactRecord2D::kDropped;
}

// Scans the whole table, since pairs are keyed by both colliders and can't be looked up by one.
// Records already dropped stay dropped. Buffered copies become dropped whatever the state passed,
// while a table record marked rebuilt either resumes in BeginPair or is reported as ended.
void CollisionListener2D::MarkColliderContacts(const Collider2D* collider, int32_t state)
{
    for (Bucket& bucket : m_Buckets)
        if (!IsEmpty(bucket) && !IsDeleted(bucket) && (bucket.keyA == collider || bucket.keyB == collider) &&
            bucket.record.state != ContactRecord2D::kDropped)
            bucket.record.state = state;
    for (ContactRecord2D& record : m_Buffer)
        if (record.colliderA == collider || record.colliderB == collider)
            record.state = ContactRecord2D::kDropped;
}

void CollisionListener2D::RemoveColliderContacts(const Collider2D* collider)
{
    for (size_t i = 0; i < m_Buckets.size(); ++i)
    {
        const Bucket& bucket = m_Buckets[i];
        if (!IsEmpty(bucket) && !IsDeleted(bucket) && (bucket.keyA == collider || bucket.keyB == collider))
            EraseAt(i);
    }
    // Buffered copies are marked, not removed, because SendRecord may be holding a reference to
    // one and ReportContacts is walking the buffer by index.
    for (ContactRecord2D& record : m_Buffer)
        if (record.colliderA == collider || record.colliderB == collider)
            record.state = ContactRecord2D::kDropped;
}

// Matches on the rigidbodies stored when the contact began or resumed, not on the colliders'
// present ones.
void CollisionListener2D::RemoveRigidbodyContacts(const Rigidbody2D* rigidbody)
{
    for (size_t i = 0; i < m_Buckets.size(); ++i)
    {
        const Bucket& bucket = m_Buckets[i];
        if (!IsEmpty(bucket) && !IsDeleted(bucket) &&
            (bucket.record.rigidbodyA == rigidbody || bucket.record.rigidbodyB == rigidbody))
            EraseAt(i);
    }
    for (ContactRecord2D& record : m_Buffer)
        if (record.rigidbodyA == rigidbody || record.rigidbodyB == rigidbody)
            record.state = ContactRecord2D::kDropped;
}

void CollisionListener2D::ReportContacts()
{
    // Collect first: scripts run only in the sends, which change the table
    // and the buffered copies through the mark and remove operations.
    for (size_t i = 0; i < m_Buckets.size(); ++i)
    {
        Bucket& bucket = m_Buckets[i];
        if (IsEmpty(bucket) || IsDeleted(bucket))
            continue;
        ContactRecord2D& record = bucket.record;
        switch (record.state)
        {
            case ContactRecord2D::kDropped:
                EraseAt(i);
                break;
            // A contact that began and ended between two reports is buffered twice, enter then
            // exit, so the two messages follow each other directly.
            case ContactRecord2D::kBeganAndEnded:
                record.state = ContactRecord2D::kBegan;
                m_Buffer.push_back(record);
                record.state = ContactRecord2D::kEnded;
                m_Buffer.push_back(record);
                EraseAt(i);
                break;
            // Still marked rebuilt at the report means that no new contact took over, so the pair
            // is told as an exit.
            case ContactRecord2D::kRebuilt:
                record.state = ContactRecord2D::kEnded;
                m_Buffer.push_back(record);
                EraseAt(i);
                break;
            case ContactRecord2D::kEnded:
                m_Buffer.push_back(record);
                EraseAt(i);
                break;
            default:
            {
                record.enterSent = 1;
                // A missing rigidbody counts as not awake. A resting pair whose bodies all sleep
                // gets no stay messages, but its record remains and its exit is still reported
                // later.
                const bool awake = (record.rigidbodyA != nullptr && !record.rigidbodyA->IsSleeping()) ||
                                   (record.rigidbodyB != nullptr && !record.rigidbodyB->IsSleeping());
                if (record.state != ContactRecord2D::kTouching || awake)
                    m_Buffer.push_back(record);
                // Set after the copy was buffered: the copy still says kBegan and sends the enter,
                // while the table record says kTouching and yields a stay at the next report.
                record.state = ContactRecord2D::kTouching;
                break;
            }
        }
    }
    // Sends may append nothing (the world is not stepping), but the buffer is
    // walked by index all the same.
    for (size_t i = 0; i < m_Buffer.size(); ++i)
        SendRecord(m_Buffer[i]);
    m_Buffer.clear_dealloc();
}

void CollisionListener2D::SendRecord(ContactRecord2D& record)
{
    // Receivers are captured now: a send may drop the record (state 0).
    Component* const receivers[4] = {
        record.rigidbodyA,
        record.rigidbodyA != nullptr && record.rigidbodyA->GetGameObjectPtr() == record.colliderA->GetGameObjectPtr()
            ? nullptr
            : static_cast<Component*>(record.colliderA),
        record.rigidbodyB,
        record.rigidbodyB != nullptr && record.rigidbodyB->GetGameObjectPtr() == record.colliderB->GetGameObjectPtr()
            ? nullptr
            : static_cast<Component*>(record.colliderB),
    };
    // Read once, so every receiver gets the same message even if a callback changes the record's
    // state in between.
    const int32_t state = record.state;
    const MessageIdentifier* message;
    if (record.isTrigger)
        message = state == ContactRecord2D::kBegan   ? &kOnTriggerEnter2D
                  : state == ContactRecord2D::kEnded ? &kOnTriggerExit2D
                                                     : &kOnTriggerStay2D;
    else
        message = state == ContactRecord2D::kBegan   ? &kOnCollisionEnter2D
                  : state == ContactRecord2D::kEnded ? &kOnCollisionExit2D
                                                     : &kOnCollisionStay2D;
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    if (state == ContactRecord2D::kDropped && changeStops)
        return;
    for (int32_t r = 0; r < 4; ++r)
    {
        Component* receiver = receivers[r];
        if (receiver == nullptr || receiver->GetGameObjectPtr() == nullptr)
            continue;
        const bool sideA = r < 2;
        MessageData data;
        // Triggers get just the collider of the other side. Collisions get the record itself, with
        // the flipped byte set for this receiver, so it must be turned into a managed object
        // before the next receiver is served.
        if (record.isTrigger)
            data.SetPointer(kClassCollider2D, sideA ? record.colliderB : record.colliderA);
        else
        {
            record.flipped = sideA ? 1 : 0;
            data.SetPointer(kMessageCollision2DParameter, &record);
        }
        receiver->GetGameObject().SendMessage(*message, data);
        // With the setting on, a callback that disables or removes one of the colliders keeps the
        // remaining receivers from hearing of this contact.
        if (changeStops && (record.state == ContactRecord2D::kDropped || record.state == ContactRecord2D::kRebuilt))
            break;
    }
}

// Describes the contact from the receiver's side: flipped set means that the receiver is on side
// A, so B is the other one.
void* CollisionListener2D::CreateCollision2D(const ContactRecord2D& record)
{
    const Physics2DScriptingClasses& classes = GetPhysics2DScriptingClasses();
    if (classes.collision2D == nullptr)
        return nullptr;
    const bool flipped = record.flipped != 0;
    Collider2D* self = flipped ? record.colliderA : record.colliderB;
    Collider2D* other = flipped ? record.colliderB : record.colliderA;
    Rigidbody2D* otherRigidbody = flipped ? record.rigidbodyB : record.rigidbodyA;

    ScriptingObject* otherWrapper = GetOrCreateScriptingWrapper(other);
    ScriptingObject* selfWrapper = GetOrCreateScriptingWrapper(self);
    ScriptingArray* contacts = nullptr;
    if (classes.contactPoint2D != nullptr)
    {
        // Bounds the count to the two points a record can hold. Triggers never reach this, since
        // they are sent with a collider only.
        const int32_t count = std::clamp(record.pointCount, int32_t(0), int32_t(2));
        contacts = ScriptingArrayNew(classes.contactPoint2D, int32_t(sizeof(ScriptingContactPoint2D)), count);
        for (int32_t i = 0; i < count && contacts != nullptr; ++i)
        {
            auto* element = static_cast<ScriptingContactPoint2D*>(
                ScriptingArrayElementAddress(contacts, i, int32_t(sizeof(ScriptingContactPoint2D))));
            if (element == nullptr)
                break;
            element->point = record.points[i];
            // Box2D's normal runs from A to B, so after this it points from the other collider
            // towards the receiver on both sides.
            element->normal = flipped ? -record.normal : record.normal;
            ScriptingStoreReferenceAt(&element->otherCollider, otherWrapper);
            ScriptingStoreReferenceAt(&element->collider, selfWrapper);
        }
    }
    ScriptingObject* collision = ScriptingObjectNew(classes.collision2D);
    if (collision == nullptr)
        return nullptr;
    char* base = reinterpret_cast<char*>(collision);
    ScriptingObject* otherBody = otherRigidbody != nullptr ? GetOrCreateScriptingWrapper(otherRigidbody) : nullptr;
    // A negative offset marks a field that isn't written; the same test guards each field below.
    if (classes.collisionRigidbody >= 0)
        ScriptingObjectStoreReference(collision, base + classes.collisionRigidbody, otherBody);
    if (classes.collisionCollider >= 0)
        ScriptingObjectStoreReference(collision, base + classes.collisionCollider, otherWrapper);
    if (classes.collisionContacts >= 0)
        ScriptingObjectStoreReference(collision, base + classes.collisionContacts,
                                      reinterpret_cast<ScriptingObject*>(contacts));
    if (classes.collisionRelativeVelocity >= 0)
    {
        // The record holds B minus A. If A moves at (3, 0) and B rests, the record holds (-3, 0),
        // which B receives unchanged while A receives (3, 0).
        const b2Vec2 v = flipped ? -record.relativeVelocity : record.relativeVelocity;
        std::memcpy(base + classes.collisionRelativeVelocity, &v, sizeof(v));
    }
    if (classes.collisionEnabled >= 0)
        base[classes.collisionEnabled] = char(record.enabled);
    return collision;
}
