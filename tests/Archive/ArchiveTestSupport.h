#pragma once
// Shared fixture of the archive suites: a fresh FileSystem with "mem:/", a
// temporary folder, a capture of logged messages, and helpers that write
// archives with the engine's writer.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "tests/Archive/ArchiveTestFixtures.h"
#include "tests/Support/LogCapture.h"

struct ArchiveLayout
{
    uint32_t kind = 2;              // compression kind of the blocks
    uint64_t blockSize = 0x20000;   // chunk size of chunked blocks
    bool streamed = false;          // one streamed block instead of chunks
    bool infoAfterHeader = false;   // blocks info right after the header
    bool web = false;               // "TavixWeb" signature
};

class ArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        GetFileSystem()->AcquireMemoryFileSystem();
        char pattern[] = "/tmp/tavix_archive_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override
    {
        DeleteFileOrDirectory(m_Dir.c_str());
        DestroyFileSystem();
    }

    std::string Path(const char* name) const { return m_Dir + "/" + name; }

    // Writes the members back to back and one node per member; returns the
    // writer's checksum.
    static uint32_t WriteArchive(const std::string& path, const std::vector<FixtureMember>& members, const ArchiveLayout& layout = {})
    {
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(path.c_str(), layout.infoAfterHeader, layout.web));
        if (layout.streamed)
            EXPECT_TRUE(writer.BeginStreamedBlock(layout.kind, 1));
        else
            EXPECT_TRUE(writer.BeginBlock(layout.kind, 1, layout.blockSize));
        int64_t offset = 0;
        for (const FixtureMember& m : members)
        {
            EXPECT_TRUE(writer.AddData(m.data.data(), m.data.size()));
            EXPECT_TRUE(writer.AddNode(m.path.c_str(), 4, offset, static_cast<int64_t>(m.data.size())));
            offset += static_cast<int64_t>(m.data.size());
        }
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Finish(&crc));
        return crc;
    }

    // Where the compressed bytes of a block start in the archive file.
    static uint64_t BlockFileOffset(const ArchiveStorageReader& reader, size_t block)
    {
        uint64_t offset = reader.GetHeader().GetDataOffset();
        for (size_t i = 0; i < block; ++i)
            offset += reader.GetBlocks()[i].compressedSize;
        return offset;
    }

    static uint32_t ZlibCrc(const std::vector<FixtureMember>& members)
    {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const FixtureMember& m : members)
            if (!m.data.empty()) // zlib takes a null buffer as a request for the initial value
                crc = crc32(crc, m.data.data(), static_cast<uInt>(m.data.size()));
        return static_cast<uint32_t>(crc);
    }

    static void Write(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path.c_str())) << path;
    }

    static std::vector<uint8_t> ReadWholeFile(const std::string& path)
    {
        FileAccessor file;
        std::vector<uint8_t> bytes;
        if (!file.Open(path.c_str(), kFilePermissionRead, 0))
            return bytes;
        bytes.resize(file.Size());
        uint64_t got = 0;
        file.Read(bytes.size(), bytes.data(), &got);
        bytes.resize(got);
        return bytes;
    }

    static void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str())) << path;
    }

    static std::vector<FixtureMember> SampleMembers()
    {
        return {
            { "CAB-a/level0", MakeTestPattern(300000, 1) },
            { "CAB-a/sharedassets0.assets", MakeNoise(70000, 2) },
            { "CAB-a/empty", {} },
            { "CAB-a/small.resS", MakeTestPattern(17, 3) },
        };
    }

    std::string m_Dir;
    LogCapture m_Log;
};
