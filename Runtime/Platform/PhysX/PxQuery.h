#pragma once
// Scene-query types: how a filter answers for a shape, and the batch query
// that vehicle wheels cast their suspension rays through.

#include <cstdint>

#include "Runtime/Platform/PhysX/PxGeometry.h"
#include "Runtime/Platform/PhysX/PxTypes.h"

class PxShape;
class PxRigidActor;

struct PxQueryHitType
{
    enum Enum : int32_t
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};

typedef PxQueryHitType::Enum (*PxBatchQueryPreFilterShader)(PxFilterData queryFilterData,
                                                             PxFilterData objectFilterData,
                                                             const void* constantBlock, uint32_t constantBlockSize,
                                                             PxHitFlags& hitFlags);

struct PxRaycastQueryResult
{
    PxRaycastHit block;
    PxRaycastHit* touches = nullptr;
    uint32_t nbTouches = 0;
    void* userData = nullptr;
    uint8_t queryStatus = 0;
    bool hasBlock = false;
};

struct PxBatchQueryMemory
{
    PxRaycastQueryResult* userRaycastResultBuffer = nullptr;
    PxRaycastHit* userRaycastTouchBuffer = nullptr;
    uint32_t raycastTouchBufferSize = 0;
    uint32_t raycastResultBufferSize = 0;
};

struct PxBatchQueryDesc
{
    PxBatchQueryMemory queryMemory;
    PxBatchQueryPreFilterShader preFilterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
};

// The record of a batch query over the caller's buffers (this layer runs no
// batched casts: nothing here makes a vehicle).
class PxBatchQuery
{
public:
    const PxBatchQueryDesc& getDesc() const { return m_Desc; }
    PxBatchQueryPreFilterShader getPreFilterShader() const { return m_Desc.preFilterShader; }
    void release();

private:
    friend class PxScene;
    explicit PxBatchQuery(const PxBatchQueryDesc& desc) : m_Desc(desc) {}
    PxBatchQueryDesc m_Desc;
};
