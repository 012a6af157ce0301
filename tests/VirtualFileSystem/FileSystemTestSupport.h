/*
 * Gives a test its own global file system and scratch folder, so nothing stored in one test is
 * seen by the next.
 */
#pragma once
// Shared fixture: a fresh FileSystem (with "mem:/" mounted) and an empty
// temporary folder per test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        GetFileSystem()->AcquireMemoryFileSystem();
        char pattern[] = "/tmp/tavix_vfs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Dir = pattern;
    }
    void TearDown() override
    {
        // The folder goes first, since deleting it needs the file system that the next line
        // destroys.
        DeleteFileOrDirectory(m_Dir.c_str());
        DestroyFileSystem();
    }

    std::string Path(const char* name) const { return m_Dir + "/" + name; }
    static void Write(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path.c_str())) << path;
    }
    static std::string Read(const std::string& path)
    {
        // The result of the read is dropped, so a test that must tell a missing file from an empty
        // one calls ReadTextFile itself.
        std::string text;
        ReadTextFile(text, path.c_str());
        return text;
    }

    std::string m_Dir;
};
