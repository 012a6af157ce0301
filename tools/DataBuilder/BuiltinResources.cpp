/*
 * Builds the engine's built-in resource file: shaders with their compiled programs, the default
 * sprite material, font and GUI skin, and the cube and light volume meshes, each placed under a
 * fixed identifier. For a shader, the source text is parsed, the program indices it names are
 * matched with .metal or .glsl files beside it, and the resulting blobs are packed into one. That
 * blob is compressed only when the shader's bytes are written, through a writer callback handed to
 * the builder. The global managers are looked up along the way, so they have to be placed before
 * the resources are added for shaders to be registered with them. A failed resource makes the
 * final result false but does not stop the remaining ones. The packing code also serves callers
 * that have GLSL text in memory or want a live shader without a builder.
 */
#include "tools/DataBuilder/BuiltinResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/GpuProgramBlob.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/SubProgramBlob.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "tools/DataBuilder/DefaultGUISkin.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "BuildPaths.h"

namespace PlayerData
{
const char* const kBuiltinResourcesFile = "tavix default resources";

namespace
{
const char* const kBuiltinResourcesPathName = "library/tavix default resources";
// The GLSL program type of every built-in program.
const uint32_t kGlslProgramType = 5;

// The built-in shaders in the order they are written, at their table rows.
struct BuiltinShader
{
    // Serves both as the source file's name in the shader folder and as the stem of its program
    // files: program 0 of "Font.shader" is read from "Font.shader.0.metal" or
    // "Font.shader.0.glsl".
    const char* resourceName;
    // Place has to hand back exactly this value, otherwise the shader counts as failed.
    int64_t localIdentifier;
};
const int64_t kBuiltinFontTextureIdentifier = 10103;
const int64_t kCubeMeshIdentifier = 10202;
const int64_t kFontShaderIdentifier = 10101;
const int64_t kBuiltinFontMaterialIdentifier = 10100;
// The canvas's default shader is found by name through the ScriptMapper
// only: the engine's built-in resource table has no row for it.
const int64_t kUIDefaultShaderIdentifier = 10770;
// Likewise the cube-map blend, copy and blur of reflection probes.
const int64_t kCubeBlendShaderIdentifier = 10771;
const int64_t kCubeCopyShaderIdentifier = 10772;
const int64_t kCubeBlurShaderIdentifier = 10773;
// The deferred shading loop's lighting shader, named by the graphics
// settings' "m_Deferred".
const int64_t kDeferredShadingShaderIdentifier = 10774;
// The light pre-pass loop's lighting shader, named by "m_LegacyDeferred".
const int64_t kPrePassLightingShaderIdentifier = 10775;
// The deferred shading loop's reflections shader, named by
// "m_DeferredReflections".
const int64_t kDeferredReflectionsShaderIdentifier = 10776;
// Adding a shader takes a row here plus its source and program files. The font shader's row must
// stay: AddBuiltinResources picks that shader up while walking the table, and the built-in font
// cannot be made without it.
const BuiltinShader kBuiltinShaders[] = {
    {"Internal-ErrorShader.shader", 17},       {"Internal-Clear.shader", 68},
    {"Internal-BlitCopy.shader", 66},          {"Internal-Colored.shader", 69},
    {"Sprites-Default.shader", 10753},         {"Internal-GUITextureClip.shader", 9000},
    {"Internal-GUITextureClipText.shader", 9001}, {"Internal-GUITexture.shader", 9002},
    {"Internal-GUITextureBlit.shader", 9003},
    {"Font.shader", kFontShaderIdentifier},    {"UI-Default.shader", kUIDefaultShaderIdentifier},
    {"Camera-DepthNormalTexture.shader", 62},  {"Internal-CubeBlend.shader", kCubeBlendShaderIdentifier},
    {"Internal-CubeCopy.shader", kCubeCopyShaderIdentifier}, {"Internal-CubeBlur.shader", kCubeBlurShaderIdentifier},
    {"Internal-Flare.shader", 102},            {"Internal-Halo.shader", 105},
    {"Internal-CombineDepthNormals.shader", 65}, {"Internal-DeferredShading.shader", kDeferredShadingShaderIdentifier},
    {"Internal-PrePassLighting.shader", kPrePassLightingShaderIdentifier},
    {"Internal-DeferredReflections.shader", kDeferredReflectionsShaderIdentifier},
    {"Internal-PrePassCollectShadows.shader", 64},
};

// Binary mode keeps the bytes as they are on disk, line endings included. False means only that
// the file could not be opened, and text is then left as it was; an empty file succeeds with an
// empty string.
bool ReadTextFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

// --- The compiled programs ---------------------------------------------------------------

void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

// The stored length leaves out the padding. Padding is counted from the start of the whole buffer,
// so every word stays aligned as long as the buffer began empty. "_Color" takes 4 bytes of length,
// 6 of text and 2 zeros, 12 in all; an empty string is just a zero word.
void AppendPadded(std::vector<uint8_t>& bytes, const std::string& text)
{
    AppendWord(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// Shared by the GLSL and the Metal blobs, which differ in program type and in the tables that
// follow. The keyword count must precede the keywords because a reader has no other way to find
// where the text begins.
void AppendProgramHeader(std::vector<uint8_t>& bytes, uint32_t programType, const std::vector<std::string>& keywords,
                         const std::string& text)
{
    AppendWord(bytes, kGpuProgramBlobMagic);
    AppendWord(bytes, programType);
    for (int i = 0; i < 3; ++i)
        AppendWord(bytes, 0);
    AppendWord(bytes, uint32_t(keywords.size()));
    for (const std::string& keyword : keywords)
        AppendPadded(bytes, keyword);
    AppendPadded(bytes, text);
}

// A GPU program blob (GpuProgramBlob.h) without bindings or parameters:
// the GL device reads those back from the linked program.
std::vector<uint8_t> MakeProgramBlob(const std::vector<std::string>& keywords, const std::string& text)
{
    // Everything appended is a whole number of words, so the blob's size is a multiple of 4. With
    // no keywords and an empty text it is 11 words, 44 bytes: seven from the header and the four
    // zero words below.
    std::vector<uint8_t> bytes;
    AppendProgramHeader(bytes, kGlslProgramType, keywords, text);
    AppendWord(bytes, 0); // channel mask
    AppendWord(bytes, 0); // bindings
    AppendWord(bytes, 0); // parameter groups
    AppendWord(bytes, 0); // resources
    return bytes;
}

// --- Metal programs ----------------------------------------------------------------------

const uint32_t kMetalVertexProgramType = 23;
const uint32_t kMetalFragmentProgramType = 24;
const char kMetalTwinLine[] = "// twin: ";

// One count covers both lists, with plain values first and matrices after them. The two kinds
// share one record shape and are told apart by the matrix switch, 0 or 1. A plain value is written
// as a single row with its own column count.
void AppendValueParameters(std::vector<uint8_t>& bytes, const Tessary::ParserList<Tessary::ParserValueParameter>& values,
                           const Tessary::ParserList<Tessary::ParserMatrixParameter>& matrices)
{
    AppendWord(bytes, uint32_t(values.size() + matrices.size()));
    // {name, index (byte offset), rows, columns, matrix switch, skipped, value type}
    for (const Tessary::ParserValueParameter& value : values)
    {
        AppendPadded(bytes, value.name);
        for (uint32_t word : {uint32_t(value.index), 1u, uint32_t(value.columns), 0u, 0u, uint32_t(value.baseType)})
            AppendWord(bytes, word);
    }
    for (const Tessary::ParserMatrixParameter& matrix : matrices)
    {
        AppendPadded(bytes, matrix.name);
        // A matrix whose row count is zero or negative is written with four rows; the column count
        // is four in either case.
        const uint32_t rows = matrix.rows > 0 ? uint32_t(matrix.rows) : 4u;
        for (uint32_t word : {uint32_t(matrix.index), rows, 4u, 1u, 0u, uint32_t(matrix.baseType)})
            AppendWord(bytes, word);
    }
}

// Metal has no reflection: the blob carries what the subprogram declares
// (channel bindings, value parameters by byte offset, textures, constant
// buffers and their bind points) for the device's program record.
void AppendDeclaredTables(std::vector<uint8_t>& bytes, const Tessary::ParserSubProgram& parsed)
{
    AppendWord(bytes, 0); // channel mask: the bindings say which are used
    // The pairs are gathered first because their number has to be written ahead of them. A slot
    // counts only if its bit is set in boundSlots and its source is not negative; a negative
    // source cast to unsigned would turn into a huge channel number. Each pair is written as
    // source, then slot.
    std::vector<std::pair<uint32_t, uint32_t>> bindings;
    for (int32_t slot = 0; slot < Tessary::ParserChannelBindings::kSlotCount; ++slot)
        if ((parsed.channels.boundSlots & (1u << slot)) != 0 && parsed.channels.source[slot] >= 0)
            bindings.emplace_back(uint32_t(parsed.channels.source[slot]), uint32_t(slot));
    AppendWord(bytes, uint32_t(bindings.size()));
    for (const auto& binding : bindings)
    {
        AppendWord(bytes, binding.first);
        AppendWord(bytes, binding.second);
    }

    // Group 0, the program's own block, then one group per constant buffer.
    AppendWord(bytes, uint32_t(1 + parsed.constantBuffers.size()));
    // Group 0 has an empty name and size 0 and is written even when the program declares no
    // parameters of its own, which is why the group count above is one more than the number of
    // constant buffers.
    AppendPadded(bytes, "");
    AppendWord(bytes, 0);
    AppendValueParameters(bytes, parsed.valueParams, parsed.matrixParams);
    for (const Tessary::ParserConstantBuffer& buffer : parsed.constantBuffers)
    {
        AppendPadded(bytes, buffer.name);
        AppendWord(bytes, uint32_t(buffer.size));
        AppendValueParameters(bytes, buffer.valueParams, buffer.matrixParams);
    }

    // Resources {name, kind, index, extra}: 0 texture (dimension | sampler << 8),
    // 1 constant buffer bind point, 2 buffer.
    AppendWord(bytes, uint32_t(parsed.textureParams.size() + parsed.constantBufferBindings.size() +
                               parsed.bufferParams.size()));
    for (const Tessary::ParserTextureParameter& texture : parsed.textureParams)
    {
        AppendPadded(bytes, texture.name);
        AppendWord(bytes, 0);
        AppendWord(bytes, uint32_t(texture.index));
        // The dimension is masked to the low byte so that it cannot spill into the sampler bits.
        // Dimension 2 with sampler 3 gives 0x302.
        AppendWord(bytes, (uint32_t(texture.dimension) & 0xFFu) | (uint32_t(texture.samplerIndex) << 8));
    }
    for (const Tessary::ParserConstantBufferBinding& binding : parsed.constantBufferBindings)
    {
        AppendPadded(bytes, binding.name);
        AppendWord(bytes, 1);
        AppendWord(bytes, uint32_t(binding.index));
        AppendWord(bytes, 0);
    }
    for (const Tessary::ParserBufferParameter& buffer : parsed.bufferParams)
    {
        AppendPadded(bytes, buffer.name);
        AppendWord(bytes, 2);
        AppendWord(bytes, uint32_t(buffer.index));
        AppendWord(bytes, 0);
    }
}

bool IsAsciiText(const std::string& text)
{
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
    // pass the comparison with 0x80.
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// The name on the text's "// twin: <file>" line; empty when it has none.
std::string FindMetalTwinName(const std::string& text)
{
    // The marker counts only at the very start of the text or right after a line break, so one in
    // the middle of a line is passed over. The first one that qualifies decides, even if nothing
    // follows it. Trailing spaces, tabs and a carriage return are cut, so "// twin: a.glsl" with a
    // Windows line ending still yields "a.glsl".
    for (size_t at = text.find(kMetalTwinLine); at != std::string::npos; at = text.find(kMetalTwinLine, at + 1))
    {
        if (at != 0 && text[at - 1] != '\n')
            continue;
        const size_t begin = at + std::strlen(kMetalTwinLine);
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        while (end > begin && (text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '\t'))
            --end;
        return text.substr(begin, end - begin);
    }
    return std::string();
}

// Each compiled program of a built-in shader, by GpuProgramIndex.
struct ProgramEntry
{
    // Written into the program blob's header, so the blob carries the keyword set of the
    // subprogram that names it.
    std::vector<std::string> keywords;
    // Stays -1, with parsed null, for an index that no subprogram names.
    int32_t kind = -1;  // ParserProgramKind of the program naming it
    // Points into the parsed tree and is not owned, so the tree has to outlive the entry.
    const Tessary::ParserSubProgram* parsed = nullptr;
};

// Walks the normal passes of every subshader; passes of other kinds are skipped before the
// downcast, which is valid only for normal ones. When several subprograms name the same index,
// they share one entry and the last one visited sets its keywords, kind and declared tables.
bool CollectProgramEntries(const Tessary::ParserShader& tree, std::map<int32_t, ProgramEntry>& entries)
{
    for (const Tessary::ParserPtr<Tessary::ParserSubShader>& subShader : tree.subShaders)
    {
        for (const Tessary::ParserPtr<Tessary::ParserBasePass>& base : subShader->passes)
        {
            if (base->kind != Tessary::kParserPassNormal)
                continue;
            const Tessary::ParserPass& pass = static_cast<const Tessary::ParserPass&>(*base);
            for (int32_t kind = 0; kind < Tessary::kParserProgramKindCount; ++kind)
            {
                const Tessary::ParserPtr<Tessary::ParserProgram>& program = pass.programs[kind];
                if (program == nullptr)
                    continue;
                for (const Tessary::ParserSubProgram& subProgram : program->subPrograms)
                {
                    // The index later becomes a position in the blob's entry table, so a negative
                    // one fails the whole shader.
                    if (subProgram.gpuProgramIndex < 0)
                        return false;
                    ProgramEntry& entry = entries[subProgram.gpuProgramIndex];
                    entry.keywords = subProgram.keywords.ToNames();
                    entry.kind = kind;
                    entry.parsed = &subProgram;
                }
            }
        }
    }
    return true;
}

// Entry index's Metal program blob from "<resource>.<index>.metal": its text
// with the GLSL twin the text names appended as the closing block comment
// "/*@glsl-twin <file>\n<GLSL text>\n@*/", and the subprogram's declared
// tables. False (logged) when the program cannot be made.
bool MakeMetalProgramBlob(const std::string& sourceFolder, const std::string& resourceName, int32_t index,
                          const std::string& metalText, const ProgramEntry& entry, std::vector<uint8_t>& bytes)
{
    const std::string fileName = resourceName + "." + std::to_string(index) + ".metal";
    // The tests form a chain in which the first failure supplies the message, and their order
    // matters. The null test comes first because an unnamed entry also has kind -1 and would
    // otherwise get the wrong explanation. Reading the twin is itself one of the tests and fills
    // twinText, which the two after it examine. On failure, bytes is left untouched.
    const char* problem = nullptr;
    const std::string twinName = FindMetalTwinName(metalText);
    std::string twinText;
    if (entry.parsed == nullptr)
        problem = "is named by no subprogram";
    else if (entry.kind != Tessary::kParserProgramVertex && entry.kind != Tessary::kParserProgramFragment)
        problem = "is neither a vertex nor a fragment program";
    else if (twinName.empty())
        problem = "names no GLSL twin (a \"// twin: <file>\" line)";
    else if (!ReadTextFile(sourceFolder + "/" + twinName, twinText))
        problem = "names a GLSL twin that cannot be read";
    else if (twinText.find("*/") != std::string::npos)
        problem = "names a GLSL twin holding \"*/\", which would end the twin's comment";
    else if (!IsAsciiText(metalText) || !IsAsciiText(twinText))
        problem = "is not ASCII text (the device reads its source as ASCII)";
    if (problem != nullptr)
    {
        ErrorString(FormatString("Data builder: the Metal program \"%s\" %s.", fileName.c_str(), problem));
        return false;
    }
    std::string text = metalText;
    // Without this line break, a Metal text ending in a // comment would swallow the opening of
    // the block comment below, and the GLSL text would be read as Metal code.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += "/*@glsl-twin " + twinName + "\n" + twinText + "\n@*/";
    AppendProgramHeader(bytes,
                        entry.kind == Tessary::kParserProgramVertex ? kMetalVertexProgramType : kMetalFragmentProgramType,
                        entry.keywords, text);
    // The tables come straight after the padded text, in the place where a GLSL blob has its four
    // zero words.
    AppendDeclaredTables(bytes, *entry.parsed);
    return true;
}

// The decompressed sub-program blob of the entries.
std::vector<uint8_t> PackSubProgramEntries(const std::vector<std::vector<uint8_t>>& entries)
{
    // The layout is an entry count, then an offset and a size for each entry, then the entries'
    // bytes back to back. Offsets count from the start of the blob, so the first one skips the
    // table itself. Two entries of 44 and 60 bytes have a table of 4 + 2 * 8 = 20 bytes, offsets
    // 20 and 64, and a total size of 124.
    std::vector<uint8_t> blob;
    AppendWord(blob, uint32_t(entries.size()));
    uint32_t offset = uint32_t(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        AppendWord(blob, offset);
        AppendWord(blob, uint32_t(entry.size()));
        offset += uint32_t(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries)
        blob.insert(blob.end(), entry.begin(), entry.end());
    return blob;
}

// The decompressed blob of every entry 0..N-1 (N past the highest index):
// a Metal program where "<resource>.<i>.metal" exists, else GLSL.
bool MakeSubProgramData(const std::string& sourceFolder, const std::string& resourceName,
                        const Tessary::ParserShader& tree, std::vector<uint8_t>& blob)
{
    // Ordered by index, so the last key is the highest one. The entries point into tree, which the
    // caller keeps alive for the whole call.
    std::map<int32_t, ProgramEntry> programs;
    if (!CollectProgramEntries(tree, programs))
        return false;
    // Gaps count too, because an entry's position in the blob is its index. If a shader names only
    // 0 and 3, four entries are made and 1 and 2 get no keywords. A shader without programs ends
    // up as a blob holding a single zero word.
    const int32_t count = programs.empty() ? 0 : programs.rbegin()->first + 1;
    std::vector<std::vector<uint8_t>> entries(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string stem = sourceFolder + "/" + resourceName + "." + std::to_string(i);
        auto found = programs.find(i);
        const ProgramEntry entry = found != programs.end() ? found->second : ProgramEntry();
        std::string text;
        // A .metal file takes precedence over a .glsl file of the same index. Once it exists it
        // must be usable: a problem in it fails the shader and does not fall back to GLSL.
        if (ReadTextFile(stem + ".metal", text))
        {
            if (!MakeMetalProgramBlob(sourceFolder, resourceName, i, text, entry, entries[size_t(i)]))
                return false;
            continue;
        }
        // The result is not tested. With no .glsl file, text stays empty and the entry becomes a
        // blob with an empty source, which keeps later indices in their places.
        ReadTextFile(stem + ".glsl", text);
        entries[size_t(i)] = MakeProgramBlob(entry.keywords, text);
    }
    blob = PackSubProgramEntries(entries);
    return true;
}

// Returns null on any failure. The shader object is produced only after its source has been parsed
// and its programs packed, so a bad source leaves no object in the builder.
Shader* AddBuiltinShader(PlayerDataBuilder& builder, const std::string& sourceFolder, const BuiltinShader& row)
{
    std::string text;
    if (!ReadTextFile(sourceFolder + "/" + row.resourceName, text))
    {
        ErrorString(FormatString("Data builder: the built-in shader source \"%s/%s\" cannot be read.",
                                 sourceFolder.c_str(), row.resourceName));
        return nullptr;
    }
    // Every subprogram is kept (the null renderer), so every entry is seen.
    ShaderErrors errors;
    Tessary::ParserPtr<Tessary::ParserShader> tree = Tessary::ParseShader(text.data(), text.size(), 4, errors);
    std::vector<uint8_t> blob;
    // The order of the tests guards the dereference: the tree is used only when it exists and the
    // parser reported no errors.
    if (tree == nullptr || errors.HasErrors() || !MakeSubProgramData(sourceFolder, row.resourceName, *tree, blob))
    {
        for (const ShaderError& error : errors.GetErrors())
            ErrorString(FormatString("Data builder: %s line %d: %s", row.resourceName, error.line, error.message.c_str()));
        // This message covers every way into the branch, a failed MakeSubProgramData included, so
        // it can appear with no parser line before it.
        ErrorString(FormatString("Data builder: the built-in shader \"%s\" does not parse.", row.resourceName));
        return nullptr;
    }
    Shader* shader = builder.Produce<Shader>();
    if (shader == nullptr)
        return nullptr;
    shader->SetName(tree->name.c_str());
    shader->AssignScript(text);
    shader->SetShaderIsBaked(true);
    if (builder.Place(kBuiltinResourcesFile, shader, row.localIdentifier) != row.localIdentifier)
        return nullptr;
    // The blob is captured by value because the local one is gone once this function returns,
    // while the builder holds on to the writer. The writer replaces the shader's ordinary
    // serialization, which would not have these programs.
    builder.SetObjectBytesWriter(shader, [blob](Object& object, std::vector<uint8_t>& bytes) {
        return WriteShaderWithPrograms(static_cast<Shader&>(object), blob, bytes);
    });
    return shader;
}
}

// A program's position in the list becomes its index in the blob, so callers must list the
// programs in the order in which their shader text numbers them. The result is not compressed;
// WriteShaderWithPrograms does that.
std::vector<uint8_t> MakeGlslSubProgramBlob(const std::vector<GlslProgramSource>& programs)
{
    std::vector<std::vector<uint8_t>> entries;
    for (const GlslProgramSource& program : programs)
        entries.push_back(MakeProgramBlob(program.keywords, program.text));
    return PackSubProgramEntries(entries);
}

// Takes the uncompressed blob and compresses it here. When compression or the final flush fails,
// it returns false and leaves bytes unchanged.
bool WriteShaderWithPrograms(Shader& shader, const std::vector<uint8_t>& blob, std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> packed;
    if (!CompressSubProgramBlob(blob.data(), uint32_t(blob.size()), packed))
        return false;
    // The engine's layout (Shader.h), field by field, with the programs.
    BlockMemoryCacheWriter sink(kMemSerialization);
    BinaryWrite transfer(kReadWriteFromSerializedFile, sink);
    // The call is qualified so that only the text asset part is written, name and script included.
    // The shader's own fields follow by hand, and their order must stay that of the engine's
    // layout because a reader consumes them in sequence.
    shader.TextAsset::Transfer(transfer);
    // This is the size before compression. The compressed size needs no field of its own, since
    // the byte array written next carries its length.
    uint32_t decompressedSize = uint32_t(blob.size());
    transfer.Transfer(decompressedSize, "decompressedSize");
    std::vector<uint8_t> stored(packed.begin(), packed.end());
    transfer.Transfer(stored, "m_SubProgramBlob");
    // The compressed bytes can end at any offset, so the stream is aligned before the next field
    // begins.
    transfer.Align();
    transfer.Transfer(shader.GetDependencies(), "m_Dependencies");
    bool baked = shader.GetShaderIsBaked();
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
    if (!transfer.CompleteWriting())
        return false;
    // The sink keeps its data in separate blocks of kCacheSize bytes, which are joined here into
    // one run. The last copy is cut to what remains: with blocks of B bytes and 2B + 10 bytes
    // written, the copies are B, B and 10.
    bytes.resize(sink.GetDataLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, sink.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return true;
}

// Follows the same path from source text to packed programs as AddBuiltinShader, but hands back a
// live Shader object that belongs to no builder and has no file identifier. Any failure leads to
// the one message at the end and a null result; the parser's own errors are not printed.
Shader* MakeBuiltinShaderFromSources(const std::string& sourceFolder, const char* resourceName)
{
    std::string text;
    ShaderErrors errors;
    std::vector<uint8_t> blob;
    dynamic_array<uint8_t> packed(kMemShader);
    if (ReadTextFile(sourceFolder + "/" + resourceName, text))
    {
        Tessary::ParserPtr<Tessary::ParserShader> tree = Tessary::ParseShader(text.data(), text.size(), 4, errors);
        if (tree != nullptr && !errors.HasErrors() && MakeSubProgramData(sourceFolder, resourceName, *tree, blob) &&
            CompressSubProgramBlob(blob.data(), uint32_t(blob.size()), packed))
        {
            Shader* shader = static_cast<Shader*>(
                Object::Produce(kClassShader, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            shader->SetCompressedSubProgramData(packed.data(), uint32_t(packed.size()), uint32_t(blob.size()));
            shader->SetScript(text, false);
            return shader;
        }
    }
    ErrorString(FormatString("The built-in shader \"%s/%s\" cannot be made from its sources.", sourceFolder.c_str(),
                             resourceName));
    return nullptr;
}

const std::string& GetBuiltinShaderFolder()
{
    // Built on the first call and kept until the program exits, so callers may hold on to the
    // returned reference.
    static const std::string s_Folder = TAVIX_BUILTIN_SHADER_FOLDER;
    return s_Folder;
}

namespace
{
// The sprites' default material: the sprite shader with its two properties
// saved at their defaults (the material's own transfer writes it).
bool AddSpritesDefaultMaterial(PlayerDataBuilder& builder, Shader* spriteShader)
{
    Material* material = builder.Produce<Material>();
    if (material == nullptr)
        return false;
    material->SetName("Sprites-Default");
    material->SetShader(spriteShader);
    material->SetCustomRenderQueue(-1);
    TavixPropertySheet& saved = material->GetSavedProperties();
    // The texture entry stays as default-constructed, unlike the one in the font's material, which
    // refers to the atlas texture.
    saved.m_TexEnvs[FastPropertyName{InternShaderPropertyName("_MainTex")}] = TavixTexEnv();
    saved.m_Colors[FastPropertyName{InternShaderPropertyName("_Color")}] = SavedColor(ColorRGBAf(1, 1, 1, 1));
    return builder.Place(kBuiltinResourcesFile, material, kSpritesDefaultMaterialIdentifier) ==
           kSpritesDefaultMaterialIdentifier;
}
}

// The built-in font "Arial.ttf": a dynamic font named "Arial" whose own face
// is the build machine's DejaVu Sans, the texture its atlas is made in, and
// its default material: the font shader over that texture.
static Font* AddBuiltinFont(PlayerDataBuilder& builder, Shader* fontShader)
{
    std::ifstream file(TAVIX_DEJAVU_SANS_FILE, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration. A file that cannot be opened yields no characters, so the empty test below
    // covers both a missing and an empty font file.
    Font::FontData bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        ErrorString("Data builder: the built-in font needs DejaVu Sans (fonts-dejavu-core), which cannot be read.");
        return nullptr;
    }
    Texture2D* texture = builder.Produce<Texture2D>();
    Font* font = builder.Produce<Font>();
    if (texture == nullptr || font == nullptr)
        return nullptr;
    texture->SetName("Font Texture");
    // A placeholder image: the atlas is made anew when the font awakes.
    if (!texture->InitTexture(1, 1, kTexFormatAlpha8, 0, 1, -1, 0))
        return nullptr;
    font->SetName("Arial");
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->SetFontData(bytes);
    font->GetFontNames().push_back(Font::FontName("Arial"));
    font->SetTexture(PPtr<Texture>(texture));
    Material* material = builder.Produce<Material>();
    // The font shader is null when its row in the shader table failed, and the font is then given
    // up as a whole.
    if (material == nullptr || fontShader == nullptr)
        return nullptr;
    material->SetName("Font Material");
    material->SetShader(fontShader);
    material->SetCustomRenderQueue(-1);
    TavixPropertySheet& saved = material->GetSavedProperties();
    TavixTexEnv atlas;
    // The material refers to the texture by instance ID, so the texture has to be produced before
    // this point.
    atlas.texture.instanceID = texture->GetInstanceID();
    saved.m_TexEnvs[FastPropertyName{InternShaderPropertyName("_MainTex")}] = atlas;
    saved.m_Colors[FastPropertyName{InternShaderPropertyName("_Color")}] = SavedColor(ColorRGBAf(1, 1, 1, 1));
    font->SetMaterial(PPtr<Material>(material));
    // The three placements are chained: the first that does not get its expected identifier stops
    // the others, and the font is reported as failed.
    const bool placed = builder.Place(kBuiltinResourcesFile, texture, kBuiltinFontTextureIdentifier) ==
                            kBuiltinFontTextureIdentifier &&
                        builder.Place(kBuiltinResourcesFile, material, kBuiltinFontMaterialIdentifier) ==
                            kBuiltinFontMaterialIdentifier &&
                        builder.Place(kBuiltinResourcesFile, font, kBuiltinFontIdentifier) == kBuiltinFontIdentifier;
    return placed ? font : nullptr;
}

// Normals and texture coordinates are optional: each array is either empty or holds exactly one
// element per position. Indices come in threes, one triangle each. Returns null, with a message,
// when the arrays break these rules or the mesh does not take them. The mesh is produced but not
// placed; that is left to the caller.
Mesh* MakeMeshFromArrays(PlayerDataBuilder& builder, const char* name, const MeshArrays& arrays, uint8_t compression)
{
    const size_t count = arrays.positions.size();
    if (count == 0 || (!arrays.normals.empty() && arrays.normals.size() != count) ||
        (!arrays.uv.empty() && arrays.uv.size() != count) || arrays.indices.size() % 3 != 0)
    {
        ErrorString(FormatString("Data builder: the arrays of mesh \"%s\" do not describe a mesh.", name));
        return nullptr;
    }
    Mesh* mesh = builder.Produce<Mesh>();
    if (mesh == nullptr)
        return nullptr;
    mesh->SetName(name);
    mesh->SetVertices(arrays.positions.data(), uint32_t(count));
    if (!arrays.normals.empty())
        mesh->SetNormals(arrays.normals.data(), uint32_t(count));
    // The coordinates are passed as a plain run of floats, starting at the first element's x. The
    // emptiness test is therefore required, since there is no element 0 to point at otherwise.
    if (!arrays.uv.empty())
        mesh->SetUV(0, &arrays.uv[0].x, uint32_t(count));
    // Reading the vertex count back shows whether SetVertices took all the positions.
    if (mesh->GetVertexCount() != count ||
        !mesh->SetTriangles(arrays.indices.data(), uint32_t(arrays.indices.size()), 0))
    {
        ErrorString(FormatString("Data builder: mesh \"%s\" refused its arrays.", name));
        return nullptr;
    }
    mesh->RecalculateBounds();
    mesh->SetMeshCompression(compression);
    return mesh;
}

// Makes a cube of side 1 centred on the origin, with 24 vertices and 36 indices. Corners are not
// shared between faces, because each face needs its own normal and texture coordinates at the same
// position.
MeshArrays MakeCubeArrays()
{
    // Per face: the outward normal and two axes u, v with u x v = normal;
    // corners at the normal's end plus -u-v, -u+v, +u+v, +u-v halves.
    struct Face
    {
        Vector3f normal, u, v;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    MeshArrays cube;
    for (const Face& face : faces)
    {
        const uint32_t base = uint32_t(cube.positions.size());
        for (const auto& c : corners)
        {
            // For the +x face, the corner {-1, -1} gives (1, -1, -1) * 0.5 = (0.5, -0.5, -0.5).
            cube.positions.push_back((face.normal + face.u * c[0] + face.v * c[1]) * 0.5f);
            cube.normals.push_back(face.normal);
            // The -1..1 corner values are mapped to 0..1, with the v axis running along texture x
            // and the u axis along texture y: corner {1, -1} becomes (0, 1).
            cube.uv.push_back(Vector2f((c[1] + 1) * 0.5f, (c[0] + 1) * 0.5f));
        }
        // Both triangles wind so that their cross product is the outward normal. From corner 0,
        // corner 3 lies at u and corner 2 at u + v, and u x (u + v) = u x v. The second triangle
        // gives (u + v) x v, which is the same vector.
        for (uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u})
            cube.indices.push_back(base + i);
    }
    return cube;
}

namespace
{
// Faces wound as the cube's: (b - a) x (c - a) points outwards.
void AddOutwardTriangle(MeshArrays& arrays, uint32_t a, uint32_t b, uint32_t c, const Vector3f& inside = Vector3f::zero)
{
    const Vector3f& pa = arrays.positions[a];
    const Vector3f normal = Cross(arrays.positions[b] - pa, arrays.positions[c] - pa);
    const Vector3f centre = (pa + arrays.positions[b] + arrays.positions[c]) / 3.0f;
    // The normal is compared with the direction from an interior point to the triangle's centre,
    // and b and c are swapped when the two disagree. The point must lie strictly inside the solid:
    // if it lies in the triangle's own plane the product is 0 for either winding, and the given
    // order would be kept without being checked.
    if (Dot(normal, centre - inside) >= 0.0f)
        arrays.indices.insert(arrays.indices.end(), {a, b, c});
    else
        arrays.indices.insert(arrays.indices.end(), {a, c, b});
}

// Scales a closed convex mesh around the origin until its nearest face
// plane lies at distance 1: it then encloses the unit sphere.
void EncloseUnitSphere(MeshArrays& arrays)
{
    // Relies on outward winding, which makes each face's product with its normal a positive
    // distance from the origin. AddOutwardTriangle must therefore have filled the indices first.
    float nearest = 1e30f;
    for (size_t i = 0; i + 2 < arrays.indices.size(); i += 3)
    {
        const Vector3f& a = arrays.positions[arrays.indices[i]];
        const Vector3f normal = Normalize(Cross(arrays.positions[arrays.indices[i + 1]] - a,
                                                arrays.positions[arrays.indices[i + 2]] - a));
        nearest = std::min(nearest, Dot(normal, a));
    }
    // The icosahedron with corners on the unit sphere has its face planes at about 0.795, so its
    // corners move out to about 1.258.
    for (Vector3f& p : arrays.positions)
        p = p / nearest;
}
}

MeshArrays MakeLightVolumeArrays(LightVolume volume)
{
    MeshArrays arrays;
    if (volume == LightVolume::kPyramid)
    {
        // Apex at the origin, opening along +z to z = 1 over x, y in -1..1.
        arrays.positions = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        // The apex is the origin and all four sides pass through it, so the default interior point
        // could not tell their windings apart. For the side 0, 1, 2 the normal is (0, 2, 2) and
        // the centre (0, -2/3, 2/3): measured from the origin the product is 0, from this point it
        // is -1, and the triangle is turned to 0, 2, 1.
        const Vector3f inside(0.0f, 0.0f, 0.5f);
        // The remainder closes the ring of base corners: the pairs are 1-2, 2-3, 3-4 and 4-1.
        for (uint32_t i = 1; i <= 4; ++i)
            AddOutwardTriangle(arrays, 0, i, i % 4 + 1, inside);
        AddOutwardTriangle(arrays, 1, 2, 3, inside);
        AddOutwardTriangle(arrays, 1, 3, 4, inside);
        return arrays;
    }
    // The icosahedron's twelve corners (golden-ratio rectangles), on the
    // unit sphere.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const Vector3f corners[12] = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const Vector3f& c : corners)
        arrays.positions.push_back(Normalize(c));
    const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                   {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                   {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Triangles are kept apart from arrays.indices until the subdivision is done, so that only the
    // final ones are wound and stored.
    std::vector<std::array<uint32_t, 3>> triangles;
    for (const auto& f : faces)
        triangles.push_back({f[0], f[1], f[2]});
    if (volume == LightVolume::kIcosphere)
    {
        // Two subdivisions, each edge's midpoint pushed onto the sphere.
        for (int32_t round = 0; round < 2; ++round)
        {
            // An edge belongs to two triangles, which may name its ends in opposite order; sorting
            // the pair gives both the same key and thus the same new vertex. Without this, each
            // midpoint would be stored twice. The vertices grow from 12 to 42 to 162, one per edge
            // in each round.
            std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
            auto midpoint = [&](uint32_t a, uint32_t b) {
                const auto key = std::make_pair(std::min(a, b), std::max(a, b));
                auto found = midpoints.find(key);
                if (found != midpoints.end())
                    return found->second;
                arrays.positions.push_back(Normalize(arrays.positions[a] + arrays.positions[b]));
                const uint32_t index = uint32_t(arrays.positions.size() - 1);
                midpoints[key] = index;
                return index;
            };
            // Each triangle is split into four, one at each corner and one in the middle, all
            // wound like their parent. The count goes from 20 to 80 to 320.
            std::vector<std::array<uint32_t, 3>> finer;
            for (const auto& tri : triangles)
            {
                const uint32_t ab = midpoint(tri[0], tri[1]), bc = midpoint(tri[1], tri[2]), ca = midpoint(tri[2], tri[0]);
                finer.push_back({tri[0], ab, ca});
                finer.push_back({tri[1], bc, ab});
                finer.push_back({tri[2], ca, bc});
                finer.push_back({ab, bc, ca});
            }
            triangles.swap(finer);
        }
    }
    for (const auto& tri : triangles)
        AddOutwardTriangle(arrays, tri[0], tri[1], tri[2]);
    // Must come last, since it reads the finished indices. The pyramid has returned earlier and
    // keeps its given size.
    EncloseUnitSphere(arrays);
    return arrays;
}

// Adds everything in dependency order: shaders first, then the font that needs one of them, then
// the skin that needs the font. After a failure it carries on, so one run can report several
// problems; false means that at least one resource is absent or misplaced.
bool AddBuiltinResources(PlayerDataBuilder& builder, const std::string& sourceFolder)
{
    builder.SetReferencePathName(kBuiltinResourcesFile, kBuiltinResourcesPathName);
    // The managers' file numbers its objects from 1, so a manager's identifier is its index plus
    // one. If no mapper is found, the shaders are still built, only without being registered by
    // name.
    ScriptMapper* mapper = dynamic_object_cast<ScriptMapper>(
        builder.FindPlaced(kGlobalGameManagersFile, int64_t(ManagerContext::kScriptMapper) + 1));
    bool ok = true;
    Shader* fontShader = nullptr;
    for (const BuiltinShader& row : kBuiltinShaders)
    {
        Shader* shader = AddBuiltinShader(builder, sourceFolder, row);
        // Recorded before the null test, so a failed font shader reaches AddBuiltinFont as null
        // and is rejected there.
        if (row.localIdentifier == kFontShaderIdentifier)
            fontShader = shader;
        if (shader == nullptr)
        {
            ok = false;
            continue;
        }
        if (mapper != nullptr)
            mapper->AddShader(shader, shader->NamedObject::GetName());
        // The material refers to the shader, so it is made as soon as that shader has been placed.
        if (row.localIdentifier == kSpritesDefaultShaderIdentifier && !AddSpritesDefaultMaterial(builder, shader))
            ok = false;
        if (row.localIdentifier == kDeferredShadingShaderIdentifier ||
            row.localIdentifier == kPrePassLightingShaderIdentifier ||
            row.localIdentifier == kDeferredReflectionsShaderIdentifier)
        {
            GraphicsSettings* settings = dynamic_object_cast<GraphicsSettings>(
                builder.FindPlaced(kGlobalGameManagersFile, int64_t(ManagerContext::kGraphicsSettings) + 1));
            // Picks the settings slot that belongs to the shader. The last branch can only mean
            // the reflections shader, because the enclosing test admits just these three
            // identifiers.
            const int32_t kind = row.localIdentifier == kDeferredShadingShaderIdentifier ? GraphicsSettings::kDeferredShading
                                 : row.localIdentifier == kPrePassLightingShaderIdentifier
                                     ? GraphicsSettings::kLegacyDeferredLighting
                                     : GraphicsSettings::kDeferredReflections;
            if (settings != nullptr)
                settings->GetBuiltinShaderSettingsForWriting(kind).m_Shader = shader;
        }
    }
    // Has to follow the loop, which supplies the font shader.
    Font* font = AddBuiltinFont(builder, fontShader);
    if (font == nullptr || !AddDefaultGUISkin(builder, font))
        ok = false;
    Mesh* cube = MakeMeshFromArrays(builder, "Cube", MakeCubeArrays(), 0);
    if (cube == nullptr || builder.Place(kBuiltinResourcesFile, cube, kCubeMeshIdentifier) != kCubeMeshIdentifier)
        ok = false;
    // The deferred lights' volumes at their rows of the built-in table.
    const struct
    {
        LightVolume volume;
        const char* name;
        int64_t identifier;
    } volumes[] = {{LightVolume::kIcosphere, "icosphere", 10211},
                   {LightVolume::kIcosahedron, "icosahedron", 10212},
                   {LightVolume::kPyramid, "pyramid", 10213}};
    // These meshes carry positions and triangles only; MakeMeshFromArrays accepts the empty normal
    // and texture coordinate arrays. A failed volume does not keep the others from being added.
    for (const auto& row : volumes)
    {
        Mesh* mesh = MakeMeshFromArrays(builder, row.name, MakeLightVolumeArrays(row.volume), 0);
        if (mesh == nullptr || builder.Place(kBuiltinResourcesFile, mesh, row.identifier) != row.identifier)
            ok = false;
    }
    return ok;
}
}
