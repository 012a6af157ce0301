// The manager's side of contact and trigger reports: the simulation-event
// callback records during the fetch; after the write-back the records become
// the 3D messages, and the trigger pairs marked on the way are erased at the
// end of the step.
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"

namespace
{
// Bit in a GameObject's supported-messages mask; it decides which of the two pair maps a touching
// pair goes into.
const uint32_t kContactsTriggerStayBit = 0x200;

// A managed ContactPoint: point, normal, this and the other collider's
// instance IDs.
struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisCollider;
    int32_t otherCollider;
};
// Two vectors of 12 bytes and two 4-byte IDs give 32. CreateManagedCollision passes this size as
// the array's element stride and writes through the struct into the managed array, so a new field
// or padding would shift the later elements.
static_assert(sizeof(ScriptingContactPoint) == 32);

// A null component or one without a GameObject counts as having no receiver.
bool HasTriggerStayReceiver(const Component* component)
{
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & kContactsTriggerStayBit) != 0;
}

// Picks who answers for a collider: its body if it has one, otherwise the collider itself. The
// result is never null, so callers use it unchecked.
Component* BodyOrCollider(Collider& collider)
{
    Rigidbody* body = collider.GetRigidbody();
    return body != nullptr ? static_cast<Component*>(body) : static_cast<Component*>(&collider);
}

// A static or missing actor counts as at rest. The concrete type is tested first because the
// downcast itself checks nothing.
Vector3f VelocityOfActor(const PxRigidActor* actor)
{
    if (actor == nullptr || actor->getConcreteType() != PxConcreteType::eRIGID_DYNAMIC)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return ToVector3f(static_cast<const PxRigidDynamic*>(actor)->getLinearVelocity());
}

InstanceID InstanceIDOf(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }
}

// Marks a pair and queues its key instead of erasing it, so iterators of a walk over the map stay
// valid while messages go out. The key is queued only when the mark goes from 0 to 1. The end
// iterator is accepted, which lets callers pass the result of find directly.
void PhysicsManager::MarkTriggerPair(TriggerPairMap& map, dynamic_array<TriggerPairKey>& removals,
                                     TriggerPairMap::iterator it)
{
    if (it == map.end() || it->second.marked != 0)
        return;
    it->second.marked = 1;
    removals.push_back(it->first);
}

// ---- recording, inside the fetch ----

void PhysicsManager::onConstraintBreak(PxConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const InstanceID id = InstanceIDOf(static_cast<Object*>(constraints[i].externalReference));
        // The list keeps IDs, not pointers, so an object destroyed before delivery leaves nothing
        // dangling in it.
        if (id != 0 && InstanceIDToObject(id) != nullptr)
            m_BrokenJoints.push_back(id);
    }
}

// The callback interface demands these two, but nothing here acts on them; WriteBackPoses asks
// each actor whether it sleeps instead.
void PhysicsManager::onWake(PxActor** actors, uint32_t count) { (void)actors, (void)count; }
void PhysicsManager::onSleep(PxActor** actors, uint32_t count) { (void)actors, (void)count; }

