// A cached procedural output: any bytes as the output's cache file, read by
// ReadProceduralCacheFile for an output whose texture format the first byte
// picks (RGBA32 or one of the compressed formats), then, when the read
// accepts it, uploaded into a ProceduralTexture on a recording device that
// touches every byte it is handed: a file is refused or integrated, never
// read past. The pixel buffer is freed once.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "TextureFuzzSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/ProceduralCacheFile.h"
#include "Runtime/Textures/ProceduralTexture.h"

namespace
{
std::string* s_Folder;

void TearDown()
{
    std::remove((*s_Folder + "/7.cache").c_str());
    ::rmdir(s_Folder->c_str());
    delete s_Folder;
    StopTextureFuzzEngine();
}

void SetUp()
{
    StartTextureFuzzEngine();
    ProceduralTexture::RegisterClass();
    Object::CalculateDerivedFromMatrix();
    char folder[] = "/tmp/procedural_cache_fuzz_XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        abort();
    s_Folder = new std::string(folder);
    std::atexit(&TearDown);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 1)
        return 0;
    static const int32_t kFormats[4] = {kTexFormatRGBA32, 33, 32, kTexFormatARGB32};
    SubstanceTextureOutput output;
    output.textureID = 5;
    output.substanceTextureUID = uint64_t(7) << 32;
    output.textureFormat = kFormats[data[0] & 3];
    const std::string path = *s_Folder + "/7.cache";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    SubstanceResults results;
    std::string readPath;
    const bool read = ReadProceduralCacheFile(readPath, results, *s_Folder, output, false);
    if (read != (results.size() == 1))
        abort();
    if (read)
    {
        ProceduralTexture* texture = static_cast<ProceduralTexture*>(Object::Produce(
            ProceduralTexture::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->GetOutput().format = output.textureFormat == kTexFormatRGBA32 ? 1 : 0;
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        texture->GetOutput().textureFormat = output.textureFormat;
        texture->UploadGeneratedData(results.begin()->second);
        Object::DestroySingleObject(texture);
    }
    for (auto& entry : results)
        FreeSubstancePixels(entry.second.pixels);
    std::remove(path.c_str());
    return 0;
}
