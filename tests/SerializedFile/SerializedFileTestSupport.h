#pragma once
// Shared by the serialized-file tests: a test class, files built with the
// writer, opening from memory, and log capture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Writer/MemorySerializedFile.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "tests/Support/LogCapture.h"

enum : int32_t { kClassSampleObject = 7 };

// Fields whose sizes are multiples of 4, so even the oldest stored trees
// (without align flags) describe the bytes exactly.
class SampleObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(SampleObject, EditorExtension, ClassID(kClassSampleObject))
public:
    SampleObject(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Count);
        TRANSFER(m_Value);
        TRANSFER(m_Name);
        TRANSFER(m_Values);
    }
    void Reset() override
    {
        m_Count = -1;
        m_Value = -1;
        m_Name = "reset";
        m_Values.clear();
    }

    int32_t m_Count = 0;
    float m_Value = 0;
    std::string m_Name;
    std::vector<int32_t> m_Values;
};

// Makes (and frees) live test objects.
SampleObject* NewSample(int32_t count = 0, float value = 0, const char* name = "", std::vector<int32_t> values = {});
void DeleteObject(Object* object);

// A serialized file opened from bytes; released at scope end.
struct OpenedFile
{
    OpenedFile(const std::vector<uint8_t>& bytes, uint32_t options = 0, const char* path = "test.assets")
    {
        file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), options, path, result);
    }
    ~OpenedFile()
    {
        if (file != nullptr)
            file->Release();
    }
    SerializedFile* operator->() const { return file; }
    SerializedFile* file = nullptr;
    int32_t result = -2;
};

int32_t OpenResult(const std::vector<uint8_t>& bytes, uint32_t options = 0);

// A file of three sample objects (path IDs 1, 2, 5) in the given form.
std::vector<uint8_t> WriteSampleFile(uint32_t version, bool bigEndian, bool typeTrees);
