// A stored Material object: any bytes read as one through the binary, the
// byte-swapped or the versioned read (the input's size picks), awakened
// against the built-in Internal-Colored shader (made fresh for each input
// from the data builder's sources, with its compiled programs, on the
// recording device), then given that shader explicitly, applied, acquired,
// copied and written. The written bytes read back and written again must be
// the same bytes. Each input starts from fresh property names, keywords and
// tags.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Corrupt materials print on nearly every run; printing would dominate.
int DropConsoleLine(int32_t, const char*, va_list) { return 0; }

// Made once in SetUp and shared by all inputs, as is the tree below.
RecordingGfxDevice* s_Device;
// The layout that kind 2 reads are made under. SetUp fills it, so Read with kind 2 needs SetUp to
// have run.
TypeTree* s_MaterialTree;

// Runs once per process, from the static in the entry point. What has to be fresh for an input
// (property names, shader language state, the shader) is made there instead.
void SetUp()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    SetConsoleHook(&DropConsoleLine);
    InstallShaderServices();
    s_Device = new RecordingGfxDevice(kGfxRendererNull);
    s_Device->SetLogging(false);
    SetGfxDevice(s_Device);

    // A throwaway material, needed only to generate the tree from. The tree outlives it.
    Material* material =
        static_cast<Material*>(Object::Produce(kClassMaterial, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    s_MaterialTree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*material, *s_MaterialTree, 0);
    Object::DestroySingleObject(material);
}

// Gives the caller a shader it owns and must destroy. A shader that can't be made or has no parsed
// form aborts, since the run would otherwise go on without the passes it is meant to apply.
Shader* MakeBuiltinShader()
{
    Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                              "Internal-Colored.shader");
    if (shader == nullptr || shader->GetParsedShader() == nullptr)
        abort();
    return shader;
}

// kind 0: binary read, 1: byte-swapped read, 2: versioned read under the
// class's own tree.
void Read(Material& material, const uint8_t* data, size_t size, int kind)
{
    // The reader takes a list of blocks. The input is passed as a list of one, with the block size
    // equal to the whole size, so nothing is copied and data must outlive the read.
    uint8_t* block = const_cast<uint8_t*>(data);
    MemoryCacherReadBlocks source(&block, size, size);
    if (kind == 2)
    {
        VersionedRead transfer;
        transfer.InitRead(s_MaterialTree->Root(), 0, size, 0, kMemSerialization).InitRead(source, 0, size);
        TransferObjectVersioned(material, transfer);
        return;
    }
    if (kind == 1)
    {
        BinaryReadSwapped transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(source, 0, size);
        material.VirtualRedirectTransfer(transfer);
        return;
    }
    BinaryRead transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, size);
    material.VirtualRedirectTransfer(transfer);
}

// Serializes the material in the plain binary form, the one Read takes as kind 0, and joins the
// writer's blocks into one vector.
std::vector<uint8_t> Write(Material& material)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    material.VirtualRedirectTransfer(transfer);
    if (!transfer.CompleteWriting())
        abort();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The last block is usually only partly filled. With kCacheSize + 10 bytes, the second round
    // copies 10 bytes from block 1.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
               std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

Material* Produce()
{
    return static_cast<Material*>(Object::Produce(kClassMaterial, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    static const uint8_t kEmpty = 0;
    // An empty input becomes a single zero byte, so the block and its size are never null or zero.
    // Its size of 1 then selects the byte-swapped read.
    if (data == nullptr || size == 0)
    {
        data = &kEmpty;
        size = 1;
    }
    // From here to the cleanup at the end there must be no early return, or this state would carry
    // over into the next input.
    InitializeShaderPropertyNames();
    InitializeShaderLanguage();
    Shader* shader = MakeBuiltinShader();
    Shader::SetErrorShader(shader);

    Material* material = Produce();
    // For example, 6 bytes give the plain read, 7 the swapped one and 8 the versioned one.
    Read(*material, data, size, int(size % 3));
    material->AwakeFromLoad(kDidLoadFromDisk);
    // Whatever shader reference the bytes held, the passes below run on a known shader.
    material->SetShader(shader);
    ShaderPassContext& context = GetDefaultPassContext();
    for (int32_t pass = 0; pass < 2; ++pass)
        material->ApplyPass(pass, context, 0);
    // The float is set while a second holder still has the shared data. The release pairs with
    // this acquire.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    material->SetFloat(InternShaderPropertyName("_ZWrite"), 0.0f);
    held->Release();
    Material* copy = Material::CreateCopy(*material, 0);
    Object::DestroySingleObject(copy);

    // Written, read back and written again: the same bytes.
    const std::vector<uint8_t> written = Write(*material);
    // Only read, not awakened or given a shader, so what it writes comes from the stored bytes
    // alone. The comparison is between two writes, not with the input, which may be damaged and
    // need not survive a read unchanged.
    Material* again = Produce();
    Read(*again, written.data(), written.size(), 0);
    const std::vector<uint8_t> rewritten = Write(*again);
    if (rewritten != written)
    {
        // Prints the first write and then the second as one hex line each, so the differing byte
        // can be found.
        for (const std::vector<uint8_t>* bytes : {&written, &rewritten})
        {
            for (uint8_t byte : *bytes)
                fprintf(stderr, "%02x", byte);
            fprintf(stderr, "\n");
        }
        abort();
    }
    Object::DestroySingleObject(again);
    Object::DestroySingleObject(material);

    // Teardown runs against the setup order: the materials are already gone, the error shader is
    // unset before the shader behind it is destroyed, and the language and name tables go last
    // because the shader was built on top of them.
    Material::CleanupClass();
    Shader::SetErrorShader(nullptr);
    Shader::DeleteDefaultShader();
    Object::DestroySingleObject(shader);
    CleanupShaderLanguage();
    CleanupShaderPropertyNames();
    return 0;
}
