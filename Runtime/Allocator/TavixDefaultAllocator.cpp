/*
 * Emits the system-heap instantiation that the header declares as extern template.
 */
#include "Runtime/Allocator/TavixDefaultAllocatorImpl.h"

template class TavixDefaultAllocator<LowLevelAllocator>;
