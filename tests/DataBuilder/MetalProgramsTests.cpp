// The Metal programs the data builder writes beside the GLSL ones: each
// names its GLSL twin, whose whole text closes the program's source, and
// carries the parameter tables the device cannot reflect.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Shaders/GpuProgramBlob.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "tests/DataBuilder/DataSetReader.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace
{
// Binary mode keeps the bytes exactly as on disk, which the later byte-for-byte comparison needs.
// A file that cannot be opened gives an empty string and no error, so the caller has to check for
// empty text.
std::string ReadMetalTestFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names of one stage's uniforms ("uniform <precision> <type> <name>;")
// in a GLSL text holding both stages under "#ifdef VERTEX"/"#ifdef FRAGMENT".
std::set<std::string> GlslStageUniforms(const std::string& glsl, const std::string& stage)
{
    std::set<std::string> names;
    // The slice runs from the stage's marker to the first "#endif" after it, so a nested
    // conditional would cut the stage short. The marker must be present: substr throws when begin
    // is npos. Without an "#endif" the slice reaches the end of the text.
    const size_t begin = glsl.find("#ifdef " + stage);
    const size_t end = glsl.find("#endif", begin);
    std::istringstream lines(glsl.substr(begin, end - begin));
    for (std::string line; std::getline(lines, line);)
    {
        // rfind with position 0 matches only at the start of the line, so an indented declaration
        // is not counted.
        if (line.rfind("uniform ", 0) != 0 || line.find(';') == std::string::npos)
            continue;
        // From "uniform highp mat4 glstate_matrix_mvp;" the part before the semicolon is kept, and
        // the name is what follows its last space: "glstate_matrix_mvp". An array would keep its
        // brackets in the name.
        const std::string declaration = line.substr(0, line.find(';'));
        names.insert(declaration.substr(declaration.find_last_of(' ') + 1));
    }
    return names;
}

// The vertex channels the GLSL vertex stage reads through its attributes.
uint32_t GlslAttributeChannels(const std::string& glsl)
{
    // The channel's own value is its bit number in the mask. An attribute absent from this table
    // sets no bit, so a twin that reads another one needs a row here.
    const std::map<std::string, int> channels = {
        {"_glesVertex", kShaderChannelVertex}, {"_glesNormal", kShaderChannelNormal},
        {"_glesColor", kShaderChannelColor}, {"_glesMultiTexCoord0", kShaderChannelTexCoord0}};
    uint32_t mask = 0;
    for (const auto& channel : channels)
        if (glsl.find("attribute vec4 " + channel.first + ";") != std::string::npos)
            mask |= 1u << channel.second;
    return mask;
}

// Every name a Metal program's record reads: values (own block and constant
// buffers), the per-draw matrices and the textures.
std::set<std::string> MetalRecordNames(const GpuProgramParameters& parameters)
{
    // A set drops duplicates and ignores table order, so the result can be compared directly with
    // the names from the GLSL text.
    std::set<std::string> names;
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
        names.insert(ShaderPropertyName::GetName(value.name));
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        for (const GpuProgramParameters::ValueParameter& value : buffer.values)
            names.insert(ShaderPropertyName::GetName(value.name));
    // Matrices sit in fixed slots rather than in a list. A negative index marks a slot the program
    // does not use, while 0 is a real offset and counts as used.
    for (int32_t which = 0; which < kShaderInstanceMatCount; ++which)
        if (parameters.GetBuiltinMatrixParam(BuiltinShaderInstanceMatrixParam(which)).index >= 0)
            names.insert(GetBuiltinInstanceMatrixName(which));
    for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextureParams())
        names.insert(ShaderPropertyName::GetName(texture.name));
    return names;
}
}

