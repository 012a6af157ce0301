/*
 * Gives a shadow map job's header its neutral starting values and manages its lifetime in
 * temporary job memory.
 */
#include "Runtime/Lighting/ShadowMapJobHeader.h"

#include <new>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

ShadowMapJobHeader::ShadowMapJobHeader()
    : casterEntries(kMemTempJobAlloc), casterDraws(kMemTempJobAlloc), nodeQueue(kMemTempJobAlloc)
{
    for (Matrix4x4f& matrix : worldToShadow)
        matrix.SetZero();
    // A radius of minus infinity is below every distance, so an unset sphere contains no point.
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
    for (int32_t f = 0; f < 6; ++f)
    {
        faceViews[f].SetIdentity();
        faceProjections[f].SetIdentity();
    }
    spotView.SetIdentity();
    spotProjection.SetIdentity();
}

ShadowMapJobHeader::~ShadowMapJobHeader() = default;

ShadowMapJobHeader* ShadowMapJobHeader::Create()
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ShadowMapJobHeader), 16);
    return new (memory) ShadowMapJobHeader();
}

// Only for headers from Create. The destructor runs first because the arrays must release their
// storage before the header's own memory goes.
void ShadowMapJobHeader::DeleteSelf()
{
    this->~ShadowMapJobHeader();
    TAVIX_FREE(kMemTempJobAlloc, this);
}
