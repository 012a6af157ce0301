/*
 * Sets up what the GI tests run on and writes the files they read. GIRuntimeFileTest makes the
 * file system and installs the watching allocator before each test, and checks after it that no
 * kit block is left, so a test must free all it reads before it ends. WriteSystem and
 * WriteProbeSet put a GUID into synthetic data, let the writer turn it into bytes and pass these
 * to WriteGIFile, which takes its names from GetGIDataFileName. A test without files can install
 * WatchingKitAllocator by itself.
 */
#pragma once
// Shared by the GI runtime's tests: a fresh file system with the memory
// file system mounted, the kit allocator installed behind a wrapper that
// remembers the largest block asked for, and GI data files written by the
// GI data writer into "mem:" folders.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Kit/EnlightenKit.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "tests/Support/LogCapture.h"
#include "tools/GIData/GIDataWriter.h"

namespace giruntimetest
{
// The kit's allocator, with the largest request remembered.
class WatchingKitAllocator final : public Geo::IGeoMemoryAllocator
{
public:
    void Release() override {}
    // The size is noted before the inner allocator is asked, so a huge request counts even if it
    // is refused.
    void* AlignedMalloc(size_t size, size_t alignment, const char* source, int32_t line, const char* expression) override
    {
        size_t largest = m_Largest.load();
        // A failed exchange reloads largest with the stored value. The loop thus ends once this
        // size is stored or another thread has stored one at least as large, and the mark is never
        // lowered by a smaller request.
        while (size > largest && !m_Largest.compare_exchange_weak(largest, size))
        {
        }
        return m_Inner.AlignedMalloc(size, alignment, source, line, expression);
    }
    void AlignedFree(void* ptr, const char* source, int32_t line, const char* expression) override
    {
        m_Inner.AlignedFree(ptr, source, line, expression);
    }
    int64_t Live() const { return m_Inner.GetLiveAllocationCount(); }
    int64_t Total() const { return m_Inner.GetTotalAllocationCount(); }
    size_t Largest() const { return m_Largest.load(); }
    void ResetLargest() { m_Largest.store(0); }

private:
    Geo::AnsiAllocator m_Inner;
    std::atomic<size_t> m_Largest{0};
};

// Expects at least 32 hex digits. Each pair fills one byte in memory order, so "0123" gives 0x01
// and then 0x23; the numeric value of u64 depends on the byte order of the machine.
inline Hash128 HashFromText(const char* text)
{
    Hash128 hash;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(hash.u64);
    for (int i = 0; i < 16; ++i)
    {
        unsigned value = 0;
        sscanf(text + 2 * i, "%2x", &value);
        bytes[i] = uint8_t(value);
    }
    return hash;
}

inline Hash128 MakeHash(uint64_t a, uint64_t b)
{
    Hash128 hash;
    hash.u64[0] = a;
    hash.u64[1] = b;
    return hash;
}

inline Geo::GeoGuid ToGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.u64[0], hash.u64[1]};
}

inline void WriteGIFile(const std::string& folder, const Hash128& hash, const char* tag, const GIDataWriter::Bytes& bytes)
{
    const std::string path = folder + "/" + GetGIDataFileName(hash, tag);
    // ASSERT_TRUE needs a function returning void and leaves only this helper. The failure is
    // recorded, but the calling test runs on.
    ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str())) << path;
}

// A system's six files under its radiosity hash; its GUID (and the
// material data's) is the input system hash.
inline void WriteSystem(const std::string& folder, const Hash128& radiosityHash, GIDataWriter::SyntheticSystem system,
                        const Hash128& inputHash, const char* skip = nullptr)
{
    // system is a copy, so the caller's fixture keeps its own GUID.
    system.guid = ToGuid(inputHash);
    const std::pair<const char*, GIDataWriter::Bytes> files[] = {
        {"iws", GIDataWriter::WriteInputWorkspace(system)}, {"vis", GIDataWriter::WriteVisibility(system)},
        {"caw", GIDataWriter::WriteMaterialData(system)},   {"rsc", GIDataWriter::WriteRadiosityCore(system)},
        {"rgb", GIDataWriter::WriteRGBXTexture(system)},    {"ecm", GIDataWriter::WriteChartMask(system)},
    };
    // skip is turned into a std::string so that the text is compared; != on two char pointers
    // would compare addresses. With skip null, all six files are written.
    for (const auto& [tag, bytes] : files)
        if (skip == nullptr || std::string(skip) != tag)
            WriteGIFile(folder, radiosityHash, tag, bytes);
}

inline void WriteProbeSet(const std::string& folder, const Hash128& hash, GIDataWriter::SyntheticProbeSet probes,
                          const Hash128& guid)
{
    probes.guid = ToGuid(guid);
    WriteGIFile(folder, hash, "rpc", GIDataWriter::WriteProbeSetCore(probes));
    WriteGIFile(folder, hash, "pos", GIDataWriter::WriteProbePositions(probes));
}

class GIRuntimeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        GetFileSystem()->AcquireMemoryFileSystem();
        // Installed before the test body runs, so that each kit block of the test passes through
        // the counting wrapper.
        Geo::GeoInstallMemoryAllocator(&m_Allocator);
        LogCapture::Clear();
    }
    void TearDown() override
    {
        // Counted while the allocator is still installed. Objects local to the test body are
        // already destroyed here, so what remains was leaked.
        EXPECT_EQ(m_Allocator.Live(), 0) << "every kit block given back";
        Geo::GeoUninstallMemoryAllocator();
        DestroyFileSystem();
    }

    WatchingKitAllocator m_Allocator;
};
} // namespace giruntimetest
