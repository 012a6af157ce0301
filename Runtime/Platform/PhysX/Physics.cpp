/*
 * Creates and destroys the physics SDK object and the things made from it: scenes, materials,
 * rigid bodies, cooking, vehicle friction tables and controller managers. Objects are built with
 * placement new in memory from PxLayerAllocate, so they are torn down through release() and not
 * with plain delete. One physics object can exist at a time; its pointer is shared by the creation
 * call, the extension and vehicle start-up checks and PxLayerPhysics. Bad input is reported
 * through a PX_INVALID macro and yields null. The physics object keeps a growing list of its
 * materials and releases those left over when it is itself released.
 */
#include <cmath>
#include <cstring>

#include "Runtime/Platform/PhysX/LayerInternal.h"

bool PxTakePhysicsFailureForTesting();

namespace
{
// Set by PxCreatePhysics and cleared by PxPhysics::release; null means that no physics object
// exists and a new one may be created.
PxPhysics* s_Physics = nullptr;
bool s_VehicleSDK = false;
}

PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale,
                           bool trackOutstandingAllocations, PxProfileZoneManager* profileZoneManager)
{
    (void)trackOutstandingAllocations, (void)profileZoneManager;
    if (version != PX_PHYSICS_VERSION)
    {
        PX_INVALID_PARAMETER("PxCreatePhysics: version mismatch.");
        return nullptr;
    }
    // This forced failure returns null without reporting an error, unlike the checks around it. It
    // comes before s_Physics is touched, so a later call can still succeed.
    if (PxTakePhysicsFailureForTesting())
        return nullptr;
    if (!scale.isValid())
    {
        PX_INVALID_PARAMETER("PxCreatePhysics: invalid tolerances scale.");
        return nullptr;
    }
    if (s_Physics != nullptr)
    {
        PX_INVALID_OPERATION("PxCreatePhysics: a physics object exists already.");
        return nullptr;
    }
    s_Physics = new (PxLayerAllocate(sizeof(PxPhysics), "PxPhysics")) PxPhysics(foundation, scale);
    // Paired with PxRemoveBulletCallbacks in PxPhysics::release. The checks above let only one
    // physics object exist, so the callbacks are not installed twice.
    PxInstallBulletCallbacks();
    return s_Physics;
}

PxPhysics::PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale)
    : m_Foundation(foundation), m_Scale(scale)
{
}

void PxPhysics::release()
{
    // The loop ends only because releasing a material lowers m_MaterialCount, which removeMaterial
    // does. Going from the last entry means that removal has no later pointers to shift. The array
    // must stay allocated until the loop is done.
    while (m_MaterialCount > 0)
        m_Materials[m_MaterialCount - 1]->release();
    PxLayerFree(m_Materials);
    PxRemoveBulletCallbacks();
    // Cleared before the memory goes, so PxLayerPhysics cannot hand out a dangling pointer and
    // PxCreatePhysics can succeed again.
    if (s_Physics == this)
        s_Physics = nullptr;
    this->~PxPhysics();
    PxLayerFree(this);
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        PX_INVALID_PARAMETER("PxPhysics::createScene: invalid scene descriptor.");
        return nullptr;
    }
    ++m_SceneCount;
    return new (PxLayerAllocate(sizeof(PxScene), "PxScene")) PxScene(*this, desc);
}

PxMaterial* PxPhysics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    // The finite test is needed because NaN compares false with everything and would pass the
    // range checks. Friction may exceed 1, but restitution must lie in 0 to 1.
    if (!std::isfinite(staticFriction) || !std::isfinite(dynamicFriction) || !std::isfinite(restitution) ||
        staticFriction < 0.0f || dynamicFriction < 0.0f || restitution < 0.0f || restitution > 1.0f)
    {
        PX_INVALID_PARAMETER("PxPhysics::createMaterial: invalid material values.");
        return nullptr;
    }
    if (m_MaterialCount == m_MaterialCapacity)
    {
        // Capacity goes 0, 4, 8, 16, so the fifth material triggers a copy of four pointers into
        // an array of eight.
        const uint32_t capacity = m_MaterialCapacity == 0 ? 4 : m_MaterialCapacity * 2;
        PxMaterial** grown = static_cast<PxMaterial**>(PxLayerAllocate(capacity * sizeof(PxMaterial*), "materials"));
        if (m_MaterialCount > 0)
            memcpy(grown, m_Materials, m_MaterialCount * sizeof(PxMaterial*));
        PxLayerFree(m_Materials);
        m_Materials = grown;
        m_MaterialCapacity = capacity;
    }
    PxMaterial* material = new (PxLayerAllocate(sizeof(PxMaterial), "PxMaterial"))
        PxMaterial(*this, staticFriction, dynamicFriction, restitution);
    m_Materials[m_MaterialCount++] = material;
    return material;
}

