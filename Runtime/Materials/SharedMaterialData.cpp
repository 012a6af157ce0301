/*
 * Makes, copies and deletes the reference-counted blocks, keeping allocation and deletion under
 * one memory label.
 */
#include "Runtime/Materials/SharedMaterialData.h"

#include "Runtime/Allocator/MemoryMacros.h"

SharedMaterialData::SharedMaterialData() : properties(kMemMaterial) {}

// The base is default-constructed, not copied, so the holders of other do not count towards the
// new block.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : ThreadSharedObject(), shader(other.shader), properties(kMemMaterial, other.properties), keywords(other.keywords),
      valuesHash(other.valuesHash), renderStateKey(other.renderStateKey), flags(other.flags)
{
}

SharedMaterialData::~SharedMaterialData() {}

SharedMaterialData* SharedMaterialData::Create()
{
    return TAVIX_NEW(SharedMaterialData, kMemMaterial)();
}

SharedMaterialData* SharedMaterialData::CreateCopy(const SharedMaterialData& other)
{
    return TAVIX_NEW(SharedMaterialData, kMemMaterial)(other);
}

void SharedMaterialData::DeleteSelf()
{
    // Must name the label that Create and CreateCopy allocate with.
    DeleteWithLabel(this, kMemMaterial);
}
