// Stored procedural materials and their output textures: any bytes read as
// a ProceduralMaterial (under its own type tree, or under the tree of the
// old single-size layout) or a ProceduralTexture through one of the three
// reads, then awakened on a recording device that touches every byte it is
// handed and with a processing system that only counts its calls. The first
// input byte picks the class (bits 0-1) and the read (bits 2-3); the rest is
// the object. Then the material's inputs are set, its time animated and its
// state copied and merged back; the texture uploads a generated output and
// is read back. Written, read back and written again, either gives the same
// bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "TextureFuzzSupport.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Materials/SubstanceSystem.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

namespace
{
class CountingSubstanceSystem : public SubstanceSystem
{
public:
    void QueueSubstance(ProceduralMaterial&, bool) override { ++calls; }
    void AddToLinkList(ProceduralMaterial&) override { ++calls; }
    void AddAnimatedMaterial(ProceduralMaterial&) override { ++calls; }
    void RemoveAnimatedMaterial(InstanceID) override { ++calls; }
    void UnregisterMaterial(void*, InstanceID) override { ++calls; }
    void UnregisterLinkedData(SubstanceLinkedData&) override { ++calls; }
    void ReleaseEngineHandle(void*) override { ++calls; }
    void WaitForAll() override { ++calls; }
    int32_t GetLoadOperationCount() const override { return 0; }
    int32_t calls = 0;
};

// The fields data of the single-size layout stores.
struct OldProceduralLayout
{
    int32_t maximumSize = 0;
    uint32_t flags = 0;
    std::vector<SubstanceInput> inputs;
    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(flags, "m_Flags");
        transfer.Transfer(inputs, "m_Inputs");
    }
};

CountingSubstanceSystem* s_System;
TypeTree* s_Trees[3];

void TearDown()
{
    SetSubstanceSystem(nullptr);
    delete s_System;
    for (TypeTree*& tree : s_Trees)
    {
        delete tree;
        tree = nullptr;
    }
    UninstallProceduralTextureSeams();
    StopTextureFuzzEngine();
}

void SetUp()
{
    StartTextureFuzzEngine();
    // Not in the player's class list: registered here, as a tool would.
    ProceduralMaterial::RegisterClass();
    ProceduralTexture::RegisterClass();
    SubstanceArchive::RegisterClass();
    Object::CalculateDerivedFromMatrix();
    InstallProceduralTextureSeams();
    s_System = new CountingSubstanceSystem();
    SetSubstanceSystem(s_System);
    const ClassID classes[2] = {ProceduralMaterial::GetClassIDStatic(), ProceduralTexture::GetClassIDStatic()};
    for (int i = 0; i < 2; ++i)
    {
        Object* object = Object::Produce(classes[i], kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        s_Trees[i] = new TypeTree(kMemTypeTree);
        GenerateTypeTree(*object, *s_Trees[i], 0);
        Object::DestroySingleObject(object);
    }
    OldProceduralLayout old;
    s_Trees[2] = new TypeTree(kMemTypeTree);
    GenerateTypeTree(old, "ProceduralMaterial", *s_Trees[2], 0);
    std::atexit(&TearDown);
}

std::vector<uint8_t> Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    object.VirtualRedirectTransfer(transfer);
    if (!transfer.CompleteWriting())
        abort();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
               std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}

// Written, read back and written again: the same bytes.
void CheckRoundTrip(Object& object, const TypeTree& tree)
{
    // The first write stores the material's input-changed mark, then clears it.
    Write(object);
    const std::vector<uint8_t> written = Write(object);
    Object* again = Object::Produce(object.GetClassID(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ReadObjectAs(*again, tree, written.data(), written.size(), 0);
    const std::vector<uint8_t> rewritten = Write(*again);
    Object::DestroySingleObject(again);
    if (rewritten != written)
    {
        fprintf(stderr, "the rewritten object differs (%zu and %zu bytes)\n", written.size(), rewritten.size());
        abort();
    }
}

void ExerciseMaterial(ProceduralMaterial& material, const uint8_t* data, size_t size)
{
    material.AwakeFromLoad(kDidLoadFromDisk);
    for (size_t i = 0; i < material.GetInputs().size(); ++i)
    {
        SubstanceValue value;
        for (int c = 0; c < 4; ++c)
        {
            const size_t at = (i * 4 + size_t(c)) % size;
            value.scalar[c] = float(int8_t(data[at])) * 0.37f;
        }
        material.SetInputValue(material.GetInputs()[i], value);
    }
    const float values[4] = {1, 2, 3, 4};
    material.SetInputByName("$outputsize", values);
    material.AnimateTimeInput(float(size) * 0.01f);
    material.AnimateTimeInput(0.0f);
    ProceduralMaterialState copy;
    material.PrepareState(copy);
    material.ApplyGeneratedState(copy);
    material.SetupOutputs();
    material.ResolveAlphaSources();
}

void ExerciseTexture(ProceduralTexture& texture, const uint8_t* data, size_t size)
{
    texture.AwakeFromLoad(kDidLoadFromDisk);
    texture.UploadToGfxDevice();
    const uint16_t side = uint16_t(1 + data[size - 1] % 16);
    const uint32_t bytes = CalculateMipMapChainSize(side, side, texture.GetOutput().textureFormat);
    std::vector<uint8_t> pixels(bytes, 0x5a);
    SubstanceGeneratedTexture record;
    record.pixels = pixels.data();
    record.width = side;
    record.height = side;
    record.mipCount = uint8_t(data[0] % 3);
    texture.UploadGeneratedData(record);
    std::vector<uint8_t> read(4 * 4 * 4);
    ImageReference destination(4, 4, 16, kTexFormatRGBA32, read.data());
    texture.ExtractImage(destination, 0, 0);
    texture.UnloadFromGfxDevice(false);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t which = (data[0] & 3) % 3;
    const int32_t kind = which == 2 ? 2 : ((data[0] >> 2) & 3) % 3;
    const ClassID classID = which == 1 ? ProceduralTexture::GetClassIDStatic() : ProceduralMaterial::GetClassIDStatic();
    Object* object = Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ReadObjectAs(*object, *s_Trees[which], data + 1, size - 1, kind);
    if (which == 1)
        ExerciseTexture(static_cast<ProceduralTexture&>(*object), data, size);
    else
        ExerciseMaterial(static_cast<ProceduralMaterial&>(*object), data, size);
    CheckRoundTrip(*object, *s_Trees[which == 1 ? 1 : 0]);
    Object::DestroySingleObject(object);
    return 0;
}
