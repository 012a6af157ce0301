// Files written by the writer in every accepted form read back whole, and
// written again from what was read they come out byte for byte the same.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "tests/SerializedFile/SerializedFileTestSupport.h"

namespace
{
struct FileForm
{
    uint32_t version;
    bool bigEndian;
    bool typeTrees;
};

std::string FormName(const FileForm& form)
{
    return "v" + std::to_string(form.version) + (form.bigEndian ? " big-endian" : " little-endian") +
           (form.typeTrees ? " with type trees" : " without type trees");
}

// Gives four forms for each version from 2 to the current one, so a raised current version is
// tested without a change here.
std::vector<FileForm> AllForms()
{
    std::vector<FileForm> forms;
    for (uint32_t version = 2; version <= kSerializedFileVersionCurrent; ++version)
        for (bool bigEndian : {false, true})
            for (bool typeTrees : {false, true})
                forms.push_back({version, bigEndian, typeTrees});
    return forms;
}

// Reads one object into a fresh sample and compares its fields. The same check serves the plain
// and the versioned read, so which of them was used is not tested here: safe is passed but not
// looked at.
void ExpectSample(SerializedFile& file, int64_t pathID, int32_t count, float value, const char* name,
                  const std::vector<int32_t>& values)
{
    SampleObject* object = NewSample();
    bool safe = true;
    const TypeTree* tree = nullptr;
    file.ReadObject(pathID, true, true, &tree, &safe, *object);
    EXPECT_EQ(object->m_Count, count);
    EXPECT_EQ(object->m_Value, value);
    EXPECT_EQ(object->m_Name, name);
    EXPECT_EQ(object->m_Values, values);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(tree != nullptr, file.HasTypeTrees());
    DeleteObject(object);
}
}

TEST(SerializedFileWriter, EveryFormReadsBackAndRewritesIdentically)
{
    // The process ID keeps test runs of other checkouts out of this one's file.
    const std::string path =
        testing::TempDir() + "serializedfile_roundtrip_" + std::to_string(getpid()) + ".assets";
    for (const FileForm& form : AllForms())
    {
        SCOPED_TRACE(FormName(form));
        std::vector<uint8_t> bytes = WriteSampleFile(form.version, form.bigEndian, form.typeTrees);
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        // Closing flushes the buffered bytes; Init opens the file by its path and could otherwise
        // find it incomplete.
        std::fclose(out);

        SerializedFile* file = CreateSerializedFile();
        int32_t result;
        {
            LogCapture log;
            result = file->Init(path.c_str(), ResourceImageGroup(), 7168, 0, 0, -1);
            // Before version 7 no engine version is stored: without type
            // trees such a file never passes the engine-version check.
            if (form.version < kSerializedFileVersionEngineVersion && !form.typeTrees)
            {
                EXPECT_EQ(result, kSerializedFileInvalid);
                EXPECT_NE(log.Text().find("Invalid serialized file version."), std::string::npos);
            }
        }
        if (form.version < kSerializedFileVersionEngineVersion && !form.typeTrees)
        {
            // The refused file still has to be released by hand before going on to the next form.
            file->Release();
            continue;
        }
        ASSERT_EQ(result, kSerializedFileOk);
        // Bytes are swapped when the file's order differs from the machine's, so this equality
        // holds on a little-endian machine.
        EXPECT_EQ(file->IsByteSwapped(), form.bigEndian);
        EXPECT_EQ(file->HasTypeTrees(), form.typeTrees);
        ASSERT_EQ(file->GetObjects().size(), 3u);
        // The sample file has path IDs 1, 2 and 5: the highest ID is not the object count, and 3
        // is a gap that must be reported as absent.
        EXPECT_EQ(file->GetHighestPathID(), 5);
        EXPECT_FALSE(file->HasObject(3));
        EXPECT_EQ(file->GetClassID(2), kClassSampleObject);
        ASSERT_EQ(file->GetExternalReferences().size(), 1u);
        EXPECT_EQ(file->GetExternalReferences()[0].pathName, "sharedassets0.assets");
        // Older forms do not store the GUID and type, so they are compared from the version that
        // does. guid[2] is the third word of {1, 2, 3, 4}.
        if (form.version >= kSerializedFileVersionExternalGUID)
        {
            EXPECT_EQ(file->GetExternalReferences()[0].guid[2], 3u);
            EXPECT_EQ(file->GetExternalReferences()[0].type, 3);
        }
        if (form.version >= kSerializedFileVersionScriptTypes)
        {
            ASSERT_EQ(file->GetScriptTypes().size(), 1u);
            EXPECT_EQ(file->GetScriptTypes()[0].localIdentifierInFile, 11500);
        }

        ExpectSample(*file, 1, 1, 1.5f, "abcd", {1, 2, 3});
        ExpectSample(*file, 2, -7, 0.25f, "", {});
        ExpectSample(*file, 5, 0x01020304, -8.0f, "efghijkl", {-1});

        SerializedFileWriter again;
        // again was built without a form, so CopyFrom has to take version, byte order and tree
        // setting from the file. Byte equality then covers the header, tables and padding too.
        ASSERT_TRUE(again.CopyFrom(*file));
        std::vector<uint8_t> rewritten;
        ASSERT_TRUE(again.Write(rewritten));
        EXPECT_EQ(rewritten, bytes);
        file->Release();
    }
    std::remove(path.c_str());
}

