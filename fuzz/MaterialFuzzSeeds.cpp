// Writes the seeds of fuzz_material into <corpus>/fuzz_material/: materials
// on the built-in Internal-Colored shader written by the engine's own
// transfer (default values; every kind of saved value with keywords, a tag
// and a texture entry; no shader at all).
//   material_fuzz_seeds fuzz/corpus

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Writes the material through its own transfer, flattens the blocks and stores them with no
// selector byte in front. A transfer that fails returns before fopen, so a file already at that
// path is not emptied. Failures print nothing; the caller sees only the false result.
bool WriteSeed(const std::string& path, Material& material)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    material.VirtualRedirectTransfer(transfer);
    if (!transfer.CompleteWriting())
        return false;
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The copy size is the smaller of a whole block and what is left, so the last block gives only
    // its used bytes.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
               std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: material_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    // Memory comes up first because the later steps allocate. Classes are registered before they
    // are initialised, and the shader is built only once the shader services and a device are in
    // place.
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    InstallShaderServices();
    // The device lives on main's stack and SetGfxDevice is given its address, so it has to outlast
    // the shader and material work below, which it does by being declared in main's own scope.
    RecordingGfxDevice device(kGfxRendererNull);
    device.SetLogging(false);
    SetGfxDevice(&device);

    Shader* shader =
        PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "Internal-Colored.shader");
    // Both shader-based materials depend on this shader, so without it the program ends with 1
    // before writing a single seed.
    if (shader == nullptr)
        return 1;

    // The folder is not created here. It has to exist beforehand, or fopen fails for each seed and
    // the exit code becomes 1.
    const std::string folder = std::string(argv[1]) + "/fuzz_material/";
    bool ok = true;
    Material* plain = Material::CreateFromShader(shader, 0);
    // With &= the right side is evaluated whatever ok holds, so a failed seed does not stop the
    // next ones.
    ok &= WriteSeed(folder + "colored-defaults", *plain);

    Material* rich = Material::CreateFromShader(shader, 0);
    rich->SetName("Rich");
    rich->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    rich->SetFloat(InternShaderPropertyName("_ZWrite"), 0);
    rich->SetFloat(InternShaderPropertyName("_Cull"), 7);
    // The texture entry and the "_Other" colour go straight into the saved property maps, not
    // through the setters used above.
    rich->GetSavedProperties().m_TexEnvs[FastPropertyName{InternShaderPropertyName("_MainTex")}] = TavixTexEnv();
    rich->GetSavedProperties().m_Colors[FastPropertyName{InternShaderPropertyName("_Other")}] = ColorRGBAf(1, 2, 3, 4);
    rich->EnableKeyword("KW_ONE");
    rich->EnableKeyword("KW_TWO");
    rich->SetCustomRenderQueue(3000);
    // Both sides of the tag map are tag IDs, so the value "Opaque" has to be turned into an ID
    // just like the key.
    rich->GetStringTagMap()[Tessary::GetShaderTagID("RenderType")] = Tessary::GetShaderTagID("Opaque");
    ok &= WriteSeed(folder + "colored-rich", *rich);

    Material* none = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ok &= WriteSeed(folder + "no-shader", *none);
    return ok ? 0 : 1;
}
