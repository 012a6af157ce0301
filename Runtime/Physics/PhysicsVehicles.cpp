/*
 * Keeps the scene's wheel suspension support in one shared state object: vehicle lists, a wheel
 * raycast block with its PhysX batch query, and a tire-friction table. CreateVehicleSupport must
 * run first, since it stores the scene the batch query is made from; ReleaseVehicleSupport undoes
 * it, and FreeVehicleListStorage then gives back the list memory. AddDirtyVehicle queues vehicle
 * indices, and UpdateVehicles drains that queue by stamping the index into filter word 2 of the
 * vehicle's shapes and wheel queries. VehicleRaycastPreFilter later compares those stamps, so a
 * wheel ray passes through its own vehicle.
 */
#include "Runtime/Physics/PhysicsVehicles.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Platform/PhysX/PxActor.h"
#include "Runtime/Platform/PhysX/PxScene.h"
#include "Runtime/Platform/PhysX/PxVehicle.h"

namespace
{
// The dirty set needs one bit per vehicle: 256 / 32 = 8 words.
enum { kMaxVehicles = 256, kDirtySetWords = kMaxVehicles / 32, kInitialWheelRaycasts = 128 };

// Header of the wheel raycast block; the results and hits follow it.
struct WheelRaycastBlock
{
    PxBatchQueryPreFilterShader preFilterShader;
    // Both pointers lead into the same allocation as this header, so they die with it and are not
    // freed on their own.
    PxRaycastQueryResult* results;
    PxRaycastHit* hits;
    uint32_t capacity;
};

struct VehicleSupport
{
    dynamic_array<PxVehicleWheels*> vehicles{kMemPhysics};
    dynamic_array<PxVehicleWheelQueryResult> wheelQueries{kMemPhysics};
    // An index is in dirtyVehicles once at most while its bit in dirtySet is set; change the two
    // together.
    dynamic_array<uint32_t> dirtyVehicles{kMemPhysics};
    uint32_t dirtySet[kDirtySetWords] = {};
    uint32_t wheelCount = 0;
    WheelRaycastBlock* raycastBlock = nullptr;
    PxBatchQuery* batchQuery = nullptr;
    PxVehicleDrivableSurfaceToTireFrictionPairs* tireFriction = nullptr;
    PxScene* scene = nullptr;
};

VehicleSupport& Vehicles()
{
    static VehicleSupport s_Vehicles;
    return s_Vehicles;
}

// Needs the scene already stored, and overwrites the block and query pointers without releasing
// them, so FreeWheelRaycastBlock comes first when a block exists.
void MakeWheelRaycastBlock(uint32_t capacity)
{
    VehicleSupport& v = Vehicles();
    // Rounds the header up to a multiple of 16 so the results start aligned; a size of 40 would
    // become 48.
    const size_t header = (sizeof(WheelRaycastBlock) + 15) & ~size_t(15);
    const size_t size = header + capacity * (sizeof(PxRaycastQueryResult) + sizeof(PxRaycastHit));
    uint8_t* memory = static_cast<uint8_t*>(TAVIX_MALLOC(kMemPhysics, size));
    WheelRaycastBlock* block = reinterpret_cast<WheelRaycastBlock*>(memory);
    block->preFilterShader = &VehicleRaycastPreFilter;
    block->results = reinterpret_cast<PxRaycastQueryResult*>(memory + header);
    block->hits = reinterpret_cast<PxRaycastHit*>(memory + header + capacity * sizeof(PxRaycastQueryResult));
    block->capacity = capacity;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        // The memory is raw, so the entries are constructed in place before PhysX gets to see
        // them.
        new (block->results + i) PxRaycastQueryResult();
        new (block->hits + i) PxRaycastHit();
    }
    PxBatchQueryDesc desc;
    desc.queryMemory.userRaycastResultBuffer = block->results;
    desc.queryMemory.userRaycastTouchBuffer = block->hits;
    desc.queryMemory.raycastTouchBufferSize = capacity;
    desc.queryMemory.raycastResultBufferSize = capacity;
    desc.preFilterShader = block->preFilterShader;
    v.raycastBlock = block;
    v.batchQuery = v.scene->createBatchQuery(desc);
}

