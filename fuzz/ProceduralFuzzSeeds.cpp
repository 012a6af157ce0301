// Writes the seeds of fuzz_procedural_read into <corpus>/fuzz_procedural_read/:
// a material with a clamped, an enumeration and a time input over one
// output texture; a texture with baked pixels; a material in the old
// single-size layout. Each file is the selector byte, then the object as
// the engine's own transfer writes it. Into <corpus>/fuzz_procedural_cache/:
// one cache file the engine wrote, behind its selector byte.
//   procedural_fuzz_seeds fuzz/corpus

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/ProceduralCacheFile.h"
#include "Runtime/Materials/ProceduralMaterial.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
// Writes three fields in the order of the old material stream, with one maximumSize where the
// present material takes a width and a height. main calls Transfer directly, so nothing precedes
// these fields. Reordering the calls would change the format.
struct OldProceduralSeedLayout
{
    int32_t maximumSize = 64;
    uint32_t flags = 0x1;
    std::vector<SubstanceInput> inputs;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maximumSize, "m_MaximumSize");
        transfer.Transfer(flags, "m_Flags");
        transfer.Transfer(inputs, "m_Inputs");
    }
};

// Runs the given callback on a fresh writer and stores selector plus stream. It returns false
// before a file is created if the transfer cannot be completed. The folder must already exist, as
// it is not made here.
template<class Write>
bool WriteSeed(const std::string& path, uint8_t selector, Write write)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    write(transfer);
    if (!transfer.CompleteWriting())
        return false;
    std::vector<uint8_t> bytes(1, selector);
    bytes.resize(1 + writer.GetDataLength());
    // i counts stream bytes, while the vector has the selector in front; hence the + 1 on the
    // target and the - 1 on the remaining size. The block index uses i unshifted. An empty stream
    // leaves just the selector.
    for (size_t i = 0; i + 1 < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        memcpy(bytes.data() + 1 + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
               std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - 1 - i));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Sets the members shared by the seeds' inputs; the rest keep their defaults. main fills lists
// such as enumValues on inputs.back() right after the push, so those lines must stay together.
SubstanceInput SeedInput(const char* name, int32_t type, int32_t internalType, float minimum, float maximum,
                         uint32_t flags)
{
    SubstanceInput input;
    input.name = name;
    input.type = type;
    input.internalType = internalType;
    input.minimum = minimum;
    input.maximum = maximum;
    input.flags = flags;
    return input;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: procedural_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    // The procedural classes are registered here by name, before their objects are produced.
    // CalculateDerivedFromMatrix comes after them so that it runs with these three in place.
    ProceduralMaterial::RegisterClass();
    ProceduralTexture::RegisterClass();
    SubstanceArchive::RegisterClass();
    Object::CalculateDerivedFromMatrix();

    const std::string folder = std::string(argv[1]) + "/fuzz_procedural_read/";
    std::vector<SubstanceInput> inputs;
    inputs.push_back(SeedInput("level", 0, 4, 0, 4, kSubstanceInputClamp));
    inputs.push_back(SeedInput("choice", kSubstanceInputTypeEnum, 4, 0, 0, 0));
    // The values 2 and 5 have a gap and do not start at 0, so an enumeration value cannot be
    // mistaken for its position in the list.
    inputs.back().enumValues = {SubstanceEnumItem{2, "two"}, SubstanceEnumItem{5, "five"}};
    inputs.push_back(SeedInput("$time", 0, 0, 0, 100, 0));
    inputs.push_back(SeedInput("$outputsize", 0, 8, 0, 12, kSubstanceInputClamp));
    inputs.back().alteredTexturesUID = {1, 2};

    ProceduralTexture* texture = static_cast<ProceduralTexture*>(
        Object::Produce(ProceduralTexture::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    texture->SetName("Diffuse");
    texture->GetOutput().format = 1;
    texture->GetOutput().type = 1;
    texture->GetOutput().alphaSource = 2;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. The 3 lands in
    // the upper half and the lower 32 bits are zero.
    texture->GetOutput().substanceTextureUID = uint64_t(3) << 32;
    texture->GetBakedParameters() = TextureParameters{4, 4, 3, kTexFormatRGBA32};
    // Size, format and mip count must match the parameters above, or the pixels would not fit
    // their description. Levels of 4 x 4, 2 x 2 and 1 x 1 hold 21 pixels, 84 bytes at four bytes
    // each.
    texture->GetBakedData().assign(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 3), 0x40);

    ProceduralMaterial* material = static_cast<ProceduralMaterial*>(Object::Produce(
        ProceduralMaterial::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    material->SetName("Seed");
    material->SetSize(128, 64);
    material->SetFlags(kSubstanceAnimated | kSubstanceReadable | kSubstanceConstantOutputSize);
    material->SetLoadingBehavior(kSubstanceLoadCache);
    material->GetTextures().push_back(texture);
    material->GetInputs() = inputs;

    OldProceduralSeedLayout old;
    // The same inputs go into both material seeds, so the two differ in layout and not in what the
    // inputs say.
    old.inputs = inputs;

    bool ok = WriteSeed(folder + "material", 0x00, [&](BinaryWrite& t) { material->VirtualRedirectTransfer(t); });
    // &= does not short-circuit, so each seed is attempted even after one has failed.
    ok &= WriteSeed(folder + "texture-baked", 0x01, [&](BinaryWrite& t) { texture->VirtualRedirectTransfer(t); });
    ok &= WriteSeed(folder + "material-old-layout", 0x02, [&](BinaryWrite& t) { old.Transfer(t); });
    // fuzz_procedural_cache: a 16 x 16 RGBA32 output with its chain, as cached
    // (selector 0: RGBA32).
    const std::string cacheFolder = std::string(argv[1]) + "/fuzz_procedural_cache";
    SubstanceTextureOutput output;
    output.textureFormat = kTexFormatRGBA32;
    output.substanceTextureUID = uint64_t(1) << 32;
    std::vector<uint8_t> pixels(ProceduralCacheRawSize(16, 16, 0, kTexFormatRGBA32));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i % 13);
    SubstanceGeneratedTexture record;
    // The record points at the vector's storage without owning it, so pixels must stay alive and
    // unresized until the cache file is written.
    record.pixels = pixels.data();
    record.width = 16;
    record.height = 16;
    std::string cachePath;
    // The engine picks the file's name and returns it in cachePath, which the block below reads
    // back.
    ok &= WriteProceduralCacheFile(cachePath, cacheFolder, output, record, nullptr);
    if (ok)
    {
        FILE* in = std::fopen(cachePath.c_str(), "rb");
        // Starts with the zero selector byte; the cache file's content follows unchanged.
        std::vector<uint8_t> bytes(1, 0);
        // c is an int so that a 0xFF byte stays distinct from EOF.
        for (int c; in != nullptr && (c = std::fgetc(in)) != EOF;)
            bytes.push_back(uint8_t(c));
        if (in != nullptr)
            std::fclose(in);
        // The bytes are in memory by now, so the engine's own file goes and the copy with the
        // selector takes its place in the corpus.
        std::remove(cachePath.c_str());
        FILE* out = std::fopen((cacheFolder + "/rgba32-chain").c_str(), "wb");
        ok &= out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (out != nullptr)
            ok &= std::fclose(out) == 0;
    }
    // The material lists the texture, so it is destroyed first and never outlives what it refers
    // to.
    Object::DestroySingleObject(material);
    Object::DestroySingleObject(texture);
    if (!ok)
        std::fprintf(stderr, "procedural_fuzz_seeds: could not write the seeds into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