// Turns each pair into a record plus a run of points in m_ContactPoints. The pair data belongs to
// PhysX and lasts only for the callback, so everything delivery needs is copied here.
void PhysicsManager::onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, uint32_t nbPairs)
{
    if (pairHeader.flags.isSet(PxContactPairHeaderFlag::eDELETED_ACTOR_0) ||
        pairHeader.flags.isSet(PxContactPairHeaderFlag::eDELETED_ACTOR_1))
        return;
    for (uint32_t p = 0; p < nbPairs; ++p)
    {
        const PxContactPair& pair = pairs[p];
        // Only this pair is skipped; the others in the same report are still recorded.
        if (pair.flags.isSet(PxContactPairFlag::eREMOVED_SHAPE_0) || pair.flags.isSet(PxContactPairFlag::eREMOVED_SHAPE_1))
            continue;
        PhysicsCollisionRecord record{};
        record.events = uint32_t(uint16_t(pair.events));
        for (int side = 0; side < 2; ++side)
        {
            // userData is cast without a check, so an actor that reports contacts must carry a
            // Rigidbody pointer or null there.
            record.rigidbody[side] = pairHeader.actors[side] != nullptr
                                         ? static_cast<Rigidbody*>(pairHeader.actors[side]->userData)
                                         : nullptr;
            record.collider[side] = GetColliderOfShape(pair.shapes[side]);
        }
        // A record owns the points from firstPoint on, pointCount of them. With 4 points already
        // stored and 2 extracted, firstPoint is 4 and the points sit at indices 4 and 5. A pair
        // without contacts keeps the pointCount of 0 from the value initialisation above.
        record.firstPoint = uint32_t(m_ContactPoints.size());
        record.impulse = Vector3f(0.0f, 0.0f, 0.0f);
        if (pair.contactCount != 0)
        {
            m_ExtractedPoints.resize_uninitialized(pair.contactCount);
            const uint32_t count = pair.extractContacts(m_ExtractedPoints.data(), pair.contactCount);
            for (uint32_t i = 0; i < count; ++i)
            {
                const PxContactPairPoint& point = m_ExtractedPoints[i];
                m_ContactPoints.push_back(PhysicsContactPoint{record.collider[0], record.collider[1],
                                                              ToVector3f(point.position), ToVector3f(point.normal)});
                record.impulse += ToVector3f(point.impulse);
            }
            record.pointCount = count;
        }
        // Side 0 minus side 1; CreateManagedCollision gives it the sign that suits the receiver.
        record.relativeVelocity = VelocityOfActor(pairHeader.actors[0]) - VelocityOfActor(pairHeader.actors[1]);
        m_CollisionRecords.push_back(record);
    }
}

void PhysicsManager::onTrigger(PxTriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const PxTriggerPair& pair = pairs[i];
        TriggerEvent event{uint32_t(pair.status), nullptr, nullptr};
        if (pair.flags.isSet(PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER) ||
            pair.flags.isSet(PxTriggerPairFlag::eREMOVED_SHAPE_OTHER))
        {
            // A removed shape's collider is known only from the maps.
            const TriggerPairKey key{pair.triggerShape, pair.otherShape};
            bool found = false;
            // Both maps are searched, since CopyTriggerPairsToStayMap can leave the same key in
            // each, and each unmarked hit is marked. Without a hit the event is dropped, as there
            // are no colliders to send it to.
            for (int which = 0; which < 2; ++which)
            {
                TriggerPairMap& map = which == 0 ? m_StayPairs : m_NoStayPairs;
                auto it = map.find(key);
                if (it == map.end() || it->second.marked != 0)
                    continue;
                event.trigger = it->second.trigger;
                event.other = it->second.other;
                MarkTriggerPair(map, which == 0 ? m_StayRemovals : m_NoStayRemovals, it);
                found = true;
            }
            if (!found)
                continue;
        }
        else
        {
            event.trigger = GetColliderOfShape(pair.triggerShape);
            event.other = GetColliderOfShape(pair.otherShape);
        }
        m_TriggerEvents.push_back(event);
    }
}

// ---- bookkeeping ----

void PhysicsManager::RemoveTriggerPairsOfObject(Rigidbody& rigidbody)
{
    // Marking leaves the map's structure alone, so the walk may go on. The mark is tested first so
    // that the collider pointers of a retired pair are not followed.
    for (int which = 0; which < 2; ++which)
    {
        TriggerPairMap& map = which == 0 ? m_StayPairs : m_NoStayPairs;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->second.marked == 0 && (it->second.trigger->GetRigidbody() == &rigidbody ||
                                           it->second.other->GetRigidbody() == &rigidbody))
                MarkTriggerPair(map, which == 0 ? m_StayRemovals : m_NoStayRemovals, it);
    }
}

