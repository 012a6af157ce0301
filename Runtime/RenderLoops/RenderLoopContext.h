#pragma once
// The per-camera render-loop state a camera creates with itself, and the
// camera's list of renderers drawn by it alone. Today they hold no work:
// the render-loop dispatcher, the image-filter chain and intermediate
// renderers fill them. Main thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/RenderLoops/IntermediateRenderers.h"

class BaseRenderer;
class Object;
class RenderTexture;

// One image filter: the object that filters and the call that does it.
struct ImageFilter
{
    Object* object;
    void (*callback)(Object* object, RenderTexture* source, RenderTexture* destination);
};

// A camera's image filters. Registration keeps no chain yet.
class ImageFilters
{
public:
    void AddImageFilter(const ImageFilter& filter) { (void)filter; }
    void RemoveImageFilter(const ImageFilter& filter) { (void)filter; }
};

class RenderLoopContext
{
public:
    static RenderLoopContext* Create(int32_t memoryLabel);
    static void Delete(RenderLoopContext* context);

    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    // The built-in render target of a type, null while none is made.
    RenderTexture* GetBuiltinTarget(int32_t type) const
    {
        (void)type;
        return nullptr;
    }

private:
    explicit RenderLoopContext(int32_t memoryLabel) : m_MemoryLabel(memoryLabel) {}

    int32_t m_MemoryLabel;
    ImageFilters m_ImageFilters;
};