// Takes the pointer out of the list without freeing the material. A material that is not in the
// list is ignored.
void PxPhysics::removeMaterial(PxMaterial& material)
{
    for (uint32_t i = 0; i < m_MaterialCount; ++i)
    {
        if (m_Materials[i] != &material)
            continue;
        // Closes the gap and keeps the order: removing index 1 of 5 moves three pointers down. The
        // ranges overlap, hence memmove. Later materials drop one index, which matters to callers
        // paging through getMaterials.
        memmove(m_Materials + i, m_Materials + i + 1, (m_MaterialCount - i - 1) * sizeof(PxMaterial*));
        --m_MaterialCount;
        return;
    }
}

// Copies at most bufferSize pointers and returns how many were written. With 5 materials,
// startIndex 4 and room for 2, it writes 1; a startIndex at or past the end gives 0.
uint32_t PxPhysics::getMaterials(PxMaterial** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    for (uint32_t i = startIndex; i < m_MaterialCount && written < bufferSize; ++i)
        buffer[written++] = m_Materials[i];
    return written;
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    if (!pose.isSane())
    {
        PX_INVALID_PARAMETER("PxPhysics::createRigidStatic: invalid pose.");
        return nullptr;
    }
    // The actor receives the normalized pose, not the caller's exact values.
    return new (PxLayerAllocate(sizeof(PxRigidStatic), "PxRigidStatic")) PxRigidStatic(*this, pose.getNormalized());
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    if (!pose.isSane())
    {
        PX_INVALID_PARAMETER("PxPhysics::createRigidDynamic: invalid pose.");
        return nullptr;
    }
    return new (PxLayerAllocate(sizeof(PxRigidDynamic), "PxRigidDynamic"))
        PxRigidDynamic(*this, pose.getNormalized());
}

// Sets nothing up; it only confirms that the caller holds the current physics object.
bool PxInitExtensions(PxPhysics& physics) { return &physics == s_Physics; }
void PxCloseExtensions() {}

PxPhysics* PxLayerPhysics() { return s_Physics; }

PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (version != PX_PHYSICS_VERSION)
    {
        PX_INVALID_PARAMETER("PxCreateCooking: version mismatch.");
        return nullptr;
    }
    return new (PxLayerAllocate(sizeof(PxCooking), "PxCooking")) PxCooking(foundation, params);
}

void PxCooking::release()
{
    this->~PxCooking();
    PxLayerFree(this);
}

bool PxInitVehicleSDK(PxPhysics& physics)
{
    // A call with a different physics object also clears a flag set by an earlier successful call.
    s_VehicleSDK = &physics == s_Physics;
    return s_VehicleSDK;
}

void PxCloseVehicleSDK() { s_VehicleSDK = false; }

void PxVehicleWheels::release()
{
    // Must come first, because the pointer is a member of the object destroyed on the next line.
    PxLayerFree(mWheelQueryFilterData);
    this->~PxVehicleWheels();
    PxLayerFree(this);
}

