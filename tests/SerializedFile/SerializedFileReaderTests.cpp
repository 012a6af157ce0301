// Reading objects: the transfer kind chosen, the layout check, the size
// mismatch messages, hide flags, queries, old-file script references and
// class ID substitutions.
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "tests/SerializedFile/SerializedFileTestSupport.h"

namespace
{
// An older layout of SampleObject: m_Value absent, m_Extra since removed.
struct OldSample
{
    int32_t m_Count = 0;
    int32_t m_Extra = 0;
    std::string m_Name;
    static const char* GetTypeString() { return "SampleObject"; }
    template<class T> void Transfer(T& transfer)
    {
        // The bytes follow the order of these calls: m_Count at offset 0, m_Extra at 4, m_Name
        // from 8. A plain SampleObject read would take m_Extra's bytes for m_Value, which is why
        // data stored like this needs the versioned read.
        TRANSFER(m_Count);
        TRANSFER(m_Extra);
        TRANSFER(m_Name);
    }
};

// A behaviour's stored layout: its script reference after two fields.
struct StoredBehaviour
{
    PPtr<Object> m_GameObject;
    uint8_t m_Enabled = 0;
    PPtr<Object> m_Script;
    int32_t m_Tail = 0;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class T> void Transfer(T& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(m_Enabled);
        // Pads the one-byte flag at offset 12 up to 16, where m_Script then starts. The tests
        // write their script reference into bytes 16 to 23 by hand, so adding, removing or
        // resizing a field before m_Script means changing those offsets too.
        transfer.Align();
        TRANSFER(m_Script);
        TRANSFER(m_Tail);
    }
};

// A behaviour layout whose "m_Script" follows a variable-sized field.
struct NoScript
{
    std::string m_Name;
    PPtr<Object> m_Script;
    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class T> void Transfer(T& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Script);
    }
};

