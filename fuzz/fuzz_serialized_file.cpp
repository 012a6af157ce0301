// Opening a serialized file and reading every object of it. Input: the
// file's bytes. An odd-sized input is opened as a built-in resource file.
// Every object is read into the fuzz class, whatever class the file names,
// so the stream reads, the byte-swapped reads and the versioned read all
// meet foreign data; an opened file is also handed to the writer.

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/Writer/MemorySerializedFile.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "fuzz/SerializedFileFuzzSupport.h"

namespace
{
// Corrupt input logs on nearly every run; printing it would dominate.
int DropConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeSerializedFileFuzzing();
    SetConsoleHook(&DropConsoleLine);
    static const uint8_t kEmpty = 0;
    if (data == nullptr)
        data = &kEmpty;
    uint32_t options = (size & 1) ? uint32_t(kSerializedFileBuiltinResources) : 0u;
    int32_t result;
    SerializedFile* file = OpenSerializedFileFromMemory(data, size, options, "fuzz.assets", result, 256);
    if (file == nullptr)
        return 0;

    std::vector<int64_t> pathIDs;
    file->GetAllPathIDs(pathIDs);
    for (const SerializedFile::ObjectInfo& info : file->GetObjects())
    {
        ClassID classID;
        SerializedScriptReference script;
        int32_t label;
        file->GetProduceData(info.pathID, classID, script, label);
        file->GetTypeTree(info.pathID);
        FuzzObject* object = NewFuzzObject();
        bool safe;
        const TypeTree* tree;
        file->ReadObject(info.pathID, true, true, &tree, &safe, *object);
        Object::DestroySingleObject(object);
    }
    file->GetHighestPathID();

    SerializedFileWriter writer;
    if (writer.CopyFrom(*file))
    {
        std::vector<uint8_t> bytes;
        writer.Write(bytes);
    }
    file->Release();
    return 0;
}
