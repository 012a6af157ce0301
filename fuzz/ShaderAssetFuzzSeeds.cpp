// Writes the seeds of fuzz_shader_asset and fuzz_script_mapper into
// <corpus>/<target>/:
// - the built-in shaders as the data builder stores them, and one shader
//   with keywords, a fallback, UsePass, a grab pass, stencil and property
//   references, written with the builder's own shader writer;
// - ScriptMappers listing the fuzz target's live shaders (instance IDs -2,
//   -4, -6) under current, former and repeated names.
//   shader_asset_fuzz_seeds fuzz/corpus

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Writer/MemorySerializedFile.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/DataBuilderEngine.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
// Returns true only when every byte was written and the close succeeded, since fclose flushes the
// buffer and can itself fail. The file is closed after a short write too. The folder must exist
// already, because this program doesn't create it and fopen would return null.
bool WriteSeed(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// GpuProgramIndex picks an entry of the blob built in main, which has four, 0 to 3. The keywords
// of the first pass's vertex programs match entries 0 to 2, and its fragment program uses entry 3.
// The second pass reuses entry 0 and names index 9, past the end of the blob. UsePass points back
// at this shader's own pass, so the name "BASE" must stay in step with it.
const char kRichShader[] = R"(Shader "Fuzz/Rich" {
Properties {
 _Color ("Color", Color) = (1,1,1,1)
 [Gamma] _Amount ("Amount", Range(0, 2)) = 1
 _MainTex ("Texture", 2D) = "white" { }
 _Ref ("Ref", Float) = 1
}
SubShader {
 LOD 300
 Tags { "Queue"="Transparent+1" "DisableBatching"="LodFading" }
 Pass {
  Name "BASE"
  Tags { "LightMode"="ForwardBase" }
  Blend SrcAlpha OneMinusSrcAlpha, One Zero
  BlendOp Add, Max
  ZWrite [_Amount]
  Cull Front
  Stencil { Ref [_Ref] Comp Equal Pass Replace ZFailBack IncrWrap }
  Program "vp" {
   SubProgram "gles" { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } GpuProgramIndex 0 }
   SubProgram "gles" { Keywords { "POINT" } GpuProgramIndex 1 }
   SubProgram "gles" { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 2 }
  }
  Program "fp" {
   SubProgram "gles" { GpuProgramIndex 3 }
  }
 }
 Pass {
  Tags { "LightMode"="ForwardAdd" }
  Offset 1, 1
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 9 } }
 }
 GrabPass { "_Grabbed" }
}
SubShader {
 LOD 100
 UsePass "Fuzz/Rich/BASE"
}
SubShader {
 Pass { Tags { "LightMode"="ShadowCaster" } Lighting On }
}
Fallback "Diffuse"
}
)";
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: shader_asset_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const std::string assets = std::string(argv[1]) + "/fuzz_shader_asset/";
    const std::string mappers = std::string(argv[1]) + "/fuzz_script_mapper/";
    InitializeDataBuilderEngine();
    // Results are gathered with &=, which evaluates its right side every time, so one failure
    // doesn't stop the later seeds but still makes the exit code 1.
    bool ok = true;
    {
        // The builder lives in this inner block so that it is destroyed before
        // CleanupDataBuilderEngine runs.
        PlayerDataBuilder builder;
        ok &= PlayerData::AddBuiltinResources(builder, PlayerData::GetBuiltinShaderFolder());
        std::vector<uint8_t> file;
        ok &= builder.WriteFile(PlayerData::kBuiltinResourcesFile, file);
        int32_t result = 0;
        // The file just written is opened again only to learn where each object's bytes lie. If
        // that fails, the loop is skipped and ok turns false below.
        SerializedFile* opened = OpenSerializedFileFromMemory(file.data(), file.size(), 0, "seeds", result);
        for (size_t i = 0; opened != nullptr && i < opened->GetObjects().size(); ++i)
        {
            const SerializedFile::ObjectInfo& info = opened->GetObjects()[i];
            // Each seed is the object's own bytes without the file's header, named by path ID. An
            // object with byteStart 4096 and byteSize 100 gives bytes 4096 to 4195.
            ok &= WriteSeed(assets + "builtin-" + std::to_string(info.pathID),
                            std::vector<uint8_t>(file.begin() + info.byteStart,
                                                 file.begin() + info.byteStart + info.byteSize));
        }
        ok &= opened != nullptr;
        if (opened != nullptr)
            opened->Release();

        Shader* rich = builder.Produce<Shader>();
        rich->AssignScript(kRichShader);
        const std::string glsl = "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n";
        // The order of the entries fixes the indices used in kRichShader. The added space makes
        // the text of entry 1 differ from that of entries 0 and 2, and entry 3 has no keywords and
        // no source.
        const std::vector<uint8_t> blob = PlayerData::MakeGlslSubProgramBlob(
            {{{"DIRECTIONAL", "SHADOWS_SCREEN"}, glsl}, {{"POINT"}, glsl + " "}, {{"SHADOWS_NATIVE"}, glsl}, {{}, ""}});
        std::vector<uint8_t> bytes;
        // The && keeps a seed from being written from a failed conversion.
        ok &= PlayerData::WriteShaderWithPrograms(*rich, blob, bytes) && WriteSeed(assets + "rich", bytes);
    }
    CleanupDataBuilderEngine();

    // ScriptMapper: {count, entries {instance ID, 8 zero bytes, name}, preload}.
    struct Entry
    {
        int32_t instanceID;
        std::string name;
    };
    // The second list gives two IDs the same name and lists -2 again under another one. In the
    // third, 12345 is not one of the live IDs.
    const std::vector<std::vector<Entry>> lists = {
        {{-2, "Legacy Shaders/Diffuse"}, {-4, "Sprites/Default"}, {-6, "Fuzz"}},
        {{-2, "Twice"}, {-4, "Twice"}, {-6, " Glossy"}, {-2, "Repeated"}},
        {{12345, "Not loaded"}, {-6, "Diffuse"}},
    };
    for (size_t i = 0; i < lists.size(); ++i)
    {
        std::vector<uint8_t> bytes;
        // Appends the low byte first whatever the host's byte order, so -2 becomes FE FF FF FF.
        auto word = [&bytes](uint32_t value) {
            for (int b = 0; b < 4; ++b)
                bytes.push_back(uint8_t(value >> (8 * b)));
        };
        word(uint32_t(lists[i].size()));
        for (const Entry& entry : lists[i])
        {
            word(uint32_t(entry.instanceID));
            word(0);
            word(0);
            // The stored length leaves out the padding. Everything before the name is a multiple
            // of four bytes, so padding the whole buffer pads the name: "Twice" stores 5 and gets
            // three zeros, while "Fuzz" gets none.
            word(uint32_t(entry.name.size()));
            bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        }
        // The preload flag is a single byte with no padding after it: 1 for the second list, 0 for
        // the other two.
        bytes.push_back(uint8_t(i % 2));
        ok &= WriteSeed(mappers + "list-" + std::to_string(i), bytes);
    }
    if (!ok)
        std::fprintf(stderr, "Writing the shader asset seeds failed.\n");
    return ok ? 0 : 1;
}