void FreeWheelRaycastBlock()
{
    VehicleSupport& v = Vehicles();
    // The query holds pointers into the block's buffers, so it goes before the memory does.
    if (v.batchQuery != nullptr)
        v.batchQuery->release();
    v.batchQuery = nullptr;
    if (v.raycastBlock != nullptr)
        TAVIX_FREE(kMemPhysics, v.raycastBlock);
    v.raycastBlock = nullptr;
}

// Replaces the upper 16 bits and keeps the lower flags: word 2 of 0x00030010 with stamp 0x00050000
// becomes 0x00050010.
void StampQueryWord2(PxFilterData& data, uint32_t stamp) { data.word2 = (data.word2 & 0xFFFFu) | stamp; }
}

// Expects the state ReleaseVehicleSupport leaves, because the block, query and friction table are
// assigned without freeing earlier ones.
void CreateVehicleSupport(PxScene& scene)
{
    VehicleSupport& v = Vehicles();
    v.scene = &scene;
    v.vehicles.reserve(kMaxVehicles);
    v.wheelQueries.reserve(kMaxVehicles);
    v.dirtyVehicles.reserve(kMaxVehicles);
    memset(v.dirtySet, 0, sizeof(v.dirtySet));
    v.wheelCount = 0;
    MakeWheelRaycastBlock(kInitialWheelRaycasts);
    // The smallest table: one tire type by one surface type, with a null material for that
    // surface.
    v.tireFriction = PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    const PxMaterial* noMaterial[1] = {nullptr};
    PxVehicleDrivableSurfaceType surfaceType[1];
    surfaceType[0].mType = 0;
    if (v.tireFriction != nullptr)
        v.tireFriction->setup(1, 1, noMaterial, surfaceType);
}

void ReleaseVehicleSupport()
{
    VehicleSupport& v = Vehicles();
    FreeWheelRaycastBlock();
    if (v.tireFriction != nullptr)
        v.tireFriction->release();
    v.tireFriction = nullptr;
    for (PxVehicleWheels* vehicle : v.vehicles)
        if (vehicle != nullptr)
            vehicle->release();
    v.vehicles.clear();
    v.wheelQueries.clear();
    v.dirtyVehicles.clear();
    memset(v.dirtySet, 0, sizeof(v.dirtySet));
    v.wheelCount = 0;
    v.scene = nullptr;
}

void FreeVehicleListStorage()
{
    VehicleSupport& v = Vehicles();
    v.vehicles.clear_dealloc();
    v.wheelQueries.clear_dealloc();
    v.dirtyVehicles.clear_dealloc();
}

void AddDirtyVehicle(uint32_t index)
{
    VehicleSupport& v = Vehicles();
    // An index past 255 would land outside the 8 words of the dirty set.
    if (index >= kMaxVehicles)
        return;
    // Index 37 maps to word 1 (37 >> 5), bit 5 (37 & 31).
    const uint32_t bit = 1u << (index & 31);
    if ((v.dirtySet[index >> 5] & bit) == 0)
        v.dirtyVehicles.push_back(index);
    v.dirtySet[index >> 5] |= bit;
}

void ClearWheelHitsOfCollider(const PxShape* shape)
{
    if (shape == nullptr)
        return;
    // Shapes are compared by address and not read. A matching wheel turns airborne with no contact
    // shape or actor; its other hit values stay as they were.
    for (PxVehicleWheelQueryResult& query : Vehicles().wheelQueries)
        for (uint32_t i = 0; i < query.nbWheelQueryResults; ++i)
        {
            PxWheelQueryResult& hit = query.wheelQueryResults[i];
            if (hit.tireContactShape != shape)
                continue;
            hit.tireContactShape = nullptr;
            hit.tireContactActor = nullptr;
            hit.isInAir = true;
        }
}