// Builds the data set in memory, reopens it, and walks each shader's parsed script down to its
// vertex and fragment programs. Each Metal record found there is compared with the twin read from
// the shader source folder, so the expected names and channels come from the GLSL text and not
// from a second table.
TEST(MetalPrograms, LevelShadersCarryMetalProgramsWithTheirTwinsAndTables)
{
    PlayerDataBuilder builder;
    ASSERT_TRUE(PlayerData::AddPlayerData(builder));
    std::map<std::string, std::vector<uint8_t>> files;
    for (const std::string& name : builder.GetFileNames())
        ASSERT_TRUE(builder.WriteFile(name, files[name])) << name;
    // The reader gets the resources under this path, and the shader lookups below use the same
    // string. The bytes are copied to the new key before the old entry is erased.
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    const struct
    {
        int64_t localIdentifier;
        std::string resource;
    } shaders[] = {{17, "Internal-ErrorShader.shader"}, {68, "Internal-Clear.shader"}, {66, "Internal-BlitCopy.shader"},
                   {10753, "Sprites-Default.shader"},   {10101, "Font.shader"}};
    for (const auto& row : shaders)
    {
        SCOPED_TRACE(row.resource);
        Shader* shader = data.Find<Shader>(resources, row.localIdentifier);
        ASSERT_NE(shader, nullptr);
        // "Font.shader" gives "Font.shader.0.glsl". One twin holds both stages, so every program
        // of the shader must end with this same text.
        const std::string twinName = row.resource + ".0.glsl";
        const std::string twin = ReadMetalTestFile(PlayerData::GetBuiltinShaderFolder() + "/" + twinName);
        ASSERT_FALSE(twin.empty());
        const std::string script(shader->GetScript().begin(), shader->GetScript().end());
        ShaderErrors errors;
        Tessary::ParserPtr<Tessary::ParserShader> tree = Tessary::ParseShader(script.data(), script.size(), 4, errors);
        ASSERT_NE(tree, nullptr);
        int passes = 0;
        for (const auto& subShader : tree->subShaders)
            for (const auto& base : subShader->passes)
            {
                // The cast is unchecked and relies on these shaders holding nothing but plain
                // passes.
                const Tessary::ParserPass& pass = static_cast<const Tessary::ParserPass&>(*base);
                ++passes;
                for (int32_t kind : {Tessary::kParserProgramVertex, Tessary::kParserProgramFragment})
                {
                    ASSERT_NE(pass.programs[kind], nullptr);
                    const uint32_t type = kind == Tessary::kParserProgramVertex ? 23u : 24u;
                    // A program may list sub-programs of several types. The loop looks at each
                    // blob's type and reads the Metal one, so a record still null afterwards means
                    // the pass has none for this stage.
                    GpuProgramBlobRecord* record = nullptr;
                    for (const Tessary::ParserSubProgram& sub : pass.programs[kind]->subPrograms)
                    {
                        const uint8_t* blob = nullptr;
                        uint32_t size = 0;
                        // The order of the two conditions matters: blob and size are meaningful
                        // only once GetSubProgramData has succeeded.
                        if (shader->GetSubProgramData(sub.gpuProgramIndex, &blob, &size) &&
                            GetGpuProgramBlobType(blob, blob + size) == type)
                            record = ReadGpuProgramBlob(blob, blob + size);
                    }
                    ASSERT_NE(record, nullptr) << "pass " << passes << " kind " << kind;
                    const std::string text(record->programData.begin(), record->programData.end());
                    // The expected tail of the program: a comment naming the twin, the twin's full
                    // text, then the closing mark.
                    const std::string block = "/*@glsl-twin " + twinName + "\n" + twin + "\n@*/";
                    EXPECT_EQ(text.find("// twin: " + twinName + "\n"), 0u);
                    EXPECT_NE(text.find("xlatMtlMain("), std::string::npos);
                    // The sizes are unsigned, so the subtraction below would wrap around for a
                    // text shorter than the block.
                    ASSERT_GE(text.size(), block.size());
                    EXPECT_EQ(text.substr(text.size() - block.size()), block);
                    EXPECT_EQ(text.find("/*@glsl-twin"), text.size() - block.size()) << "one twin block";

                    // The record reads exactly the uniforms its twin's stage declares.
                    const GpuProgramParameters& parameters = record->parameters;
                    // Set equality works both ways: a uniform missing from the record fails, and
                    // so does a record entry the stage does not declare.
                    EXPECT_EQ(MetalRecordNames(parameters),
                              GlslStageUniforms(twin, kind == Tessary::kParserProgramVertex ? "VERTEX" : "FRAGMENT"));
                    // Values live in the first constant buffer, bound at 0,
                    // and fit it (the device writes nothing past its size).
                    EXPECT_TRUE(parameters.GetValueParams().empty());
                    const GpuProgramParameters::BuiltinMatrixParam& mvp =
                        parameters.GetBuiltinMatrixParam(kShaderInstanceMatMVP);
                    // Only the vertex stage is held to a constant buffer, a matrix and channel
                    // bindings.
                    if (kind == Tessary::kParserProgramVertex)
                    {
                        ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
                        const GpuProgramParameters::ConstantBuffer& buffer = parameters.GetConstantBuffers()[0];
                        EXPECT_EQ(buffer.bindPoint, 0);
                        EXPECT_EQ(mvp.index, 0);
                        // A 4x4 float matrix takes 64 bytes, so with the matrix at offset 0 the
                        // buffer must be at least 64 bytes long.
                        EXPECT_LE(mvp.index + 64, buffer.size);
                        for (const GpuProgramParameters::ValueParameter& value : buffer.values)
                        {
                            EXPECT_EQ(value.type, 0) << "float";
                            // The index is a byte offset and each column is a 4-byte float: a
                            // four-column value at 64 ends at 80.
                            EXPECT_LE(value.index + 4 * value.columnCount, buffer.size);
                        }
                        // Generic inputs (slots 12-27) feed the channels the twin reads.
                        EXPECT_EQ(record->channelBindings.slotMask & 0xFFFu, 0u);
                        EXPECT_EQ(record->channelBindings.slots[12], uint8_t(kShaderChannelVertex));
                        EXPECT_EQ(record->channelBindings.channelMask, GlslAttributeChannels(twin));
                    }
                    for (const GpuProgramParameters::TextureParameter& texture : parameters.GetTextureParams())
                    {
                        EXPECT_EQ(texture.index, 0);
                        EXPECT_EQ(texture.samplerIndex, 0);
                        EXPECT_EQ(texture.dimension, 2);
                    }
                    // The record is freed only here because parameters and mvp are references into
                    // it.
                    DeleteGpuProgramBlobRecord(record);
                }
            }
        // Without this, a script that parsed to no passes would skip every check above and still
        // succeed.
        EXPECT_GT(passes, 0);
    }
}

