/*
 * Caches a collision record and two integers per voxel cell and dominant direction axis. Store and
 * Lookup both build their key with ComputeKey, so a lookup finds an entry only when position,
 * direction and voxel size lead to the key used at the store. A second store under the same key
 * replaces the first.
 */
#include "Runtime/Containers/VoxelCollisionCache.h"

#include <climits>
#include <cmath>

#include "Runtime/Utilities/MurmurHash.h"

namespace
{
const uint64_t kVoxelHashSeed = 0xDEADBEEF186726FEull;

int32_t SaturatingFloorToInt(float value)
{
    const double floored = std::floor(double(value));
    // NaN would fail both range tests below, and converting it to int32_t is undefined, so it is
    // caught first.
    if (std::isnan(floored))
        return 0;
    if (floored >= double(INT32_MAX))
        return INT32_MAX;
    if (floored <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(floored);
}

uint64_t HashCell(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, sizeof(cell), kVoxelHashSeed);
}
}

int32_t VoxelCollisionCache::DirectionCode(const Vector3f& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    // The largest axis wins and ties go to x, then y: (0.5, -0.5, 0.1) gives 0.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t VoxelCollisionCache::ComputeKey(const Vector3f& p, const Vector3f& d, float s)
{
    // Cells are four times as tall as wide. With s = 0.5, (1.2, 3.0, -0.1) falls in cell (2, 1,
    // -1), as floor takes -0.2 down to -1.
    const int32_t x = SaturatingFloorToInt(p.x / s);
    const int32_t y = SaturatingFloorToInt(p.y / (4.0f * s));
    const int32_t z = SaturatingFloorToInt(p.z / s);
    return HashCell(x, y, z) ^ uint64_t(DirectionCode(d));
}

VoxelCollisionCache::VoxelCollisionCache()
    : m_EmptyKey(HashCell(INT32_MAX, INT32_MAX, INT32_MAX)), m_HasEmptyKeyEntry(false), m_EmptyKeyEntry()
{
    m_Table.set_empty_key(m_EmptyKey);
    // No deleted key: the cache never erases, so every key but the empty
    // marker (the hash of cell (0, 0, 0) included) is an ordinary key.
}

bool VoxelCollisionCache::Store(const Vector3f& position, const Vector3f& direction, const Record& record,
                                int32_t a, int32_t b, float voxelSize)
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    Value value;
    value.record = record;
    value.a = a;
    value.b = b;
    // The table cannot hold its empty marker as a key, so an entry with that key, such as cell
    // (INT32_MAX, INT32_MAX, INT32_MAX) with direction code 0, lives in a member beside it.
    if (key == m_EmptyKey)
    {
        m_EmptyKeyEntry = value;
        m_HasEmptyKeyEntry = true;
        return true;
    }
    m_Table[key] = value;
    return true;
}

bool VoxelCollisionCache::Lookup(const Vector3f& position, const Vector3f& direction, Record& record, int32_t& a,
                                 int32_t& b, float voxelSize) const
{
    const uint64_t key = ComputeKey(position, direction, voxelSize);
    const Value* value = nullptr;
    if (key == m_EmptyKey)
    {
        value = m_HasEmptyKeyEntry ? &m_EmptyKeyEntry : nullptr;
    }
    else
    {
        Table::const_iterator it = m_Table.find(key);
        if (it != m_Table.end())
            value = &it->second;
    }
    if (value == nullptr)
        return false;
    record = value->record;
    a = value->a;
    b = value->b;
    return true;
}
