// Cooked collision-mesh bytes (stored with meshes, so outside data): the
// input's first byte picks a triangle mesh (even) or a convex mesh (odd),
// the rest is handed to the module's mesh creation from cooked data. A mesh
// that is made is cast at by rays from around its box (one unbounded), then
// put on a static actor of the scene, where a ray and a sphere sweep come
// down onto it. Nothing the bytes hold may end the process or make an
// allocation beyond what they can fill.
#include <cmath>
#include <cstdarg>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysXStartup.h"
#include "Runtime/Platform/PhysX/PxPhysicsAPI.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropCookedMeshFuzzConsoleLine(int32_t, const char*, va_list) { return 0; }

void SetUpCookedMeshFuzz()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    SetConsoleHook(&DropCookedMeshFuzzConsoleLine);
}

void CastAtCookedMesh(const PxGeometry& geometry, const PxBounds3& bounds)
{
    const PxVec3 centre = bounds.getCenter();
    const PxVec3 reach = bounds.getExtents() * 2.0f + PxVec3(1.0f);
    for (int i = 0; i < 8; ++i)
    {
        const PxVec3 from = centre + PxVec3((i & 1) ? reach.x : -reach.x, (i & 2) ? reach.y : -reach.y,
                                            (i & 4) ? reach.z : -reach.z);
        const PxVec3 dir = (centre - from).getNormalized();
        if (!from.isFinite() || !dir.isFinite() || dir.isZero())
            continue;
        PxRaycastHit hit;
        const float distance = i == 0 ? INFINITY : (centre - from).magnitude() * 2.0f;
        if (PxGeometryQuery::raycast(from, dir, geometry, PxTransform(), distance,
                                     PxHitFlags(uint16_t(PxHitFlag::eDEFAULT | PxHitFlag::eUV)), 1, &hit) == 1 &&
            !(hit.distance >= 0.0f))
            __builtin_trap();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUpCookedMeshFuzz(), true);
    (void)s_Ready;
    if (size < 1 || !IsPhysXLoaded())
        return 0;
    const bool convex = (data[0] & 1) != 0;
    void* made = CreateMeshFromCookedData(convex, data + 1, size - 1);
    if (made == nullptr)
        return 0;
    PxGeometryHolder holder;
    if (convex)
    {
        PxConvexMesh* mesh = static_cast<PxConvexMesh*>(made);
        holder.storeAny(PxConvexMeshGeometry(mesh));
        if (mesh->getNbVertices() > kPxMaxHullVertices)
            __builtin_trap();
    }
    else
    {
        PxTriangleMesh* mesh = static_cast<PxTriangleMesh*>(made);
        holder.storeAny(PxTriangleMeshGeometry(mesh));
        for (uint32_t t = 0; t < mesh->getNbTriangles(); ++t)
            for (int k = 0; k < 3; ++k)
                if (mesh->getTriangles()[t * 3 + k] >= mesh->getNbVertices())
                    __builtin_trap();
    }
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(holder.any(), PxTransform(), 1.0f);
    CastAtCookedMesh(holder.any(), bounds);

    PxScene& scene = *GetPhysXScene();
    PxRigidStatic* ground = GetPhysXPhysics()->createRigidStatic(PxTransform());
    ground->createShape(holder.any(), *GetPhysXDefaultMaterial());
    scene.addActor(*ground);
    if (convex)
        static_cast<PxConvexMesh*>(made)->release();
    else
        static_cast<PxTriangleMesh*>(made)->release();
    const PxVec3 above = bounds.getCenter() + PxVec3(0, bounds.getExtents().y + 10.0f, 0);
    if (above.isFinite())
    {
        PxRaycastBuffer ray;
        scene.raycast(above, PxVec3(0, -1, 0), INFINITY, ray);
        PxSweepBuffer sweep;
        scene.sweep(PxSphereGeometry(0.5f), PxTransform(above), PxVec3(0, -1, 0), 1e6f, sweep);
    }
    scene.removeActor(*ground);
    ground->release();
    return 0;
}
