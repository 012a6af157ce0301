/*
 * Creates and releases the physics kit's objects and keeps them in one static state that the
 * getters read. Start-up makes each object from earlier ones, beginning with the foundation;
 * cleanup releases what depends on the physics object first, then physics, then the foundation. A
 * scene can be replaced while the kit stays: the materials belong to the physics object, outlive
 * the scene and are found again by index. Where an object could not be made its pointer stays
 * null, which callers must expect.
 */
#include "Runtime/Physics/PhysXStartup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/PhysXGlue.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsVehicles.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Serialize/SerializeConversions.h"

namespace
{
struct PhysXState
{
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxCooking* cooking = nullptr;
    PxScene* scene = nullptr;
    PxControllerManager* controllerManager = nullptr;
    PhysXRaycast* raycast = nullptr;
    // These two remember whether the matching init call succeeded, so that CleanupPhysX closes
    // only what was opened.
    bool extensions = false;
    bool vehicleSDK = false;
};

PhysXState s_PhysX;

// All bits set except 2 and 128: 0xFFFFFFFF - 0x82 = 0xFFFFFF7D. ErrorStream drops the same two
// codes should they still arrive.
const uint32_t kErrorLevelWithoutWarnings = 0xFFFFFF7Du;

void LogPhysXStartupFailure(const char* message) { LogMessage(message, 0, "", 0, 0x8011, 0); }

PxMaterial* MaterialAt(uint32_t index)
{
    // With a single material made, index 1 gives null, which tells CreatePhysicsScene to make the
    // second one.
    if (s_PhysX.physics == nullptr || s_PhysX.physics->getNbMaterials() <= index)
        return nullptr;
    PxMaterial* material = nullptr;
    s_PhysX.physics->getMaterials(&material, 1, index);
    return material;
}
}

PxPhysics* GetPhysXPhysics() { return s_PhysX.physics; }
PxScene* GetPhysXScene() { return s_PhysX.scene; }
PxCooking* GetPhysXCooking() { return s_PhysX.cooking; }
PxFoundation* GetPhysXFoundation() { return s_PhysX.foundation; }
bool IsPhysXLoaded() { return s_PhysX.physics != nullptr; }
// Indices 0 and 1 hold only because CreatePhysicsScene makes these two materials first and in this
// order; a material created before them would take their place.
PxMaterial* GetPhysXDefaultMaterial() { return MaterialAt(0); }
PxMaterial* GetPhysXFrictionlessMaterial() { return MaterialAt(1); }
PxControllerManager* GetControllerManager() { return s_PhysX.controllerManager; }

void InitializePhysX()
{
    // The rename and the raycast interface come before the kit, so they are in place even when the
    // kit can't be made. CleanupPhysX therefore removes the interface before it tests for physics.
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    if (s_PhysX.raycast == nullptr)
    {
        s_PhysX.raycast = TAVIX_NEW(PhysXRaycast, kMemPhysics)();
        SetIRaycast(s_PhysX.raycast);
    }
    s_PhysX.foundation = PxCreateFoundation(PX_PHYSICS_VERSION, GetNovodexAllocator(), GetErrorStream());
    if (s_PhysX.foundation == nullptr)
    {
        LogPhysXStartupFailure("Couldn't load physics");
        return;
    }
    s_PhysX.foundation->setErrorLevel(static_cast<PxErrorCode::Enum>(kErrorLevelWithoutWarnings));
    PxTolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    s_PhysX.physics = PxCreatePhysics(PX_PHYSICS_VERSION, *s_PhysX.foundation, scale, false, nullptr);
    if (s_PhysX.physics == nullptr)
    {
        LogPhysXStartupFailure("Couldn't load physics");
        // CleanupPhysX returns early when physics is null and would not reach the foundation, so
        // it is released here.
        s_PhysX.foundation->release();
        s_PhysX.foundation = nullptr;
        return;
    }
    // A failure is logged but doesn't end start-up.
    s_PhysX.extensions = PxInitExtensions(*s_PhysX.physics);
    if (!s_PhysX.extensions)
        LogPhysXStartupFailure("PxInitExtensions failed!");
    PxCookingParams params(scale);
    params.targetPlatform = PxPlatform::eARM;
    params.skinWidth = 0.025f * scale.length;
    params.areaTestEpsilon = 0.06f * scale.length * scale.length;
    // Cooking reorders triangles; the remap table that is kept here leads from a cooked triangle
    // back to its source.
    params.suppressTriangleMeshRemapTable = false;
    params.buildTriangleAdjacencies = false;
    // The cooker is asked for no welding of its own; ExtractCollisionData has already welded the
    // positions.
    params.meshPreprocessParams = 0;
    params.meshWeldTolerance = 0.0f;
    params.meshCookingHint = PxMeshCookingHint::eSIM_PERFORMANCE;
    params.meshSizePerformanceTradeoff = 0.55f;
    // The result isn't tested here: CookCollisionMesh and CookMeshToBytes check for a null cooker
    // on each call.
    s_PhysX.cooking = PxCreateCooking(PX_PHYSICS_VERSION, *s_PhysX.foundation, params);
    s_PhysX.vehicleSDK = PxInitVehicleSDK(*s_PhysX.physics);
    // No controller manager exists yet, so the recreate step inside CreatePhysicsScene does
    // nothing and the first manager is made by the call after it.
    CreatePhysicsScene(false);
    CreateControllerManager();
}

