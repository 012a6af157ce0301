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

struct PxQueryFlag
{
    enum Enum : uint16_t
    {
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3,
        eANY_HIT = 1 << 4,
        eNO_BLOCK = 1 << 5,
    };
};
typedef PxFlags<PxQueryFlag::Enum, uint16_t> PxQueryFlags;

struct PxQueryFilterData
{
    PxQueryFilterData() : flags(uint16_t(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC)) {}
    PxQueryFilterData(const PxFilterData& data_, PxQueryFlags flags_) : data(data_), flags(flags_) {}
    explicit PxQueryFilterData(PxQueryFlags flags_) : flags(flags_) {}
    PxFilterData data;
    PxQueryFlags flags;
};

// The caller's filter of a scene query: preFilter before a shape is tested
// (ePREFILTER), postFilter on each hit found (ePOSTFILTER). Both may be
// called from several threads at once by concurrent queries.
class PxQueryFilterCallback
{
public:
    virtual ~PxQueryFilterCallback() = default;
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
};

struct PxQueryCache
{
};

// Where a query puts its hits: the nearest blocking hit, and touching hits
// (nearer than the block) in the caller's buffer; a full buffer is handed to
// processTouches, which answers whether the query goes on.
template<class HitType>
struct PxHitCallback
{
    PxHitCallback(HitType* touchBuffer, uint32_t touchBufferSize)
        : hasBlock(false), touches(touchBuffer), maxNbTouches(touchBufferSize), nbTouches(0)
    {
    }
    virtual ~PxHitCallback() = default;
    virtual bool processTouches(const HitType* buffer, uint32_t nbHits) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock;
    HitType* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches;
};

// A callback over fixed storage: one block and up to N touches; a full
// buffer ends the query's touches.
template<class HitType, uint32_t N = 0>
struct PxHitBuffer : public PxHitCallback<HitType>
{
    explicit PxHitBuffer(HitType* touchBuffer = nullptr, uint32_t touchBufferSize = 0)
        : PxHitCallback<HitType>(touchBuffer, touchBufferSize)
    {
    }
    bool processTouches(const HitType*, uint32_t) override { return false; }
};

typedef PxHitCallback<PxRaycastHit> PxRaycastCallback;
typedef PxHitCallback<PxSweepHit> PxSweepCallback;
typedef PxHitCallback<PxOverlapHit> PxOverlapCallback;
typedef PxHitBuffer<PxRaycastHit> PxRaycastBuffer;
typedef PxHitBuffer<PxSweepHit> PxSweepBuffer;
typedef PxHitBuffer<PxOverlapHit> PxOverlapBuffer;