void UpdateVehicles(float dt)
{
    (void)dt;
    VehicleSupport& v = Vehicles();
    for (uint32_t index : v.dirtyVehicles)
    {
        const uint32_t bit = 1u << (index & 31);
        if ((v.dirtySet[index >> 5] & bit) == 0)
            continue;
        // Cleared before the vehicle is looked up, so a stale index whose vehicle is gone also
        // leaves the set.
        v.dirtySet[index >> 5] &= ~bit;
        if (index >= v.vehicles.size() || v.vehicles[index] == nullptr)
            continue;
        PxVehicleWheels& vehicle = *v.vehicles[index];
        // The + 1 keeps vehicle 0 apart from "no stamp": index 0 gives 0x00010000 and index 255
        // gives 0x01000000.
        const uint32_t stamp = (index + 1) << 16;
        if (PxRigidDynamic* actor = vehicle.getRigidDynamicActor())
        {
            PxShape* shapes[8];
            for (uint32_t start = 0; start < actor->getNbShapes(); start += 8)
            {
                const uint32_t count = actor->getShapes(shapes, 8, start);
                for (uint32_t s = 0; s < count; ++s)
                {
                    PxFilterData data = shapes[s]->getQueryFilterData();
                    StampQueryWord2(data, stamp);
                    shapes[s]->setQueryFilterData(data);
                }
            }
        }
        // The wheel queries carry the same stamp as the chassis shapes above; the pre-filter
        // relies on the two being equal.
        for (uint32_t wheel = 0; wheel < vehicle.getNbWheels(); ++wheel)
        {
            PxFilterData data = vehicle.getSceneQueryFilterData(wheel);
            StampQueryWord2(data, stamp);
            vehicle.setSceneQueryFilterData(wheel, data);
        }
    }
    v.dirtyVehicles.clear();
    memset(v.dirtySet, 0, sizeof(v.dirtySet));
    // Grows with 32 wheels to spare: 129 wheels against a capacity of 128 make a block of 161. Old
    // results are dropped, not copied.
    if (v.raycastBlock != nullptr && v.wheelCount > v.raycastBlock->capacity && v.scene != nullptr)
    {
        FreeWheelRaycastBlock();
        MakeWheelRaycastBlock(v.wheelCount + 32);
    }
    // No vehicle exists to cast suspension rays for or to step.
}

PxQueryHitType::Enum VehicleRaycastPreFilter(PxFilterData queryFilterData, PxFilterData objectFilterData,
                                             const void* constantBlock, uint32_t constantBlockSize,
                                             PxHitFlags& hitFlags)
{
    (void)constantBlock, (void)constantBlockSize, (void)hitFlags;
    // A zero stamp means no vehicle, so two unstamped sides must not count as a match. Each test
    // from here on can only reject, so their order does not change the outcome.
    const uint32_t queryStamp = queryFilterData.word2 & 0xFFFF0000u;
    if (queryStamp != 0 && queryStamp == (objectFilterData.word2 & 0xFFFF0000u))
        return PxQueryHitType::eNONE;
    if (queryFilterData.word1 == 0 && queryFilterData.word3 == 0)
        return PxQueryHitType::eNONE;
    const Collider* collider = GetColliderFromFilterData(objectFilterData.word1, objectFilterData.word3);
    // An object without a collider passes this test and is judged by the remaining ones.
    if (collider != nullptr && collider->GetIsTrigger())
        return PxQueryHitType::eNONE;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // The layer is the low byte of word 0, so 0x305 means layer 5. Without a manager the layer
    // test is skipped.
    if (manager != nullptr &&
        manager->IgnoreCollision(int32_t(queryFilterData.word0 & 0xFFu), int32_t(objectFilterData.word0 & 0xFFu)))
        return PxQueryHitType::eNONE;
    if (IsIgnoredColliderPair(queryFilterData, objectFilterData))
        return PxQueryHitType::eNONE;
    if ((queryFilterData.word2 & 0x10u) != 0 || (objectFilterData.word2 & 0x10u) != 0)
        return PxQueryHitType::eNONE;
    return PxQueryHitType::eBLOCK;
}

uint32_t GetVehicleCount() { return uint32_t(Vehicles().vehicles.size()); }
uint32_t GetWheelRaycastCapacity() { return Vehicles().raycastBlock != nullptr ? Vehicles().raycastBlock->capacity : 0; }
uint32_t GetDirtyVehicleCount() { return uint32_t(Vehicles().dirtyVehicles.size()); }
bool HasVehicleBatchQuery() { return Vehicles().batchQuery != nullptr; }
bool HasTireFrictionTable() { return Vehicles().tireFriction != nullptr; }
