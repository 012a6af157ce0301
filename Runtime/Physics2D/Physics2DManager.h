#pragma once
// The one 2D world of the process and the manager that steps it.
//
// InitializeWorld2D (class start-up of Physics2DSettings) makes the world
// holder: the Box2D world (gravity (0, -9.81)), its static ground body (the
// body of every collider without a rigidbody), the contact filter
// (ContactFilter2D, the holder itself) and the player-loop hooks that call
// the manager's FixedUpdate and Interpolate. CleanupWorld2D takes it down;
// RecreateEmptyWorld2D (after a scene's objects are unloaded) replaces an
// empty world by a fresh one with the settings' gravity.
//
// Physics2DManager (the module's IPhysics2D) keeps each Rigidbody2D with a
// body in the depth list of its Transform's hierarchy depth, so the
// write-back after a step reaches parents before children without sorting,
// and the interpolated rigidbodies in a list of their own for the per-frame
// pass. While it writes Transforms it switches "OnTransformChanged" off for
// the collider classes, so colliders do not rebuild for poses the physics
// itself wrote.
//
// Main thread only.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GameObject/ListNode.h"
#include "Runtime/Modules/ModuleInterfaces.h"

class Rigidbody2D;

class Physics2DManager : public IPhysics2D
{
public:
    enum { kDepthListCount = 64 };

    Physics2DManager();
    ~Physics2DManager() override;

    void FixedUpdate() override;
    void Interpolate() override;
    // The managed Collision2D of a contact record (the listener's).
    void* CreateCollision2DScriptingObject(void* collision) override;
    bool GetRayIntersection(const Ray& ray, float distance, int32_t layerMask, RaycastHit2D* hit) override;
    GameObject* GetHitGameObject(const RaycastHit2D* hit) override;
    int32_t CircleCastBatch(const float* requests, int32_t requestCount, float* results, int32_t resultCapacity,
                            int32_t layerMask, int32_t limit) override;

    // Puts the rigidbody in the list of its Transform's depth (63 takes
    // every deeper one) and asks for the interpolated list to be rebuilt.
    void AddToDepthList(Rigidbody2D& rigidbody);
    void RemoveRigidbody(Rigidbody2D& rigidbody);

    // Turns "OnTransformChanged" delivery to the collider classes on or off
    // and records whether the physics is writing Transforms (false).
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled != 0; }

    // Ignored collider pairs (instance IDs, smaller first): the contact
    // filter refuses them.
    bool IsIgnoredPair(int32_t colliderA, int32_t colliderB) const;
    void RemoveIgnoredPairs(int32_t collider);

    // For tests: the interpolated list as last rebuilt.
    size_t GetInterpolatedCountSlow() const { return m_InterpolatedList.size_slow(); }

private:
    struct PairHash
    {
        size_t operator()(uint64_t key) const { return size_t(key ^ (key >> 29)); }
    };
    static uint64_t PairKey(int32_t a, int32_t b);

    List<Rigidbody2D> m_DepthLists[kDepthListCount];
    List<Rigidbody2D> m_InterpolatedList;
    std::vector<ClassID> m_ColliderClasses;
    std::unordered_set<uint64_t, PairHash> m_IgnoredPairs;
    uint8_t m_TransformMessagesEnabled;
    uint8_t m_RebuildInterpolatedList;
};

// The world holder's contact filter (the rules of which collider pairs
// touch: see ShouldCollide).
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

void InitializeWorld2D();
void CleanupWorld2D();
void RecreateEmptyWorld2D();

// Null while no world exists.
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
Physics2DManager* GetPhysics2DManagerPtr();
// A collider's fixture is about to be destroyed: the contact pairs the world
// does not track itself end now.
void ForgetFixtureContacts2D(b2Fixture* fixture);
// For tests: pairs the kinematic sensor pass holds.
size_t GetKinematicSensorPairCount();
// The module's creation records its manager here (null at clean-up).
void SetPhysics2DManager(Physics2DManager* manager);