// A Metal program that cannot carry a sound twin fails its shader with a
// logged reason.
TEST(MetalPrograms, AProgramWithoutASoundTwinFailsItsShader)
{
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tavix_metal_programs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder(pattern);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // builder reads it.
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    };
    // The shader and its parameter tables stay the same for every case, so only the Metal source
    // decides the outcome.
    write("Fixture.shader", "Shader \"Test/Fixture\" { SubShader { Pass { Program \"vp\" { SubProgram \"metal\" {\n"
                            " GpuProgramIndex 0\n Bind \"vertex\" ATTR0\n ConstBuffer \"Uniforms\" 64\n"
                            " Matrix 0 [glstate_matrix_mvp]\n BindCB \"Uniforms\" 0\n } } } } }\n");
    write("Twin.glsl", "#ifdef VERTEX\nvoid main() {}\n#endif\n");
    write("Closing.glsl", "/* a comment */\n");
    const std::string entry = "vertex float4 xlatMtlMain() { return float4(0.0); }";
    // Each failing row breaks one rule. Missing.glsl is never written, and the last row names a
    // good twin, so its two bytes above 127 are the only reason left to refuse it.
    const struct
    {
        std::string metal;
        const char* reason;  // null: the shader is made
    } cases[] = {
        {"// twin: Twin.glsl\n" + entry, nullptr},
        {entry, "names no GLSL twin"},
        {"// twin: Missing.glsl\n" + entry, "names a GLSL twin that cannot be read"},
        {"// twin: Closing.glsl\n" + entry, "names a GLSL twin holding \"*/\", which would end the twin's comment"},
        {"// twin: Twin.glsl\n// \xC3\xA9\n" + entry, "is not ASCII text"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.metal);
        // Opening the file again truncates it, so nothing of the previous case's text remains.
        write("Fixture.shader.0.metal", c.metal);
        LogCapture log;
        Shader* shader = PlayerData::MakeBuiltinShaderFromSources(folder.string(), "Fixture.shader");
        log.Stop();
        std::string console;
        for (const std::string& message : LogCapture::Messages())
            console += message + "\n";
        // Success also requires silence: no message from the data builder may appear.
        if (c.reason == nullptr)
        {
            EXPECT_NE(shader, nullptr);
            EXPECT_EQ(console.find("Data builder"), std::string::npos) << console;
            if (shader != nullptr)
                Object::DestroySingleObject(shader);
            continue;
        }
        EXPECT_EQ(shader, nullptr);
        // The search covers the file name and the reason together, so a refusal logged for another
        // cause does not pass.
        EXPECT_NE(console.find("Data builder: the Metal program \"Fixture.shader.0.metal\" " + std::string(c.reason)),
                  std::string::npos)
            << console;
    }
    std::filesystem::remove_all(folder);
}
