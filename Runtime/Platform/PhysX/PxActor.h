#pragma once
// Actors: static and dynamic rigid actors, each one Bullet rigid body whose
// compound holds the actor's simulation shapes. A dynamic body sits at its
// centre of mass (actor pose = body pose x centre-of-mass pose inverse).
//
// Mapping onto Bullet:
// - Sleep: Bullet's per-body velocity thresholds, both sqrt(2 x threshold)
//   (the linear and angular speed whose kinetic energy per unit mass is the
//   threshold), held for the scene's wake-counter time (0.4 s) before the
//   body's island sleeps.
// - Drag: Bullet damps by (1 - d)^dt, d in [0, 1]; a drag k becomes
//   d = 1 - e^-k, which decays velocity as e^(-k t).
// - Solver iterations: one count for the world, the largest position count
//   of the awake bodies (reported once when counts differ).
// - Continuous collision: per body (eENABLE_CCD), swept against everything.
// - Kinematic targets: the body is placed at its target before the step and
//   moves with the velocity that reaches it in the step's time.
//
// Main thread, never while the scene steps.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxGeometry.h"
#include "Runtime/Platform/PhysX/PxShape.h"
#include "Runtime/Platform/PhysX/PxTypes.h"

class PxScene;
class PxPhysics;
class PxMaterial;
class btRigidBody;
class btCompoundShape;

struct PxConcreteType
{
    enum Enum : uint16_t
    {
        eUNDEFINED = 0,
        eRIGID_DYNAMIC = 5,
        eRIGID_STATIC = 6,
        eSHAPE = 7,
        eMATERIAL = 8,
    };
};

struct PxActorType
{
    enum Enum : int32_t
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
    };
};

struct PxActorTypeSelectionFlag
{
    enum Enum : uint16_t
    {
        eRIGID_STATIC = 1 << 0,
        eRIGID_DYNAMIC = 1 << 1,
    };
};
typedef PxFlags<PxActorTypeSelectionFlag::Enum, uint16_t> PxActorTypeSelectionFlags;

struct PxActorFlag
{
    enum Enum : uint8_t
    {
        eVISUALIZATION = 1 << 0,
        eDISABLE_GRAVITY = 1 << 1,
        eSEND_SLEEP_NOTIFIES = 1 << 2,
        eDISABLE_SIMULATION = 1 << 3,
    };
};
typedef PxFlags<PxActorFlag::Enum, uint8_t> PxActorFlags;

struct PxRigidBodyFlag
{
    enum Enum : uint8_t
    {
        eKINEMATIC = 1 << 0,
        eUSE_KINEMATIC_TARGET_FOR_SCENE_QUERIES = 1 << 1,
        eENABLE_CCD = 1 << 2,
        eENABLE_CCD_FRICTION = 1 << 3,
    };
};
typedef PxFlags<PxRigidBodyFlag::Enum, uint8_t> PxRigidBodyFlags;

struct PxForceMode
{
    enum Enum : int32_t
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3,
    };
};

class PxActor
{
public:
    PxConcreteType::Enum getConcreteType() const { return m_ConcreteType; }
    PxActorType::Enum getType() const
    {
        return m_ConcreteType == PxConcreteType::eRIGID_DYNAMIC ? PxActorType::eRIGID_DYNAMIC
                                                                : PxActorType::eRIGID_STATIC;
    }
    // The scene the actor was added to, else null.
    PxScene* getScene() const { return m_Scene; }
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    PxActorFlags getActorFlags() const { return m_ActorFlags; }
    // Removes the actor from its scene and releases it with its shapes.
    void release();

    void* userData = nullptr;

protected:
    PxActor(PxPhysics& physics, PxConcreteType::Enum type) : m_Physics(physics), m_ConcreteType(type) {}
    virtual ~PxActor() = default;

    friend struct PxLayerAccess;
    PxPhysics& m_Physics;
    PxScene* m_Scene = nullptr;
    PxConcreteType::Enum m_ConcreteType;
    PxActorFlags m_ActorFlags;
};

class PxRigidActor : public PxActor
{
public:
    PxTransform getGlobalPose() const;
    // A pose that is not finite or whose rotation is not nearly unit is
    // refused; the rotation is normalised. autowake wakes a dynamic body.
    void setGlobalPose(const PxTransform& pose, bool autowake = true);

