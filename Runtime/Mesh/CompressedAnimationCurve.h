#pragma once
// Rotation curves kept compressed: key times as hundredths of a second,
// unit quaternions in 32 bits each and slopes at 6 bits. Animation clips
// decide when a curve is kept this way and store the record themselves.

#include <cstdint>
#include <string>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Mesh/CompressedMesh.h"

// Unit quaternions in 32 bits each, least significant bit first: a 3-bit
// code (bits 0-1 the index of the largest-magnitude component in x, y, z, w
// order, bit 2 set when it is negative), then the other three components in
// index order, 9 bits for the one after the largest (index (code + 1) mod 4)
// and 10 for the others. The largest is rebuilt from the unit length.
struct PackedBitVectorQuat
{
    uint32_t m_NumItems = 0;
    PackedBytes m_Data;

    void PackQuats(const Quaternionf* source, uint32_t count);
    // m_NumItems quaternions; false (nothing written) when the bytes are short.
    bool UnpackQuats(Quaternionf* destination) const;
    // Only the first count (count <= m_NumItems), same checks.
    bool UnpackQuats(Quaternionf* destination, uint32_t count) const;
    // Whether the data bytes hold m_NumItems quaternions.
    bool HoldsItems() const { return m_Data.size() / 4 >= m_NumItems; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStoredSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        TransferAlignedArray(transfer, m_Data, "m_Data");
        transfer.Align();
    }
};

typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemAnimation>> CurvePathString;

struct CompressedAnimationCurve
{
    PackedBitVectorInt m_Times;
    PackedBitVectorQuat m_Values;
    PackedBitVectorFloat m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    CurvePathString m_Path;

    void CompressQuatCurve(const AnimationCurveQuaternion& curve, const char* path);
    // Rebuilds the keys, both wrap modes and the path. Records read from
    // files are checked: the key count is the smaller of the stored times
    // and values, slopes other than 4 or 8 per key come back as zero, and
    // data too short for its counts gives no keys; each logs one error and
    // answers false.
    bool DecompressQuatCurve(AnimationCurveQuaternion& curve, CurvePathString& path) const;

    // Times as the differences of hundredths of a second counted from the
    // smaller of 0 and the earliest key; a curve starting before 0 comes
    // back starting at 0.
    void PackTimes(const AnimationCurveQuaternion::KeyframeContainer& keys);
    // Resizes keys to the first count stored times (count <= m_Times'
    // items) and sets their times; false (keys untouched) when the bytes are
    // short.
    bool UnpackTimes(AnimationCurveQuaternion::KeyframeContainer& keys, uint32_t count) const;

    // Stored path first, then the three vectors and both wrap modes.
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumStoredSize = 52;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};
