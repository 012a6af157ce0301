#pragma once
// The 2D world's contact listener. During a step Box2D's callbacks only
// update a table of collider pairs (one record per pair of colliders, however
// many of their fixtures touch); after the step ReportContacts turns the table
// into "OnCollisionEnter2D" / "Stay" / "Exit" and "OnTriggerEnter2D" / "Stay"
// / "Exit" for the game objects involved. Colliders and rigidbodies mark or
// drop their records when they are rebuilt or removed, also while a report
// is sending (scripts may disable, rebuild or destroy from their callbacks).
//
// The table is open addressing with quadratic probing, growth past half full
// and shrinking below a fifth live: its bucket order is the order of messages
// between pairs, so the hash below is part of the behaviour.
//
// Main thread only.

#include <cstdint>

#include <box2d/box2d.h>

#include "Runtime/Containers/DynamicArray.h"

class Collider2D;
class Rigidbody2D;

// One pair's contact, as kept in the table and as handed to scripts.
struct ContactRecord2D
{
    enum State : int32_t
    {
        kDropped = 0,       // a collider went away: removed, no message
        kBegan = 1,         // enter not yet reported
        kEnded = 2,         // ended after its enter: exit
        kBeganAndEnded = 3, // enter and exit in one report
        kTouching = 4,      // enter reported: stay
        kRebuilt = 5,       // a collider was rebuilt while touching
    };

    Rigidbody2D* rigidbodyA;
    Rigidbody2D* rigidbodyB;
    Collider2D* colliderA;
    Collider2D* colliderB;
    int32_t pointCount;
    int32_t touchingCount;
    b2Vec2 normal;
    b2Vec2 points[2];
    float separations[2];
    b2Vec2 relativeVelocity;
    int32_t state;
    uint8_t flipped;
    uint8_t isTrigger;
    uint8_t enterSent;
    uint8_t enabled;
};

class CollisionListener2D : public b2ContactListener
{
public:
    enum { kMinimumBuckets = 32 };

    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // A touching fixture pair begins or ends: Box2D's contacts and the
    // kinematic sensor pass (pairs Box2D never makes) both come here.
    void BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB, bool enabled);
    void EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB);

    // Sends the messages of the pairs gathered since the last report.
    void ReportContacts();

    // A collider's fixtures are going: its live records take the state (5
    // when it is rebuilt keeping contacts, else 0), its buffered ones 0.
    void MarkColliderContacts(const Collider2D* collider, int32_t state);
    void RemoveColliderContacts(const Collider2D* collider);
    void RemoveRigidbodyContacts(const Rigidbody2D* rigidbody);

    // The managed Collision2D of a record, as seen by the side the record's
    // flipped byte names; null without the script classes.
    static void* CreateCollision2D(const ContactRecord2D& record);

    // For tests: live records and buckets.
    size_t GetPairCount() const { return m_LiveCount; }
    size_t GetBucketCount() const { return m_Buckets.size(); }
    // The record of two colliders (either order), or null.
    const ContactRecord2D* FindRecord(const Collider2D* a, const Collider2D* b) const;
    static uint32_t BucketHash(int32_t instanceIDA, int32_t instanceIDB);

private:
    struct Bucket
    {
        const Collider2D* keyA;
        const Collider2D* keyB;
        ContactRecord2D record;
    };

    static bool IsEmpty(const Bucket& b) { return b.keyA == nullptr && b.keyB == nullptr; }
    static bool IsDeleted(const Bucket& b);
    static void OrderKey(const Collider2D*& a, const Collider2D*& b);
    size_t FindIndex(const Collider2D* a, const Collider2D* b) const;
    ContactRecord2D* Find(const Collider2D* a, const Collider2D* b);
    ContactRecord2D& Insert(const Collider2D* a, const Collider2D* b);
    void EraseAt(size_t index);
    void Resize(size_t bucketCount);
    void ShrinkIfSparse();
    ContactRecord2D* RecordOf(b2Contact* contact);
    void SendRecord(ContactRecord2D& record);

    dynamic_array<Bucket> m_Buckets;
    size_t m_LiveCount;
    size_t m_UsedCount; // live and deleted
    dynamic_array<ContactRecord2D> m_Buffer;
};

// The world holder's listener (null while no world exists).
CollisionListener2D* GetCollisionListener2D();
