#pragma once
// Reference-counted objects of the Metal stand-in. Every object starts with
// one reference held by whoever made it ("new..." and "alloc/init" hand it
// over); retain adds one, release drops one and destroys the object at
// zero; autorelease hands one reference to the calling thread's pool,
// which drops it when drained (MetalDrainAutoreleasePool, called by the
// host once a frame and by tests).
//
// MetalRef<T> holds one strong reference.
//
// Threads: reference counts are atomic; a pool belongs to its thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

class MTLObject
{
public:
    MTLObject();
    MTLObject(const MTLObject&) = delete;
    MTLObject& operator=(const MTLObject&) = delete;

    MTLObject* retain()
    {
        m_RefCount.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    void release();
    MTLObject* autorelease();
    int32_t retainCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Every object, made by "new" wherever it is, takes its storage from
    // the memory manager under the device's label.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* pointer);
    static void operator delete(void*, void*) noexcept {}

protected:
    virtual ~MTLObject();

private:
    std::atomic<int32_t> m_RefCount{1};
};

// Drops every reference the calling thread's pool holds.
void MetalDrainAutoreleasePool();
// Objects alive in the stand-in (made and not yet destroyed), for tests.
int64_t MetalLiveObjectCount();

template<class T>
inline T* MetalRetain(T* object)
{
    if (object != nullptr)
        object->retain();
    return object;
}

template<class T>
inline void MetalRelease(T* object)
{
    if (object != nullptr)
        object->release();
}

template<class T>
class MetalRef
{
public:
    MetalRef() = default;
    // Takes a new reference to the object.
    explicit MetalRef(T* object) : m_Object(MetalRetain(object)) {}
    MetalRef(const MetalRef& other) : m_Object(MetalRetain(other.m_Object)) {}
    MetalRef(MetalRef&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    ~MetalRef() { MetalRelease(m_Object); }

    MetalRef& operator=(const MetalRef& other)
    {
        Set(other.m_Object);
        return *this;
    }
    MetalRef& operator=(MetalRef&& other) noexcept
    {
        std::swap(m_Object, other.m_Object);
        return *this;
    }

    // Keeps a new reference (strong store).
    void Set(T* object)
    {
        T* old = m_Object;
        m_Object = MetalRetain(object);
        MetalRelease(old);
    }
    // Takes over the reference the caller holds (a "new..." result).
    void Adopt(T* object)
    {
        T* old = m_Object;
        m_Object = object;
        MetalRelease(old);
    }
    void Reset() { Adopt(nullptr); }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object = nullptr;
};