void CleanupPhysX()
{
    if (s_PhysX.raycast != nullptr)
    {
        // The interface is cleared only while it still points to this object; one installed by
        // someone else stays.
        if (GetIRaycast() == s_PhysX.raycast)
            SetIRaycast(nullptr);
        TAVIX_DELETE(s_PhysX.raycast, kMemPhysics);
        s_PhysX.raycast = nullptr;
    }
    if (s_PhysX.physics == nullptr)
        return;
    // The manager was made from the scene and has to go before it.
    ReleaseControllerManager();
    // With the callback detached, no event can reach a listener while the scene is torn down.
    if (s_PhysX.scene != nullptr)
        s_PhysX.scene->setSimulationEventCallback(nullptr, 0);
    ReleasePhysicsScene();
    FreeVehicleListStorage();
    if (s_PhysX.cooking != nullptr)
        s_PhysX.cooking->release();
    s_PhysX.cooking = nullptr;
    if (s_PhysX.extensions)
        PxCloseExtensions();
    s_PhysX.extensions = false;
    if (s_PhysX.vehicleSDK)
        PxCloseVehicleSDK();
    s_PhysX.vehicleSDK = false;
    s_PhysX.physics->release();
    s_PhysX.physics = nullptr;
    // Everything else was built on the foundation and its allocator, so it goes last.
    s_PhysX.foundation->release();
    s_PhysX.foundation = nullptr;
}

// The scene pointer is simply overwritten, so a previous scene must have gone through
// ReleasePhysicsScene first.
void CreatePhysicsScene(bool adaptiveForce)
{
    if (s_PhysX.physics == nullptr)
        return;
    const PxTolerancesScale& scale = s_PhysX.physics->getTolerancesScale();
    PxSceneDesc desc(scale);
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    desc.simulationEventCallback = nullptr;
    desc.filterShader = &PhysicsFilterShader;
    desc.filterShaderData = nullptr;
    desc.filterShaderDataSize = 0;
    desc.meshContactMargin = 0.01f * scale.length;
    desc.frictionType = PxFrictionType::ePATCH;
    desc.contactCorrelationDistance = 0.025f * scale.length;
    // With the start-up speed of 10 this is 0.2 * 10 = 2: contacts that meet more slowly than that
    // don't bounce.
    desc.bounceThresholdVelocity = 0.2f * scale.speed;
    desc.frictionOffsetThreshold = 0.04f * scale.length;
    desc.flags = PxSceneFlags(uint32_t(PxSceneFlag::eENABLE_CCD) | (adaptiveForce ? uint32_t(PxSceneFlag::eADAPTIVE_FORCE) : 0u));
    desc.cpuDispatcher = &GetPhysxJobDispatcher();
    desc.staticStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    desc.dynamicStructure = PxPruningStructure::eDYNAMIC_AABB_TREE;
    desc.dynamicTreeRebuildRateHint = 100;
    desc.solverBatchSize = 128;
    desc.nbContactDataBlocks = 0;
    desc.maxNbContactDataBlocks = 65536;
    desc.contactReportStreamBufferSize = 8192;
    desc.ccdMaxPasses = 1;
    desc.wakeCounterResetValue = 0.4f;
    s_PhysX.scene = s_PhysX.physics->createScene(desc);
    if (s_PhysX.scene == nullptr)
        return;
    // A controller manager is tied to one scene, so an existing one is replaced by one for the new
    // scene.
    RecreateControllerManager();
    s_PhysX.scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));

    // An existing material is set back to its built-in values instead of being replaced, so
    // pointers to it stay valid across scenes. The default must be made before the frictionless
    // one to get index 0.
    if (PxMaterial* material = MaterialAt(0))
    {
        material->setStaticFriction(1.0f);
        material->setDynamicFriction(1.0f);
        material->setRestitution(0.01f);
    }
    else
        s_PhysX.physics->createMaterial(1.0f, 1.0f, 0.01f);
    PxMaterial* frictionless = MaterialAt(1);
    if (frictionless != nullptr)
    {
        frictionless->setStaticFriction(0.0f);
        frictionless->setDynamicFriction(0.0f);
        frictionless->setRestitution(1.0f);
    }
    else
        frictionless = s_PhysX.physics->createMaterial(0.0f, 0.0f, 1.0f);
    // Zero coefficients alone would not do: averaged with the default material's 1, a contact
    // would still get 0.5. The flag makes the kit skip friction for the material altogether.
    if (frictionless != nullptr)
        frictionless->setFlag(PxMaterialFlag::eDISABLE_FRICTION, true);

    CreateVehicleSupport(*s_PhysX.scene);
}

void ReleasePhysicsScene()
{
    if (s_PhysX.scene == nullptr)
        return;
    // The vehicle support was created from this scene and must be gone before the scene is
    // released.
    ReleaseVehicleSupport();
    s_PhysX.scene->release();
    s_PhysX.scene = nullptr;
}

void CreateControllerManager()
{
    if (s_PhysX.scene != nullptr)
        s_PhysX.controllerManager = PxCreateControllerManager(*s_PhysX.scene);
}

void ReleaseControllerManager()
{
    if (s_PhysX.controllerManager != nullptr)
        s_PhysX.controllerManager->release();
    s_PhysX.controllerManager = nullptr;
}

void RecreateControllerManager()
{
    // Having no manager is kept as it is: this replaces one but doesn't introduce the first.
    if (s_PhysX.controllerManager == nullptr)
        return;
    ReleaseControllerManager();
    CreateControllerManager();
}