// Serializes a plain struct that is no Object and joins the sink's cache blocks into one vector.
// Nothing is swapped here, so a test for a big-endian file has to swap the bytes itself.
template<class T>
std::vector<uint8_t> StructBytes(T& data)
{
    BlockMemoryCacheWriter sink(kMemSerialization);
    BinaryWrite transfer(0, sink);
    SerializeTraits<T>::Transfer(data, transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(sink.GetDataLength());
    // The blocks are separate buffers, and the last copy is cut to what is left: with blocks of
    // 1000, 2500 bytes would go as 1000, 1000 and 500.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, sink.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// Gets a SampleObject's stored bytes by writing a one-object file, opening it and cutting out the
// range its object table gives. byteStart counts from the start of the file, so it indexes the
// file's bytes directly. The result is little-endian, as the writer is given false for bigEndian.
std::vector<uint8_t> SampleBytes(SampleObject& object)
{
    SerializedFileWriter writer(15, false, false);
    writer.AddObject(1, object);
    std::vector<uint8_t> file;
    writer.Write(file);
    OpenedFile opened(file);
    const SerializedFile::ObjectInfo& info = opened->GetObjects()[0];
    return std::vector<uint8_t>(file.begin() + info.byteStart, file.begin() + info.byteStart + info.byteSize);
}

struct ReadOutcome
{
    // True when ReadObject took the versioned read; false for the plain read and for a path ID the
    // file lacks.
    bool safe;
    // The stored type tree, given for plain reads too; null when the file has no type trees.
    const TypeTree* tree;
};

ReadOutcome ReadInto(SerializedFile& file, int64_t pathID, Object& object)
{
    // safe starts as true so that a false afterwards can only come from ReadObject. The return
    // value of ReadObject is dropped here; a test that needs it calls ReadObject itself.
    ReadOutcome outcome{true, nullptr};
    file.ReadObject(pathID, true, true, &outcome.tree, &outcome.safe, object);
    return outcome;
}
}

TEST(SerializedFileReader, TransferKindFollowsTypeTreesAndLayout)
{
    SampleObject* source = NewSample(12, 2.5f, "abc", {4, 5});
    std::vector<uint8_t> current = SampleBytes(*source);
    OldSample old;
    old.m_Count = 33;
    old.m_Extra = 99;
    old.m_Name = "old";
    std::vector<uint8_t> oldBytes = StructBytes(old);
    TypeTree oldTree(kMemTypeTree);
    GenerateTypeTree(old, "SampleObject", oldTree, 0);
    TypeTree currentTree(kMemTypeTree);
    GenerateTypeTree(*source, currentTree, 0);

    // Without type trees: the plain read, even for script types.
    {
        SerializedFileWriter writer(15, false, false);
        writer.AddType(kClassSampleObject, nullptr);
        writer.AddType(-3, nullptr);
        writer.AddObject(1, kClassSampleObject, kClassSampleObject, current.data(), current.size());
        // A negative type ID marks a script type. The object still carries the class ID of
        // SampleObject, so the same C++ class can read it under either type.
        writer.AddObject(2, -3, kClassSampleObject, current.data(), current.size());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        OpenedFile file(bytes);
        ASSERT_EQ(file.result, kSerializedFileOk);
        for (int64_t pathID : {1, 2})
        {
            SampleObject* object = NewSample();
            ReadOutcome outcome = ReadInto(*file.file, pathID, *object);
            EXPECT_FALSE(outcome.safe);
            EXPECT_EQ(outcome.tree, nullptr);
            // m_Values comes last in the layout, so its right value shows that the fields before
            // it were read at their right sizes.
            EXPECT_EQ(object->m_Values, std::vector<int32_t>({4, 5}));
            DeleteObject(object);
        }
    }
    // With type trees: equal layout reads plainly, a different one and
    // every script type through the versioned read.
    {
        SerializedFileWriter writer(15, false, true);
        writer.AddType(kClassSampleObject, &currentTree);
        // The same tree as the built-in type above, so the versioned read of object 2 can only be
        // due to its script type.
        writer.AddType(-3, &currentTree);
        writer.AddType(-4, &oldTree);
        writer.AddObject(1, kClassSampleObject, kClassSampleObject, current.data(), current.size());
        writer.AddObject(2, -3, kClassSampleObject, current.data(), current.size());
        writer.AddObject(3, -4, kClassSampleObject, oldBytes.data(), oldBytes.size());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        OpenedFile file(bytes);
        ASSERT_EQ(file.result, kSerializedFileOk);
        // The second pass repeats the reads after the first has settled the type's layoutState,
        // and must choose the same way.
        for (int pass = 0; pass < 2; ++pass)
        {
            SampleObject* plain = NewSample();
            ReadOutcome outcome = ReadInto(*file.file, 1, *plain);
            EXPECT_FALSE(outcome.safe);
            EXPECT_NE(outcome.tree, nullptr);
            EXPECT_EQ(plain->m_Name, "abc");
            SampleObject* script = NewSample();
            EXPECT_TRUE(ReadInto(*file.file, 2, *script).safe);
            EXPECT_EQ(script->m_Values, std::vector<int32_t>({4, 5}));
            SampleObject* older = NewSample();
            EXPECT_TRUE(ReadInto(*file.file, 3, *older).safe);
            // Reset first, then the fields the old layout has.
            EXPECT_EQ(older->m_Count, 33);
            EXPECT_EQ(older->m_Value, -1.0f);
            EXPECT_EQ(older->m_Name, "old");
            EXPECT_TRUE(older->m_Values.empty());
            for (Object* object : {static_cast<Object*>(plain), static_cast<Object*>(script), static_cast<Object*>(older)})
                DeleteObject(object);
        }
        // 0 stands for a layout compared and found equal, 1 (in the next block) for one that
        // differs. The script type is still at -1 after two reads, as its read is chosen without
        // the comparison.
        EXPECT_EQ(file->GetTypes().at(kClassSampleObject).layoutState, 0);
        EXPECT_EQ(file->GetTypes().at(-3).layoutState, -1);
    }
    // A built-in class whose stored tree differs goes through the versioned read.
    {
        SerializedFileWriter writer(15, true, true);
        writer.AddType(kClassSampleObject, &oldTree);
        std::vector<uint8_t> swapped = oldBytes;
        // AddObject stores raw bytes as they are given, so for a big-endian file they are swapped
        // first, field by field along the tree that describes them.
        ASSERT_TRUE(SwapObjectBytesByTypeTree(swapped, oldTree));
        writer.AddObject(1, kClassSampleObject, kClassSampleObject, swapped.data(), swapped.size());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        OpenedFile file(bytes);
        ASSERT_EQ(file.result, kSerializedFileOk);
        SampleObject* object = NewSample();
        EXPECT_TRUE(ReadInto(*file.file, 1, *object).safe);
        EXPECT_EQ(object->m_Count, 33);
        EXPECT_EQ(object->m_Name, "old");
        EXPECT_EQ(file->GetTypes().at(kClassSampleObject).layoutState, 1);
        DeleteObject(object);
    }
    DeleteObject(source);
}

TEST(SerializedFileReader, SizeMismatchMessages)
{
    SampleObject* source = NewSample(1, 1.0f, "x", {});
    std::vector<uint8_t> padded = SampleBytes(*source);
    const size_t actual = padded.size();
    padded.resize(actual + 4, 0);
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*source, tree, 0);
    DeleteObject(source);

    for (bool typeTrees : {false, true})
    {
        SCOPED_TRACE(typeTrees);
        SerializedFileWriter writer(15, false, typeTrees);
        writer.AddType(kClassSampleObject, &tree);
        writer.AddType(-2, &tree);
        writer.AddType(kClassMonoBehaviour, &tree);
        writer.AddObject(1, kClassSampleObject, kClassSampleObject, padded.data(), padded.size());
        writer.AddObject(2, -2, kClassSampleObject, padded.data(), padded.size());
        writer.AddObject(3, kClassMonoBehaviour, kClassMonoBehaviour, padded.data(), 8);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        OpenedFile file(bytes);
        ASSERT_EQ(file.result, kSerializedFileOk);

        // The plain read of fewer bytes than stored is reported.
        SampleObject* object = NewSample();
        {
            LogCapture log;
            // Type 7 is built in and its tree equals the class's layout, so this is the plain read
            // in both rounds and the message is due with and without type trees.
            ReadInto(*file.file, 1, *object);
            char expected[160];
            std::snprintf(expected, sizeof(expected),
                          "Mismatched serialization in the builtin class 'SampleObject'. (Read %d bytes but expected %d bytes)",
                          int(actual), int(actual + 4));
            EXPECT_NE(log.Text().find(expected), std::string::npos) << log.Text();
        }
        // A safe read of fewer bytes is not.
        if (typeTrees)
        {
            // Without type trees object 2 would get the plain read despite its script type, so
            // this check belongs to the round with trees.
            LogCapture log;
            EXPECT_TRUE(ReadInto(*file.file, 2, *object).safe);
            EXPECT_EQ(log.Text().find("Mismatched"), std::string::npos) << log.Text();
        }
        DeleteObject(object);
    }

    // Behaviours name their script when the script layer knows it. A
    // behaviour reads its 12-byte "m_GameObject", its enabled flag (padded
    // to 4), its 12-byte "m_Script" and its empty "m_Name" (4).
    SerializedFileWriter writer(15, false, false);
    writer.AddType(kClassMonoBehaviour, nullptr);
    // The fields take 12 + 4 + 12 + 4 = 32 of these 36 bytes, which gives the two sizes in the
    // message. Being zero, they read as null references, a cleared flag and an empty name.
    std::vector<uint8_t> behaviourBytes(36, 0);
    writer.AddObject(3, kClassMonoBehaviour, kClassMonoBehaviour, behaviourBytes.data(), 36);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    OpenedFile file(bytes);
    ASSERT_EQ(file.result, kSerializedFileOk);
    Object* behaviour = Object::Produce(kClassMonoBehaviour, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(behaviour, nullptr);
    const std::string tail = " has a different serialization layout when loading. (Read 32 bytes but expected 36 bytes)\n"
                             "Did you #ifdef TAVIX_EDITOR a section of your serialized properties in any of your scripts?";
    {
        LogCapture log;
        ReadInto(*file.file, 3, *behaviour);
        EXPECT_NE(log.Text().find("A script behaviour (script unknown or not yet loaded)" + tail), std::string::npos)
            << log.Text();
    }
    // Plays the part of the script layer. The same object is read again, and now that a name can
    // be had the message offers it as a guess, with the rest unchanged.
    Seam<SerializedFileSeams>().scriptClassNameOfBehaviour = [](Object&) -> const char* { return "Game.Player"; };
    {
        LogCapture log;
        ReadInto(*file.file, 3, *behaviour);
        EXPECT_NE(log.Text().find("A script behaviour (probably Game.Player?)" + tail), std::string::npos) << log.Text();
    }
    // The seam is shared state, so a hook left here could put Game.Player into the messages of
    // later tests.
    Seam<SerializedFileSeams>().scriptClassNameOfBehaviour = nullptr;
    DeleteObject(behaviour);
}

TEST(SerializedFileReader, AnObjectWhoseBytesCannotBeReadReportsFailure)
{
    // A large object (several cache blocks) in a file that loses its tail
    // after it was opened: the block read fails, and so does the object's.
    std::vector<int32_t> values(5000);
    // The values alone take 5000 * 4 = 20000 bytes, above the 2 * 7168 = 14336 that the search
    // below uses to tell the large object from the small one.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int32_t(i) + 1;
    SampleObject* source = NewSample(7, 1.5f, "large", values);
    SampleObject* small = NewSample(3, 0.5f, "small");
    SerializedFileWriter writer(15, false, false);
    // The lower path ID puts the small object's data ahead of the large one's, so the cut further
    // down leaves it whole.
    writer.AddObject(1, *small);
    writer.AddObject(2, *source);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    char path[] = "/tmp/tavix_sfread_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));

    SerializedFile* file = CreateSerializedFile();
    ASSERT_EQ(0, file->Init(path, ResourceImageGroup(), 7168, 0, 0, -1));
    const SerializedFile::ObjectInfo* large = nullptr;
    for (const SerializedFile::ObjectInfo& info : file->GetObjects())
        large = info.byteSize > 7168 * 2 ? &info : large;
    ASSERT_NE(nullptr, large);
    // The cut comes after Init has read the tables, so opening succeeds and the loss shows when
    // the object is read. The first 7168 bytes of the large object stay; at least 20000 - 7168 =
    // 12832 are gone.
    ASSERT_EQ(0, ftruncate(fd, off_t(large->byteStart + 7168)));
    close(fd);

    SampleObject* target = NewSample();
    SampleObject* other = NewSample();
    {
        LogCapture log;
        EXPECT_TRUE(file->ReadObject(1, false, false, nullptr, nullptr, *other));
        EXPECT_EQ("small", other->m_Name);
        EXPECT_FALSE(file->ReadObject(2, false, false, nullptr, nullptr, *target));
        EXPECT_EQ(1, log.Count("[Position out of bounds!]")) << log.Text();
    }
    EXPECT_FALSE(file->ReadObject(99, false, false, nullptr, nullptr, *target)) << "no such object";
    file->Release();
    unlink(path);
    for (Object* object : {static_cast<Object*>(source), static_cast<Object*>(small), static_cast<Object*>(target),
                           static_cast<Object*>(other)})
        DeleteObject(object);
}

TEST(SerializedFileReader, BuiltinResourceObjectsComeOutHidden)
{
    std::vector<uint8_t> bytes = WriteSampleFile(15, false, false);
    // The same bytes are opened twice, so the hide flags can only come from the open option and
    // not from stored data.
    for (uint32_t options : {0u, uint32_t(kSerializedFileBuiltinResources)})
    {
        OpenedFile file(bytes, options);
        ASSERT_EQ(file.result, kSerializedFileOk);
        SampleObject* object = NewSample();
        ReadInto(*file.file, 1, *object);
        EXPECT_EQ(object->GetHideFlags(), options != 0 ? 0x3F : 0);
        EXPECT_EQ(file->GetOptions(), options | kSerializedFileOptionsAlways);
        DeleteObject(object);
    }
}

TEST(SerializedFileReader, Queries)
{
    SerializedFileWriter writer(15, false, false);
    uint8_t data[4] = {};
    writer.AddType(kClassSampleObject, nullptr);
    writer.AddType(-9, nullptr);
    int32_t fileID = writer.AddExternalReference("scripts.assets");
    int16_t script = writer.AddScriptReference(fileID, 77);
    writer.AddObject(10, kClassSampleObject, kClassSampleObject, data, 4);
    writer.AddObject(20, -9, kClassMonoBehaviour, data, 4, script);
    // 1011 is no registered class: it cannot be produced.
    writer.AddObject(30, kClassSampleObject, 1011, data, 4);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    OpenedFile file(bytes);
    ASSERT_EQ(file.result, kSerializedFileOk);

    ClassID classID = 0;
    SerializedScriptReference reference;
    int32_t label = 0;
    ASSERT_TRUE(file->GetProduceData(20, classID, reference, label));
    EXPECT_EQ(classID, kClassMonoBehaviour);
    EXPECT_EQ(reference.localSerializedFileIndex, 1);
    EXPECT_EQ(reference.localIdentifierInFile, 77);
    EXPECT_EQ(label, kMemBaseObject);
    ASSERT_TRUE(file->GetProduceData(10, classID, reference, label));
    // reference still holds 1 and 77 from the call before, so -1 and 0 show that GetProduceData
    // overwrites it for an object without a script.
    EXPECT_EQ(reference.localSerializedFileIndex, -1);
    EXPECT_EQ(reference.localIdentifierInFile, 0);
    EXPECT_FALSE(file->GetProduceData(15, classID, reference, label));

    // The -1 already in the list must survive: GetAllPathIDs appends and does not clear.
    std::vector<int64_t> pathIDs = {-1};
    file->GetAllPathIDs(pathIDs);
    // Object 30 is left out because its class cannot be produced, yet GetHighestPathID on the next
    // line still counts it.
    EXPECT_EQ(pathIDs, std::vector<int64_t>({-1, 10, 20}));
    EXPECT_EQ(file->GetHighestPathID(), 30);
    EXPECT_EQ(file->GetTypeTree(10), nullptr);
    EXPECT_TRUE(SerializedFile::IsScriptTypeID(-9));
    EXPECT_FALSE(SerializedFile::IsScriptTypeID(0));

    SampleObject* object = NewSample(5);
    ReadOutcome outcome = ReadInto(*file.file, 15, *object);
    // ReadInto starts safe as true, so ReadObject must set it to false even for a missing object.
    // The count stays at 5 and does not become -1: the object is not even reset.
    EXPECT_FALSE(outcome.safe);
    EXPECT_EQ(object->m_Count, 5);
    EXPECT_FALSE(object->IsPersistent());
    DeleteObject(object);

    uint32_t guid[4] = {9, 8, 7, 6};
    file->AddExternalReference("added.assets", guid, 2);
    EXPECT_EQ(file->GetExternalReferences().back().pathName, "added.assets");
}

TEST(SerializedFileReader, OldFilesTakeScriptReferencesFromObjectData)
{
    StoredBehaviour behaviour;
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(behaviour, "MonoBehaviour", tree, 0);
    EXPECT_EQ(FindScriptReferenceOffset(tree), 16);
    // Puts the two words of m_Script into the bytes by hand, file ID at 16 and path ID at 20. Both
    // are in the byte order of the machine, so the caller reverses them for a big-endian file.
    auto bytesWithScript = [&](int32_t fileID, int32_t pathID) {
        std::vector<uint8_t> bytes = StructBytes(behaviour);
        std::memcpy(bytes.data() + 16, &fileID, 4);
        std::memcpy(bytes.data() + 20, &pathID, 4);
        return bytes;
    };

    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        SerializedFileWriter writer(10, bigEndian, true);
        writer.AddType(kClassMonoBehaviour, &tree);
        writer.AddExternalReference("scripts.assets");
        // Objects 1 and 3 name the same script. The reader builds its script table with one entry
        // for each different reference, so the three objects give two entries and the indices 0,
        // 1, 0.
        for (auto [pathID, script] : {std::pair<int64_t, int32_t>{1, 500}, {2, 600}, {3, 500}})
        {
            std::vector<uint8_t> bytes = bytesWithScript(1, script);
            if (bigEndian)
            {
                // The reference's two words as a big-endian file stores them.
                std::reverse(bytes.begin() + 16, bytes.begin() + 20);
                std::reverse(bytes.begin() + 20, bytes.begin() + 24);
            }
            writer.AddObject(pathID, kClassMonoBehaviour, kClassMonoBehaviour, bytes.data(), bytes.size());
        }
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        OpenedFile file(bytes);
        ASSERT_EQ(file.result, kSerializedFileOk);
        ASSERT_EQ(file->GetScriptTypes().size(), 2u);
        EXPECT_EQ(file->GetScriptTypes()[1].localIdentifierInFile, 600);
        EXPECT_EQ(file->GetObjects()[0].scriptTypeIndex, 0);
        EXPECT_EQ(file->GetObjects()[1].scriptTypeIndex, 1);
        EXPECT_EQ(file->GetObjects()[2].scriptTypeIndex, 0);
    }

    // No tree, no "m_Script" before a variable field, or a reference past
    // the object: "Script extraction failure".
    NoScript noScript;
    TypeTree variable(kMemTypeTree);
    GenerateTypeTree(noScript, "MonoBehaviour", variable, 0);
    EXPECT_EQ(FindScriptReferenceOffset(variable), -1);
    std::vector<uint8_t> good = bytesWithScript(1, 500);
    struct Case
    {
        const char* name;
        bool typeTrees;
        const TypeTree* tree;
        size_t size;
    };
    // The whole object is 32 bytes. Cut to 20, it still holds the file ID at bytes 16 to 19 but
    // nothing of the path ID at 20 to 23, so the reference is not complete.
    const Case cases[] = {
        {"no type trees", false, nullptr, good.size()},
        {"variable field first", true, &variable, good.size()},
        {"reference past the object", true, &tree, 20},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer(9, false, c.typeTrees);
        writer.AddType(kClassMonoBehaviour, c.tree);
        writer.AddExternalReference("scripts.assets");
        writer.AddObject(1, kClassMonoBehaviour, kClassMonoBehaviour, good.data(), c.size);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.Write(bytes));
        // Capture starts before the file is opened, because scripts are extracted during opening;
        // a failure there makes the whole file invalid and not just the one object.
        LogCapture log;
        EXPECT_EQ(OpenResult(bytes), kSerializedFileInvalid) << c.name;
        EXPECT_NE(log.Text().find("Script extraction failure"), std::string::npos) << c.name;
    }
}

