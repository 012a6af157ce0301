/*
 * Numbers each allocator as it is built and supplies a default TryDeallocate that asks Contains
 * first, so a block it does not own is left untouched.
 */
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>

namespace
{
// Constant-initialised: allocators are built during static initialisation.
std::atomic<uint32_t> s_NextAllocatorIdentifier{1};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_Identifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}