TEST(SerializedFileWriter, ObjectsAreOrderedAndPaddedInsideTheDataArea)
{
    for (uint32_t version : {8u, 15u})
    {
        SCOPED_TRACE(version);
        OpenedFile file(WriteSampleFile(version, false, true));
        ASSERT_EQ(file.result, kSerializedFileOk);
        const std::vector<SerializedFile::ObjectInfo>& objects = file->GetObjects();
        ASSERT_EQ(objects.size(), 3u);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            EXPECT_EQ(objects[i].byteStart % 8, 0u);
            if (i > 0)
            {
                // WriteSampleFile adds them as 5, 1, 2, so rising path IDs show that the writer
                // sorted them.
                EXPECT_LT(objects[i - 1].pathID, objects[i].pathID);
                // Less-or-equal leaves room for padding: an object of 20 bytes at a multiple of 8
                // is followed by one at least 24 bytes on.
                EXPECT_LE(objects[i - 1].byteStart + objects[i - 1].byteSize, objects[i].byteStart);
            }
        }
    }
}

TEST(SerializedFileWriter, RefusesTablesTheReaderWouldReject)
{
    SerializedFileWriter repeated;
    repeated.AddType(kClassSampleObject, nullptr);
    uint8_t data[4] = {};
    repeated.AddObject(1, kClassSampleObject, kClassSampleObject, data, 4);
    // A second object with path ID 1 is what makes Write refuse this one.
    repeated.AddObject(1, kClassSampleObject, kClassSampleObject, data, 4);
    SerializedFileWriter wide(11, false, false);
    wide.AddObject(int64_t(1) << 40, kClassSampleObject, kClassSampleObject, data, 4);
    SerializedFileWriter untyped(15, false, false);
    // Type 99 was never added, so the object would point to no entry in the type table.
    untyped.AddObject(1, 99, kClassSampleObject, data, 4);
    SerializedFileWriter noTree(15, false, true);
    // The file is to store type trees, but this type has none to store.
    noTree.AddType(kClassSampleObject, nullptr);
    noTree.AddObject(1, kClassSampleObject, kClassSampleObject, data, 4);

    LogCapture log;
    std::vector<uint8_t> bytes;
    for (SerializedFileWriter* writer : {&repeated, &wide, &untyped, &noTree})
        EXPECT_FALSE(writer->Write(bytes));
}