// Compares addresses only and sends no exit message; the marked entries stay in the maps until
// EraseMarkedTriggerPairs runs.
void PhysicsManager::RemoveTriggerPairsOfCollider(Collider& collider)
{
    for (int which = 0; which < 2; ++which)
    {
        TriggerPairMap& map = which == 0 ? m_StayPairs : m_NoStayPairs;
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->second.marked == 0 && (it->second.trigger == &collider || it->second.other == &collider))
                MarkTriggerPair(map, which == 0 ? m_StayRemovals : m_NoStayRemovals, it);
    }
}

// Lets pairs that already touch reach the stay pass. The entry in the no-stay map is left in
// place, so a key may then live in both maps. An entry already in the stay map is kept as it is,
// even a marked one.
void PhysicsManager::CopyTriggerPairsToStayMap(Collider& collider)
{
    for (const auto& entry : m_NoStayPairs)
        if (entry.second.marked == 0 && (entry.second.trigger == &collider || entry.second.other == &collider))
            m_StayPairs.emplace(entry.first, TriggerPairValue{0, entry.second.trigger, entry.second.other});
}

void PhysicsManager::CopyTriggerPairsOfRigidbodyToStayMap(Rigidbody& rigidbody)
{
    for (const auto& entry : m_NoStayPairs)
        if (entry.second.marked == 0 &&
            (entry.second.trigger->GetRigidbody() == &rigidbody || entry.second.other->GetRigidbody() == &rigidbody))
            m_StayPairs.emplace(entry.first, TriggerPairValue{0, entry.second.trigger, entry.second.other});
}

// Drops the pairs outright, with no exit messages. This invalidates iterators, so it must not run
// while either map is being walked.
void PhysicsManager::ClearTriggerPairs()
{
    m_StayPairs.clear();
    m_NoStayPairs.clear();
    m_StayRemovals.clear();
    m_NoStayRemovals.clear();
}

// ---- delivery, after the write-back ----

void PhysicsManager::SendTriggerMessage(Collider& a, Collider& b, const MessageIdentifier& message)
{
    // Each side is told about the other. If a has no body and b is a plain collider on a child of
    // a body's object, a's object and the body's object get the message and the child does not.
    MessageData withB;
    withB.SetPointer(kClassCollider, &b);
    MessageData withA;
    withA.SetPointer(kClassCollider, &a);
    a.GetGameObjectAndSendMessage(message, withB);
    Component* r = BodyOrCollider(b);
    r->GetGameObjectAndSendMessage(message, withA);
    // The collider's own object is told besides the body's only when b is a trigger and the two
    // objects differ, so one object does not hear of b's side twice.
    if (r->GetGameObjectPtr() != b.GetGameObjectPtr() && b.GetIsTrigger())
        b.GetGameObjectAndSendMessage(message, withA);
    Component* s = BodyOrCollider(a);
    if (s->GetGameObjectPtr() != a.GetGameObjectPtr())
        s->GetGameObjectAndSendMessage(message, withB);
}

