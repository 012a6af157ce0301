// Writes the seed corpus of fuzz_serialized_file with the engine's writer:
// files of several format versions in both byte orders, with and without
// type trees, with external references, script types and a few objects.
//   serialized_file_fuzz_seeds <corpus folder>  ->  <folder>/fuzz_serialized_file/*

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "fuzz/SerializedFileFuzzSupport.h"

namespace
{
bool WriteSeed(const std::string& folder, uint32_t version, bool bigEndian, bool typeTrees)
{
    SerializedFileWriter writer(version, bigEndian, typeTrees);
    for (int i = 0; i < 3; ++i)
    {
        FuzzObject* object = NewFuzzObject();
        object->m_Flag = i == 1;
        object->m_Count = i * 7 - 3;
        object->m_Long = -1000000007LL * i;
        object->m_Name = std::string(size_t(i * 3), 'n');
        object->m_Values.assign(size_t(i + 1), 0.5f * i);
        object->m_Table[std::string("k") + char('a' + i)] = i;
        writer.AddObject(int64_t(i * 2 + 1), *object);
        Object::DestroySingleObject(object);
    }
    uint32_t guid[4] = {0, 0, 14, 0};
    int32_t fileID = writer.AddExternalReference("library/tavix default resources", guid, 0);
    writer.AddExternalReference("sharedassets1.assets");
    if (version >= 11)
    {
        int16_t script = writer.AddScriptReference(fileID, 12000);
        uint8_t data[12] = {1, 0, 0, 0, 0xE0, 0x2E, 0, 0, 0, 0, 0, 0};
        if (version >= 13)
        {
            uint32_t scriptHash[4] = {1, 2, 3, 4};
            // The script's stored layout: a 4-byte file ID and an 8-byte path ID.
            TypeTree tree(kMemTypeTree);
            PPtr<Object> reference;
            GenerateTypeTree(reference, "MonoBehaviour", tree, 0);
            writer.AddType(-1, typeTrees ? &tree : nullptr, nullptr, scriptHash);
            writer.AddObject(20, -1, 114, data, sizeof(data), script);
        }
    }
    std::vector<uint8_t> bytes;
    if (!writer.Write(bytes))
        return false;
    std::string name = folder + "/v" + std::to_string(version) + (bigEndian ? "_be" : "_le") + (typeTrees ? "_trees" : "");
    // Seeds are even-sized (odd sizes open as built-in resource files).
    if (bytes.size() & 1)
        bytes.push_back(0);
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: serialized_file_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    InitializeSerializedFileFuzzing();
    std::string folder = std::string(argv[1]) + "/fuzz_serialized_file";
    mkdir(folder.c_str(), 0755);
    int written = 0;
    for (uint32_t version : {5u, 8u, 9u, 10u, 11u, 13u, 14u, 15u})
        for (bool bigEndian : {false, true})
            for (bool typeTrees : {false, true})
                if (WriteSeed(folder, version, bigEndian, typeTrees))
                    ++written;
    std::printf("serialized_file_fuzz_seeds: %d seeds\n", written);
    return written > 0 ? 0 : 1;
}