    // A shape with the geometry, material and flags; null (reported) for an
    // invalid geometry or a trigger that is also a simulation shape.
    PxShape* createShape(const PxGeometry& geometry, const PxMaterial& material,
                         PxShapeFlags flags = PxShapeFlags(uint8_t(PxShapeFlag::eVISUALIZATION |
                                                                   PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                                   PxShapeFlag::eSIMULATION_SHAPE)));
    // Detaches and releases the shape. Pairs it touched are reported lost
    // at the next fetch, with the removed-shape flag; wakeOnLostTouch wakes
    // the dynamic bodies it touched.
    void detachShape(PxShape& shape, bool wakeOnLostTouch = true);
    uint32_t getNbShapes() const { return m_ShapeCount; }
    uint32_t getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;

protected:
    PxRigidActor(PxPhysics& physics, PxConcreteType::Enum type, const PxTransform& pose);
    ~PxRigidActor() override;

    friend struct PxLayerAccess;
    friend class PxShape;
    PxShape** m_Shapes = nullptr;
    uint32_t m_ShapeCount = 0;
    uint32_t m_ShapeCapacity = 0;
    uint32_t m_ObjectShapeCount = 0;  // shapes with a collision object of their own
    bool m_Releasing = false;  // the destructor frees the shapes: no bookkeeping
    btRigidBody* m_Body = nullptr;
    btCompoundShape* m_Compound = nullptr;
    // Position of the centre of mass and the inertia's principal axes in
    // the actor's frame (identity for statics).
    PxTransform m_CMassLocalPose;
};

class PxRigidStatic : public PxRigidActor
{
private:
    friend class PxPhysics;
    PxRigidStatic(PxPhysics& physics, const PxTransform& pose)
        : PxRigidActor(physics, PxConcreteType::eRIGID_STATIC, pose)
    {
    }
};

class PxRigidBody : public PxRigidActor
{
public:
    // At least 0 and finite (0 means infinite mass); else refused.
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    float getInvMass() const { return m_Mass > 0.0f ? 1.0f / m_Mass : 0.0f; }
    // Each component at least 0 and finite (0: no rotation about that axis).
    void setMassSpaceInertiaTensor(const PxVec3& inertia);
    PxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setCMassLocalPose(const PxTransform& pose);
    PxTransform getCMassLocalPose() const { return m_CMassLocalPose; }

    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getLinearVelocity() const;
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getAngularVelocity() const;
    // Refused outside a scene, on a kinematic body or for a non-finite force.
    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);

    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    void setRigidBodyFlags(PxRigidBodyFlags flags);
    PxRigidBodyFlags getRigidBodyFlags() const { return m_BodyFlags; }

protected:
    PxRigidBody(PxPhysics& physics, const PxTransform& pose);

    friend struct PxLayerAccess;
    float m_Mass = 1.0f;
    PxVec3 m_Inertia = PxVec3(1.0f);
    PxVec3 m_ForceAccumulator;
    PxVec3 m_TorqueAccumulator;
    PxRigidBodyFlags m_BodyFlags;
};

class PxRigidDynamic : public PxRigidBody
{
public:
    // At least 0 and finite; see the drag mapping above.
    void setLinearDamping(float damping);
    float getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return m_AngularDamping; }
    // Position count 1 to 255 (the velocity count is kept, not used).
    void setSolverIterationCounts(uint32_t minPositionIters, uint32_t minVelocityIters = 1);
    void getSolverIterationCounts(uint32_t& minPositionIters, uint32_t& minVelocityIters) const
    {
        minPositionIters = m_PositionIterations;
        minVelocityIters = m_VelocityIterations;
    }
    // Kinetic energy per unit mass below which the body may sleep.
    void setSleepThreshold(float threshold);
    float getSleepThreshold() const { return m_SleepThreshold; }
    bool isSleeping() const;
    // Only in a scene, not for kinematic bodies.
    void wakeUp();
    void putToSleep();
    // Kinematic bodies in a scene only: where the next step takes the body.
    void setKinematicTarget(const PxTransform& destination);
    bool getKinematicTarget(PxTransform& target) const;

private:
    friend class PxPhysics;
    friend struct PxLayerAccess;
    PxRigidDynamic(PxPhysics& physics, const PxTransform& pose);

    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    float m_SleepThreshold = 0.005f;
    PxTransform m_KinematicTarget;
    bool m_HasKinematicTarget = false;
    // The body's pose before the step; a step whose forces overflow takes
    // the body back to it.
    PxTransform m_LastFiniteBodyPose;
};

class PxRigidBodyExt
{
public:
    // Mass and inertia from the body's shapes at uniform density, scaled to
    // the mass: the centre of mass at massLocalPose when given, else the
    // shapes' centroid; the inertia's principal axes become the
    // centre-of-mass rotation. Trigger and query-only shapes count only
    // with includeNonSimShapes. Without shapes: the mass, inertia (1, 1, 1)
    // at the origin. False (nothing changed) for a bad mass.
    static bool setMassAndUpdateInertia(PxRigidBody& body, float mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
};