// The passes build on each other: an enter in pass 1 adds a pair that pass 2 then walks, so a new
// pair can get enter and stay in the same step, while an exit marks its pair and pass 2 skips it.
void PhysicsManager::DeliverPhysicsMessages()
{
    // Receivers may destroy objects that later records still point to, so immediate destruction is
    // held off until the lists are used up. The previous setting is put back at the end, so a
    // caller that had it on keeps it.
    const bool wasDisabled = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);

    // 1. Trigger enter and exit, in the order they were reported.
    for (size_t i = 0; i < m_TriggerEvents.size(); ++i)
    {
        const TriggerEvent event = m_TriggerEvents[i];
        if (event.trigger == nullptr || event.other == nullptr || event.trigger->GetShape() == nullptr ||
            event.other->GetShape() == nullptr)
            continue;
        const TriggerPairKey key{event.trigger->GetShape(), event.other->GetShape()};
        if (event.status == PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            // The pair may be in one map or in both; a find that fails gives the end iterator,
            // which MarkTriggerPair ignores.
            MarkTriggerPair(m_StayPairs, m_StayRemovals, m_StayPairs.find(key));
            MarkTriggerPair(m_NoStayPairs, m_NoStayRemovals, m_NoStayPairs.find(key));
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerExit);
        }
        else
        {
            // One listener on either collider's or either body's object is enough for the stay
            // map. The fresh value stored below also clears an old mark, so a pair that leaves and
            // enters again in one step survives the erase.
            const bool stay = HasTriggerStayReceiver(event.trigger) || HasTriggerStayReceiver(event.other) ||
                              HasTriggerStayReceiver(BodyOrCollider(*event.trigger)) ||
                              HasTriggerStayReceiver(BodyOrCollider(*event.other));
            (stay ? m_StayPairs : m_NoStayPairs)[key] = TriggerPairValue{0, event.trigger, event.other};
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerEnter);
        }
    }
    m_TriggerEvents.clear();

    // 2. Trigger stay, in key order; a pair added meanwhile (a receiver
    // enabled by a message) is met by the walk or waits for the next step.
    for (auto it = m_StayPairs.begin(); it != m_StayPairs.end(); ++it)
    {
        if (it->second.marked != 0)
            continue;
        Collider* a = it->second.trigger;
        Collider* b = it->second.other;
        // The key holds the shapes from the time of entry. If a collider has since got another
        // shape, or none, the pair is retired and no stay message goes out.
        if (a->GetShape() == it->first.first && b->GetShape() == it->first.second && a->GetShape() != nullptr &&
            b->GetShape() != nullptr)
            SendTriggerMessage(*a, *b, kOnTriggerStay);
        else
            MarkTriggerPair(m_StayPairs, m_StayRemovals, it);
    }

    // 3. Collisions, in record order, to side 0 and then side 1.
    for (size_t i = 0; i < m_CollisionRecords.size(); ++i)
    {
        // One record can carry several events, sent in the order enter, exit, stay. With found and
        // persists both set, both sides get the enter before either gets the stay.
        const MessageIdentifier* messages[3] = {nullptr, nullptr, nullptr};
        const uint32_t events = m_CollisionRecords[i].events;
        int count = 0;
        if (events & PxPairFlag::eNOTIFY_TOUCH_FOUND)
            messages[count++] = &kOnCollisionEnter;
        if (events & PxPairFlag::eNOTIFY_TOUCH_LOST)
            messages[count++] = &kOnCollisionExit;
        if (events & PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
            messages[count++] = &kOnCollisionStay;
        for (int m = 0; m < count; ++m)
        {
            for (uint8_t side = 0; side < 2; ++side)
            {
                PhysicsCollisionRecord& record = m_CollisionRecords[i];
                Component* receiver = record.rigidbody[side] != nullptr ? static_cast<Component*>(record.rigidbody[side])
                                                                        : static_cast<Component*>(record.collider[side]);
                if (receiver == nullptr)
                    continue;
                // The side is written into the shared record and the message carries only its
                // address, so CreateManagedCollision sees the right side only while this send
                // lasts; the next send overwrites it.
                record.reversed = side;
                MessageData data;
                data.SetPointer(kMessageCollisionParameter, &record);
                receiver->GetGameObjectAndSendMessage(*messages[m], data);
            }
        }
    }
    // Cleared only after the last send, because CreateManagedCollision reads the contact points by
    // index while messages are out.
    m_CollisionRecords.clear();
    m_ContactPoints.clear();

    // 4. Joint breaks: no joint class exists, so the list names nothing
    // that can break.
    m_BrokenJoints.clear();

    SetDisableImmediateDestruction(wasDisabled);
}