// A file that stores no script per object: the substitution must see the
// script taken from the object's data.
TEST(SerializedFileReader, OldFilesSubstituteAfterTakingScriptsFromObjectData)
{
    StoredBehaviour behaviour;
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(behaviour, "MonoBehaviour", tree, 0);
    SerializedFileWriter writer(10, false, true);
    writer.AddType(kClassMonoBehaviour, &tree);
    writer.AddExternalReference("library/tavix default resources");
    for (auto [pathID, script] : {std::pair<int64_t, int32_t>{1, 12000}, {2, 12001}})
    {
        std::vector<uint8_t> bytes = StructBytes(behaviour);
        const int32_t fileID = 1;
        std::memcpy(bytes.data() + 16, &fileID, 4);
        std::memcpy(bytes.data() + 20, &script, 4);
        writer.AddObject(pathID, kClassMonoBehaviour, kClassMonoBehaviour, bytes.data(), bytes.size());
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    OpenedFile file(bytes);
    ASSERT_EQ(file.result, kSerializedFileOk);
    EXPECT_EQ(file->GetClassID(1), 218);
    // A substituted object loses its script index. The table still keeps the entry taken from it,
    // which is why the second object's index is 1 and not 0.
    EXPECT_EQ(file->GetObjects()[0].scriptTypeIndex, -1);
    EXPECT_EQ(file->GetClassID(2), kClassMonoBehaviour);
    EXPECT_EQ(file->GetObjects()[1].scriptTypeIndex, 1);
}

TEST(SerializedFileReader, ClassIDSubstitutions)
{
    SerializedFileWriter writer(15, false, false);
    uint8_t data[4] = {};
    writer.AddType(1, nullptr);
    int32_t byName = writer.AddExternalReference("library/tavix default resources");
    // This GUID marks the default resources whatever the path name, so byGUID counts as them
    // although its file is called renamed.assets.
    uint32_t builtinGUID[4] = {0, 0, 14, 0};
    int32_t byGUID = writer.AddExternalReference("renamed.assets", builtinGUID, 0);
    // Differs from byName in letter case alone and is not taken for the default resources: the
    // name match is case-sensitive.
    int32_t other = writer.AddExternalReference("Library/Tavix Default Resources");
    // The same script ID in three files, then another script ID, then 12000 with file ID 0.
    // Substitution needs both the right file and the right ID, so the first two qualify and the
    // last three do not.
    int16_t scripts[] = {writer.AddScriptReference(byName, 12000), writer.AddScriptReference(byGUID, 12000),
                         writer.AddScriptReference(other, 12000), writer.AddScriptReference(byName, 12001),
                         writer.AddScriptReference(0, 12000)};
    for (int i = 0; i < 5; ++i)
        writer.AddObject(i + 1, 1, kClassMonoBehaviour, data, 4, scripts[i]);
    const int16_t renamed[][2] = {{241, 240}, {243, 273}, {245, 272}, {1012, 1011}, {242, 242}};
    for (int i = 0; i < 5; ++i)
        writer.AddObject(10 + i, 1, renamed[i][0], data, 4);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes));
    OpenedFile file(bytes);
    ASSERT_EQ(file.result, kSerializedFileOk);
    const int16_t expected[] = {218, 218, 114, 114, 114};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(file->GetClassID(i + 1), expected[i]) << i;
        // The objects were added with path IDs rising from 1, so entry i of the sorted table has
        // path ID i + 1. Those that became 218 have no script any more; the others keep the index
        // they were stored with.
        EXPECT_EQ(file->GetObjects()[size_t(i)].scriptTypeIndex, expected[i] == 218 ? -1 : scripts[i]) << i;
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(file->GetClassID(10 + i), renamed[i][1]);
}
