// Compressed rotation curves from any bytes: the record's vectors are cut
// from the input (counts, bit sizes and data of any length), decompressed
// into a curve, and the keys that come back are compressed again. A record
// never yields more keys than its value bytes hold.
//
// Input: times (u32 items, u8 bit size, u16 data bytes), values (u32 items,
// u16 data bytes), slopes (u32 items, f32 range, f32 start, u8 bit size,
// u16 data bytes), the two wrap modes (i32 each), then the three data runs
// in that order, each cut short where the input ends.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

void TearDown()
{
    ExecuteRuntimeCleanups();
    CleanupMemory();
}

void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    SetConsoleHook(&DropConsoleLine);
    std::atexit(&TearDown);
}

struct Input
{
    const uint8_t* p;
    size_t left;
    template<class T>
    T Take()
    {
        T value{};
        const size_t n = std::min(sizeof(T), left);
        if (n != 0)
            std::memcpy(&value, p, n);
        p += n;
        left -= n;
        return value;
    }
    void Bytes(PackedBytes& out, size_t count)
    {
        count = std::min(count, left);
        if (count != 0)
            out.assign(p, p + count);
        p += count;
        left -= count;
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    Input in{data, size};
    CompressedAnimationCurve record;
    record.m_Times.m_NumItems = in.Take<uint32_t>();
    record.m_Times.m_BitSize = in.Take<uint8_t>();
    const uint16_t timeBytes = in.Take<uint16_t>();
    record.m_Values.m_NumItems = in.Take<uint32_t>();
    const uint16_t valueBytes = in.Take<uint16_t>();
    record.m_Slopes.m_NumItems = in.Take<uint32_t>();
    record.m_Slopes.m_Range = in.Take<float>();
    record.m_Slopes.m_Start = in.Take<float>();
    record.m_Slopes.m_BitSize = in.Take<uint8_t>();
    const uint16_t slopeBytes = in.Take<uint16_t>();
    record.m_PreInfinity = in.Take<int32_t>();
    record.m_PostInfinity = in.Take<int32_t>();
    in.Bytes(record.m_Times.m_Data, timeBytes);
    in.Bytes(record.m_Values.m_Data, valueBytes);
    in.Bytes(record.m_Slopes.m_Data, slopeBytes);
    record.m_Path = "Root/Child";

    AnimationCurveQuaternion curve;
    CurvePathString path;
    record.DecompressQuatCurve(curve, path);
    if (size_t(curve.GetKeyCount()) > record.m_Values.m_Data.size() / 4 || path != record.m_Path ||
        curve.GetPreInfinity() != record.m_PreInfinity)
        abort();
    CompressedAnimationCurve again;
    again.CompressQuatCurve(curve, path.c_str());
    if (again.m_Values.m_NumItems != uint32_t(curve.GetKeyCount()))
        abort();
    return 0;
}