PxVehicleDrivableSurfaceToTireFrictionPairs* PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(
    uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes)
{
    // The limit of 256 each also bounds the friction table at 65536 floats.
    if (maxNbTireTypes == 0 || maxNbSurfaceTypes == 0 || maxNbTireTypes > 256 || maxNbSurfaceTypes > 256)
    {
        PX_INVALID_PARAMETER("PxVehicleDrivableSurfaceToTireFrictionPairs::allocate: invalid type counts.");
        return nullptr;
    }
    PxVehicleDrivableSurfaceToTireFrictionPairs* pairs = new (PxLayerAllocate(
        sizeof(PxVehicleDrivableSurfaceToTireFrictionPairs), "PxVehicleDrivableSurfaceToTireFrictionPairs"))
        PxVehicleDrivableSurfaceToTireFrictionPairs();
    // The maxima fix the array sizes for the table's lifetime; setup may later use fewer types but
    // not more.
    pairs->mMaxNbTireTypes = maxNbTireTypes;
    pairs->mMaxNbSurfaceTypes = maxNbSurfaceTypes;
    pairs->mPairs = static_cast<float*>(PxLayerAllocate(sizeof(float) * maxNbTireTypes * maxNbSurfaceTypes, "pairs"));
    pairs->mMaterials = static_cast<const PxMaterial**>(PxLayerAllocate(sizeof(void*) * maxNbSurfaceTypes, "mats"));
    pairs->mSurfaceTypes = static_cast<PxVehicleDrivableSurfaceType*>(
        PxLayerAllocate(sizeof(PxVehicleDrivableSurfaceType) * maxNbSurfaceTypes, "types"));
    return pairs;
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes,
                                                        const PxMaterial** drivableSurfaceMaterials,
                                                        const PxVehicleDrivableSurfaceType* drivableSurfaceTypes)
{
    if (nbTireTypes > mMaxNbTireTypes || nbSurfaceTypes > mMaxNbSurfaceTypes || drivableSurfaceMaterials == nullptr ||
        drivableSurfaceTypes == nullptr)
        return PX_INVALID_PARAMETER("PxVehicleDrivableSurfaceToTireFrictionPairs::setup: invalid arguments.");
    mNbTireTypes = nbTireTypes;
    mNbSurfaceTypes = nbSurfaceTypes;
    // Each call resets the pairs in use to friction 1, discarding earlier values. They are packed
    // by the current counts, not the maxima.
    for (uint32_t i = 0; i < nbTireTypes * nbSurfaceTypes; ++i)
        mPairs[i] = 1.0f;
    for (uint32_t i = 0; i < nbSurfaceTypes; ++i)
    {
        // Only the pointers are copied. The table does not own the materials, and its release
        // leaves them alone.
        mMaterials[i] = drivableSurfaceMaterials[i];
        mSurfaceTypes[i] = drivableSurfaceTypes[i];
    }
}

float PxVehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const
{
    if (surfaceType >= mNbSurfaceTypes || tireType >= mNbTireTypes)
        return 0.0f;
    // One row per surface type, mNbTireTypes wide: with 3 tire types, surface 2 and tire 1 give
    // index 7. Out-of-range types have already returned 0.
    return mPairs[surfaceType * mNbTireTypes + tireType];
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::release()
{
    PxLayerFree(mPairs);
    PxLayerFree(mMaterials);
    PxLayerFree(mSurfaceTypes);
    PxLayerDelete(this);
}

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    return new (PxLayerAllocate(sizeof(PxControllerManager), "PxControllerManager")) PxControllerManager(scene);
}

void PxControllerManager::release()
{
    this->~PxControllerManager();
    PxLayerFree(this);
}

void PxBatchQuery::release()
{
    this->~PxBatchQuery();
    PxLayerFree(this);
}

PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                              PxPairFlags& pairFlags, const void* constantBlock,
                                              uint32_t constantBlockSize)
{
    (void)filterData0, (void)filterData1, (void)constantBlock, (void)constantBlockSize;
    // One trigger in the pair is enough to make it a trigger pair. Whatever the caller had in
    // pairFlags is overwritten, and the filter data and constant block have no influence.
    if (PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1))
        pairFlags = PxPairFlags(uint16_t(PxPairFlag::eTRIGGER_DEFAULT));
    else
        pairFlags = PxPairFlags(uint16_t(PxPairFlag::eCONTACT_DEFAULT));
    return PxFilterFlags();
}
