// The grammar's actions for program blocks, subprograms and their bodies,
// and which subprograms the renderer keeps.

#include "Runtime/Shaders/Parser/ShaderParseContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Tessary
{
namespace
{
// Renderers whose subprograms name their platform with a fixed word.
struct RendererPlatform
{
    // Compared with the m_Renderer of the parse context. A number with no row here, and not one of
    // the OpenGL kinds tested below, keeps every subprogram of a known program kind.
    int32_t renderer;
    // Searched for anywhere in the platform text, so it need not stand as a separate word there.
    const char* word;
};
const RendererPlatform kRendererPlatforms[] = {
    {0, "opengl"}, {1, "d3d9"}, {2, "d3d11"}, {3, "ps3"}, {6, "xbox360"}, {12, "psp2"}, {13, "ps4"}, {14, "xboxone"},
};
// OpenGL ES 2, OpenGL ES 3 and desktop OpenGL core: the device lists the
// program kinds it runs in its capabilities.
bool UsesCapsProgramTypes(int32_t renderer)
{
    return renderer == 8 || renderer == 11 || renderer == 17;
}

// Whether a blank-separated word of the text is one of the list's.
bool SharesWord(const char* text, const std::string& list)
{
    // Both sides are cut at blanks and compared as whole words with case counted: "gles" does not
    // match a listed "gles3", which a plain substring search would accept.
    std::vector<std::string> words;
    std::vector<std::string> listed;
    SplitString(text, ' ', words);
    SplitString(list, ' ', listed);
    for (const std::string& word : words)
    {
        if (std::find(listed.begin(), listed.end(), word) != listed.end())
            return true;
    }
    return false;
}

// The result doubles as the index into m_ProgramSlots, so the order of the words fixes which slot
// a block fills: "vp" gives 0, "fp" 1, "dp" 4. Case counts, and any other text gives -1.
int32_t FindProgramKind(const std::string& text)
{
    static const char* const kKinds[kParserProgramKindCount] = {"vp", "fp", "gp", "hp", "dp"};
    for (int32_t i = 0; i < kParserProgramKindCount; ++i)
    {
        if (text == kKinds[i])
            return i;
    }
    return -1;
}

// The subprogram parameter list that value and matrix parameters go to.
template<class Parameter>
ParserList<Parameter>& ParameterList(ParserSubProgram& program,
                                     ParserList<Parameter> ParserSubProgram::*own,
                                     ParserList<Parameter> ParserConstantBuffer::*inBuffer)
{
    // Once a subprogram has opened a constant buffer, later value and matrix parameters go to the
    // newest buffer and none return to the subprogram's own list. The order of the grammar's
    // actions therefore decides where a parameter lands.
    if (program.constantBuffers.empty())
        return program.*own;
    return program.constantBuffers.back().*inBuffer;
}
}

void ShaderParseContext::BeginProgram(char* kindText)
{
    const std::string kind = TakeText(kindText);
    m_ProgramKind = FindProgramKind(kind);
    // Made even when the kind is unknown, so the block's remaining actions run as usual;
    // EndProgram then drops the record instead of storing it.
    m_Program = MakeParserRecord<ParserProgram>();
    if (m_ProgramKind < 0)
        AddError("Shader program had errors");
    else if (m_ProgramSlots[m_ProgramKind] != nullptr)
        AddError(FormatString("Shader program of type '%s' already exists", kind.c_str()));
}

void ShaderParseContext::EndProgram()
{
    // A repeated kind has been reported by BeginProgram, yet its block is stored here all the same
    // and replaces the earlier one.
    if (m_ProgramKind >= 0)
        m_ProgramSlots[m_ProgramKind] = std::move(m_Program);
    m_Program.reset();
}

bool ShaderParseContext::KeepsSubProgram(const char* platformText) const
{
    // A block of unknown kind keeps no subprograms, so their bodies are parsed without building
    // anything.
    if (m_ProgramKind < 0)
        return false;
    if (platformText == nullptr)
        return true;
    // Has to come before the table: these renderers have no row there and would otherwise reach
    // the final return, which keeps everything.
    if (UsesCapsProgramTypes(m_Renderer))
        return SharesWord(platformText, GetGraphicsCaps().gles.shaderProgramTypes);
    for (const RendererPlatform& platform : kRendererPlatforms)
    {
        if (platform.renderer == m_Renderer)
            return std::strstr(platformText, platform.word) != nullptr;
    }
    return true;
}

void ShaderParseContext::BeginSubProgram(char* platformText)
{
    // For a skipped subprogram m_SubProgram stays null. The body actions below test it, so the
    // grammar runs the same way for kept and skipped text. The platform text is read here before
    // it is released.
    if (KeepsSubProgram(platformText))
        m_SubProgram = MakeParserRecord<ParserSubProgram>();
    ReleaseText(platformText);
}

void ShaderParseContext::EndSubProgram()
{
    // Subprograms join the program in text order, and the reset leaves m_SubProgram null until the
    // next one begins.
    if (m_SubProgram != nullptr)
        m_Program->subPrograms.push_back(std::move(*m_SubProgram));
    m_SubProgram.reset();
}

void ShaderParseContext::SetProgramText(char* text)
{
    if (m_SubProgram != nullptr)
        m_SubProgram->programText = text;
    // Released whether or not the subprogram is kept, as in the actions below. A string left
    // behind would make ParseShader log that temporary strings outlived the parse.
    ReleaseText(text);
}

void ShaderParseContext::AddKeyword(char* name)
{
    // Every name is registered, also in subprograms this device skips, so a
    // keyword's index does not depend on the device that parsed first.
    const int32_t keyword = GetOrCreateShaderKeyword(name);
    if (m_SubProgram != nullptr)
        m_SubProgram->keywords.Enable(keyword);
    ReleaseText(name);
}

void ShaderParseContext::BindSubProgramChannel(char* sourceName, int32_t target)
{
    if (m_SubProgram != nullptr)
        m_SubProgram->channels.Bind(FindParserChannelSource(sourceName), target);
    ReleaseText(sourceName);
}

void ShaderParseContext::AddValueParameter(int32_t baseType, float index, char* name, int32_t columns)
{
    if (m_SubProgram != nullptr)
    {
        // The index arrives as a float, the form in which the scanner delivers numbers, and is
        // converted before it is stored.
        ParameterList(*m_SubProgram, &ParserSubProgram::valueParams, &ParserConstantBuffer::valueParams)
            .push_back(ParserValueParameter{name, baseType, ParserNumberToInt(index), columns});
    }
    ReleaseText(name);
}

void ShaderParseContext::AddMatrixParameter(int32_t baseType, float index, char* name, int32_t rows)
{
    if (m_SubProgram != nullptr)
    {
        ParameterList(*m_SubProgram, &ParserSubProgram::matrixParams, &ParserConstantBuffer::matrixParams)
            .push_back(ParserMatrixParameter{name, baseType, ParserNumberToInt(index), rows});
    }
    ReleaseText(name);
}

void ShaderParseContext::AddTextureParameter(char* name, int32_t dimension, bool hasIndex, float index,
                                             bool hasSampler, float samplerIndex)
{
    if (m_SubProgram != nullptr)
    {
        ParserList<ParserTextureParameter>& textures = m_SubProgram->textureParams;
        // Without an index the texture takes the number of textures added before it, so the size
        // must be read before the push. With two textures present the next gets index 2 and,
        // lacking a sampler, sampler 2; an explicit index 5 without a sampler gives 5 for both.
        const int32_t textureIndex = hasIndex ? ParserNumberToInt(index) : static_cast<int32_t>(textures.size());
        const int32_t sampler = hasSampler ? ParserNumberToInt(samplerIndex) : textureIndex;
        textures.push_back(ParserTextureParameter{name, textureIndex, sampler, dimension});
    }
    ReleaseText(name);
}

void ShaderParseContext::AddBufferParameter(float index, char* name)
{
    if (m_SubProgram != nullptr)
        m_SubProgram->bufferParams.push_back(ParserBufferParameter{name, ParserNumberToInt(index)});
    ReleaseText(name);
}

void ShaderParseContext::AddConstantBuffer(char* name, float size)
{
    if (m_SubProgram != nullptr)
    {
        ParserConstantBuffer buffer;
        buffer.name = name;
        buffer.size = ParserNumberToInt(size);
        // From here on this buffer is the last in the list, which makes it the target
        // ParameterList picks for the values that follow.
        m_SubProgram->constantBuffers.push_back(std::move(buffer));
    }
    ReleaseText(name);
}

void ShaderParseContext::AddConstantBufferBinding(char* name, float index)
{
    // Bindings have a list of their own, so adding one does not change which buffer receives later
    // parameters.
    if (m_SubProgram != nullptr)
        m_SubProgram->constantBufferBindings.push_back(ParserConstantBufferBinding{name, ParserNumberToInt(index)});
    ReleaseText(name);
}
}
