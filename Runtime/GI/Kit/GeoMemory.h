#pragma once
// The kit's memory: one installed allocator serves every kit allocation
// (aligned, with the source file, line and expression text of the caller).
// Geo::AnsiAllocator routes to the engine's memory manager under label GI
// and counts what is live, so tests see everything given back.
//
// Threads: any thread may allocate and free; install and uninstall on the
// main thread while no kit object is in use.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Geo
{
class IGeoMemoryAllocator
{
public:
    // The first operation: frees what the allocator itself holds.
    virtual void Release() = 0;
    virtual ~IGeoMemoryAllocator() = default;
    virtual void* AlignedMalloc(size_t size, size_t alignment, const char* source, int32_t line, const char* expression) = 0;
    // Null allowed.
    virtual void AlignedFree(void* ptr, const char* source, int32_t line, const char* expression) = 0;
};

class AnsiAllocator final : public IGeoMemoryAllocator
{
public:
    void Release() override;
    void* AlignedMalloc(size_t size, size_t alignment, const char* source, int32_t line, const char* expression) override;
    void AlignedFree(void* ptr, const char* source, int32_t line, const char* expression) override;

    // Blocks given and not yet freed.
    int64_t GetLiveAllocationCount() const { return m_Live.load(std::memory_order_relaxed); }
    int64_t GetTotalAllocationCount() const { return m_Total.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> m_Live{0};
    std::atomic<int64_t> m_Total{0};
};

// Installs the allocator the kit uses (null: back to the kit's own default
// AnsiAllocator). Not owned.
void GeoInstallMemoryAllocator(IGeoMemoryAllocator* allocator);
void GeoUninstallMemoryAllocator();
IGeoMemoryAllocator* GeoGetMemoryAllocator();

void* GeoAlignedMalloc(size_t size, size_t alignment, const char* source, int32_t line, const char* expression);
void GeoAlignedFree(void* ptr, const char* source, int32_t line, const char* expression);
} // namespace Geo

#define GEO_ALIGNED_MALLOC(size, alignment, expression) \
    ::Geo::GeoAlignedMalloc((size), (alignment), __FILE__, __LINE__, (expression))
#define GEO_ALIGNED_FREE(ptr, expression) ::Geo::GeoAlignedFree((ptr), __FILE__, __LINE__, (expression))
