/*
 * Builds the sample objects and files that the serialized-file tests share.
 * RegisterSerializedFileTestClasses must have run before NewSample, because Object::Produce needs
 * SampleObject's class ID to be registered. WriteSampleFile turns three such objects into a file's
 * bytes, and destroys them before it calls Write, as AddObject has taken what it needs by then.
 */
#include "tests/SerializedFile/SerializedFileTestSupport.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

IMPLEMENT_OBJECT_CLASS(SampleObject, false)

void RegisterSerializedFileTestClasses()
{
    AddClassRegistrationCallbacks(ClassID(kClassSampleObject), &SampleObject::RegisterClass, nullptr, nullptr, nullptr);
}

SampleObject* NewSample(int32_t count, float value, const char* name, std::vector<int32_t> values)
{
    SampleObject* object = static_cast<SampleObject*>(
        Object::Produce(ClassID(kClassSampleObject), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    object->m_Count = count;
    object->m_Value = value;
    object->m_Name = name;
    object->m_Values = std::move(values);
    return object;
}

void DeleteObject(Object* object)
{
    Object::DestroySingleObject(object);
}

int32_t OpenResult(const std::vector<uint8_t>& bytes, uint32_t options)
{
    OpenedFile file(bytes, options);
    return file.result;
}

std::vector<uint8_t> WriteSampleFile(uint32_t version, bool bigEndian, bool typeTrees)
{
    SerializedFileWriter writer(version, bigEndian, typeTrees);
    SampleObject* a = NewSample(1, 1.5f, "abcd", {1, 2, 3});
    SampleObject* b = NewSample(-7, 0.25f, "", {});
    // Four different bytes in the count make a wrong byte order visible.
    SampleObject* c = NewSample(0x01020304, -8.0f, "efghijkl", {-1});
    // Added out of path ID order, so tests can see the writer sort them.
    writer.AddObject(5, *c);
    writer.AddObject(1, *a);
    writer.AddObject(2, *b);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(c);
    uint32_t guid[4] = {1, 2, 3, 4};
    int32_t fileID = writer.AddExternalReference("sharedassets0.assets", guid, 3);
    writer.AddScriptReference(fileID, 11500);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}
