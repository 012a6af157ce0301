#pragma once
// VoxelCollisionCache: one collision record per voxel of space and coarse
// travel direction, so particles moving through the same region in the same
// direction reuse an earlier collision query. Voxels are s wide and deep and
// 4·s tall (s is the caller's voxel size).
//
// Key: MurmurHash64A (seed 0xDEADBEEF186726FE) of the voxel cell's three
// int32 coordinates, XORed with the direction code of the dominant axis of
// the direction (x+ 0, x- 1, y+ 2, y- 3, z+ 4, z- 5; ties go to x, then y).
// The table is a sparsehash dense_hash_map hashed on the key's upper 32 bits,
// at most half full, starting at 32 buckets.
//
// One thread at a time (the owning particle collision module). Lookups do
// not allocate.

#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Vector3.h"

class VoxelCollisionCache
{
public:
    struct Record
    {
        float values[4];  // stored and returned unchanged
    };

    VoxelCollisionCache();

    // Inserts the entry, or overwrites the value of the entry with the same key. Always true.
    bool Store(const Vector3f& position, const Vector3f& direction, const Record& record, int32_t a, int32_t b,
               float voxelSize);
    // True and the stored value when present; outputs untouched otherwise.
    bool Lookup(const Vector3f& position, const Vector3f& direction, Record& record, int32_t& a, int32_t& b,
                float voxelSize) const;

    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float voxelSize);
    static int32_t DirectionCode(const Vector3f& direction);

    size_t GetBucketCount() const { return m_Table.bucket_count(); }
    size_t GetEntryCount() const { return m_Table.size() + (m_HasEmptyKeyEntry ? 1 : 0); }

private:
    struct Value
    {
        Record record;
        int32_t a : 31;
        int32_t : 1;
        int32_t b;
    };
    static_assert(sizeof(Value) == 24, "a cache value is 24 bytes");

    struct UpperHalfHash
    {
        size_t operator()(uint64_t key) const { return size_t(key >> 32); }
    };

    template<class T>
    struct Allocator : StlAllocator<T, kMemParticles>
    {
        typedef T value_type;
        typedef T* pointer;
        typedef const T* const_pointer;
        typedef T& reference;
        typedef const T& const_reference;
        typedef std::size_t size_type;
        typedef std::ptrdiff_t difference_type;
        template<class U> struct rebind { typedef Allocator<U> other; };
        Allocator() noexcept = default;
        template<class U> Allocator(const Allocator<U>&) noexcept {}
        size_type max_size() const noexcept { return size_type(-1) / sizeof(T); }
    };

    typedef google::dense_hash_map<uint64_t, Value, UpperHalfHash, std::equal_to<uint64_t>,
                                   Allocator<std::pair<const uint64_t, Value>>> Table;

    Table m_Table;
    // The table cannot hold its own empty marker as a key (a position at the
    // float limit in every axis, direction code 0): that one entry lives here.
    uint64_t m_EmptyKey;
    bool m_HasEmptyKeyEntry;
    Value m_EmptyKeyEntry;
};
