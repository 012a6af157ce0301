// Writes the seeds of fuzz_light_render_settings into <corpus>/<target>/
// with the engine's own writer: a default and a busy light and render
// settings behind the plain, byte-swapped and versioned selectors, and the
// older layouts of every class version behind theirs.
//   lighting_fuzz_seeds fuzz/corpus

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TextureFuzzSupport.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Lighting/LegacyLightingLayouts.h"

namespace
{
// The writer holds its output in blocks of kCacheSize bytes, so the blocks are joined here into
// one run. The inner loop stops at the end of a block or at GetDataLength, whichever comes first,
// so the unused tail of the last block is never copied. Both callers finish the transfer with
// CompleteWriting before they call this.
std::vector<uint8_t> CollectSeedBlocks(BlockMemoryCacheWriter& writer)
{
    std::vector<uint8_t> bytes(writer.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        for (size_t j = 0; j < BlockMemoryCacheWriter::kCacheSize && i + j < bytes.size(); ++j)
            bytes[i + j] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize][j];
    return bytes;
}

// Builds one seed from a live engine object: the object writes itself through its own transfer,
// then the selector byte is put in front. The selector only labels the data; it is swapped that
// decides the byte order written, so the caller has to pass a matching pair.
std::vector<uint8_t> Seed(uint8_t selector, Object& object, bool swapped)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(swapped ? uint32_t(kSwapEndianess) : 0u, writer);
    object.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes = CollectSeedBlocks(writer);
    // The selector goes in after the transfer, so the object's data was laid out from offset zero
    // and the extra byte moves none of its contents relative to each other.
    bytes.insert(bytes.begin(), selector);
    return bytes;
}

// Does for a plain layout struct what Seed does for an engine object. The struct needs a static
// GetTypeString, which names the root, and must be transferable by TransferRoot. Nothing is
// produced or destroyed through Object here.
template<class Layout>
std::vector<uint8_t> LegacySeed(uint8_t selector, Layout& layout)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    TransferRoot(transfer, layout, Layout::GetTypeString());
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes = CollectSeedBlocks(writer);
    bytes.insert(bytes.begin(), selector);
    return bytes;
}

bool WriteSeedFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "lighting_fuzz_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail to reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}

// Produces an object of class T without an instance ID and calls Reset on it, so that each seed
// starts from the same state before any field is changed. The caller owns the result and gives it
// back through DestroySingleObject.
template<class T>
T* NewSeedObject()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject,
                                                kCreateObjectDefault));
    object->Reset();
    return object;
}

bool WriteLightingSeeds(const std::string& corpus)
{
    const std::string folder = corpus + "/fuzz_light_render_settings/";
    // Makes only the last folder of the path. The result is ignored because the folder may exist
    // already; if the corpus folder itself is missing, the fopen calls in WriteSeedFile fail and
    // report it.
    mkdir(folder.c_str(), 0755);
    Light* light = NewSeedObject<Light>();
    Light* busy = NewSeedObject<Light>();
    SharedLightData& data = busy->GetWritableLightData();
    data.type = kLightSpot;
    data.color = ColorRGBAf(0.9f, 0.4f, 0.1f, 1.0f);
    data.range = 25.0f;
    data.spotAngle = 60.0f;
    data.shadows.m_Type = 2;
    data.shadows.m_NearPlane = 0.5f;
    data.drawHalo = 1;
    data.renderMode = kLightRenderModeImportant;
    // The mask is not the same in both byte orders: 0x00FF00FF reversed is 0xFF00FF00, so the
    // swapped seed really differs from the versioned one in this field.
    data.cullingMask = 0x00FF00FFu;
    data.lightmapping = kLightmappingMixed;
    RenderSettings* settings = NewSeedObject<RenderSettings>();
    RenderSettings* foggy = NewSeedObject<RenderSettings>();
    foggy->m_Fog = true;
    foggy->m_FogMode = kFogLinear;
    foggy->m_LinearFogStart = 5.0f;
    foggy->m_LinearFogEnd = 50.0f;
    foggy->m_AmbientMode = kAmbientTrilight;
    foggy->m_ReflectionBounces = 3;
    // Each coefficient gets a value of its own, 0, 0.01, 0.02 and so on, so a mix-up in their
    // order would be visible.
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        foggy->m_AmbientProbe.sh[i] = 0.01f * float(i);

    // Bit 0x20 marks render settings, and without it the seed is a light. The two lowest bits tell
    // the form: 0 plain, 1 swapped, 2 versioned, 3 old layout.
    constexpr uint8_t kSettings = 0x20;
    bool ok = WriteSeedFile(folder + "light_plain", Seed(0, *light, false));
    // The call stands before "&& ok" on purpose: with the operands the other way round, one failed
    // file would keep the later ones from being written.
    ok = WriteSeedFile(folder + "light_busy_swapped", Seed(1, *busy, true)) && ok;
    ok = WriteSeedFile(folder + "light_busy_versioned", Seed(2, *busy, false)) && ok;
    ok = WriteSeedFile(folder + "settings_plain", Seed(kSettings, *settings, false)) && ok;
    ok = WriteSeedFile(folder + "settings_foggy_swapped", Seed(kSettings | 1, *foggy, true)) && ok;
    ok = WriteSeedFile(folder + "settings_foggy_versioned", Seed(kSettings | 2, *foggy, false)) && ok;
    for (int32_t version = 1; version <= 6; ++version)
    {
        // The version goes in above the two form bits, counted from zero: version 1 gives 3 and
        // version 6 gives 3 | 20 = 23. That stays below 0x20, so it can't run into the settings
        // bit.
        const uint8_t selector = uint8_t(3 | ((version - 1) << 2));
        LegacyLight oldLight;
        oldLight.version = version;
        oldLight.type = kLightSpot;
        oldLight.spotAngle = 40.0f;
        oldLight.intensity = 0.5f;
        // The mask carries a version number of its own, 1 in lights before version 4 and 2 from
        // there on.
        oldLight.cullingMask.version = version < 4 ? 1 : 2;
        oldLight.cullingMask.bits = 0x25u;
        ok = WriteSeedFile(folder + "light_version" + std::to_string(version), LegacySeed(selector, oldLight)) && ok;
        LegacyRenderSettings oldSettings;
        oldSettings.version = version;
        oldSettings.ambientMode = version <= 4 ? kAmbientFlat : kAmbientSkybox;
        oldSettings.ambientIntensity = 0.5f;
        ok = WriteSeedFile(folder + "settings_version" + std::to_string(version),
                           LegacySeed(uint8_t(kSettings | selector), oldSettings)) &&
             ok;
    }
    // The casts give the list one element type, as the four pointers are of two classes. The
    // objects have to go before main stops the engine.
    for (Object* object : {static_cast<Object*>(light), static_cast<Object*>(busy), static_cast<Object*>(settings),
                           static_cast<Object*>(foggy)})
        Object::DestroySingleObject(object);
    return ok;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: lighting_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    StartTextureFuzzEngine();
    const bool ok = WriteLightingSeeds(argv[1]);
    StopTextureFuzzEngine();
    // The exit code is 0 when all files were written, 1 when at least one failed and 2 for wrong
    // arguments.
    return ok ? 0 : 1;
}