void PhysicsManager::EraseMarkedTriggerPairs()
{
    // A queued key alone does not condemn a pair. The mark is checked again because an enter may
    // have revived the pair since, and a key queued twice finds nothing the second time.
    for (const TriggerPairKey& key : m_StayRemovals)
    {
        auto it = m_StayPairs.find(key);
        if (it != m_StayPairs.end() && it->second.marked != 0)
            m_StayPairs.erase(it);
    }
    for (const TriggerPairKey& key : m_NoStayRemovals)
    {
        auto it = m_NoStayPairs.find(key);
        if (it != m_NoStayPairs.end() && it->second.marked != 0)
            m_NoStayPairs.erase(it);
    }
    m_StayRemovals.clear();
    m_NoStayRemovals.clear();
}

// Builds the script object for the side named by record.reversed. It returns null when the
// collision class is missing or the object cannot be created; a missing contact class or array
// only leaves the contacts reference null.
void* PhysicsManager::CreateManagedCollision(const PhysicsCollisionRecord& record) const
{
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    if (classes.collision == nullptr)
        return nullptr;
    const bool side1 = record.reversed != 0;
    ScriptingArray* contacts = nullptr;
    if (classes.contactPoint != nullptr)
    {
        contacts = ScriptingArrayNew(classes.contactPoint, int32_t(sizeof(ScriptingContactPoint)),
                                     int32_t(record.pointCount));
        for (uint32_t i = 0; i < record.pointCount && contacts != nullptr; ++i)
        {
            const PhysicsContactPoint& node = m_ContactPoints[record.firstPoint + i];
            auto* element = static_cast<ScriptingContactPoint*>(
                ScriptingArrayElementAddress(contacts, int32_t(i), int32_t(sizeof(ScriptingContactPoint))));
            if (element == nullptr)
                break;
            element->point = node.point;
            // PhysX normals point from shape 1 towards shape 0. Side 1 gets the normal negated and
            // the two IDs swapped, so each receiver sees a normal that points towards itself.
            element->normal = side1 ? -node.normal : node.normal;
            element->thisCollider = InstanceIDOf(side1 ? node.otherCollider : node.thisCollider);
            element->otherCollider = InstanceIDOf(side1 ? node.thisCollider : node.otherCollider);
        }
    }
    ScriptingObject* collision = ScriptingObjectNew(classes.collision);
    if (collision == nullptr)
        return nullptr;
    char* base = reinterpret_cast<char*>(collision);
    const int other = side1 ? 0 : 1;
    // Each receiver gets the other side's velocity minus its own. With side 0 moving at 5 along x
    // and side 1 at rest, side 0 reads -5 and side 1 reads 5.
    const Vector3f relative = side1 ? record.relativeVelocity : -record.relativeVelocity;
    // A negative offset leaves that field unwritten. The impulse is handed over with the same sign
    // for both sides.
    if (classes.collisionImpulse >= 0)
        std::memcpy(base + classes.collisionImpulse, &record.impulse, sizeof(Vector3f));
    if (classes.collisionRelativeVelocity >= 0)
        std::memcpy(base + classes.collisionRelativeVelocity, &relative, sizeof(Vector3f));
    if (classes.collisionRigidbody >= 0)
        ScriptingObjectStoreReference(collision, base + classes.collisionRigidbody,
                                      record.rigidbody[other] != nullptr
                                          ? GetOrCreateScriptingWrapper(record.rigidbody[other])
                                          : nullptr);
    if (classes.collisionCollider >= 0)
        ScriptingObjectStoreReference(collision, base + classes.collisionCollider,
                                      record.collider[other] != nullptr
                                          ? GetOrCreateScriptingWrapper(record.collider[other])
                                          : nullptr);
    if (classes.collisionContacts >= 0)
        ScriptingObjectStoreReference(collision, base + classes.collisionContacts,
                                      reinterpret_cast<ScriptingObject*>(contacts));
    return collision;
}
