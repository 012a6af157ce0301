/*
 * Turns a parsed shader, or the errors of a parse, into plain text that can be compared as a
 * string. Small helpers format one value each, and Dumper walks the tree from shader to subshader,
 * pass and subprogram, adding one indented line per item to a single string. Render state is first
 * turned into a list of "name=value" strings, so a pass can be compared with the defaults and
 * print just what differs. The order of the lines is fixed by this code and by the order of the
 * parsed lists, so equal trees give equal text.
 */
#include "ParseTreeDump.h"

#include <vector>

#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

using namespace Tessary;

namespace
{
// %g drops trailing zeros, so 1.0 prints as "1" and 0.5 as "0.5". It also keeps six significant
// digits, so values that differ beyond that look alike.
std::string Number(float value)
{
    return FormatString("%g", value);
}

// Prints the name instead of the ID, since IDs are handed out at run time and would make the text
// depend on what was interned before. -1 means no name and must not be looked up.
std::string PropertyName(int32_t id)
{
    return id == -1 ? std::string("-1") : FormatString("[%s]", ShaderPropertyName::GetName(id));
}

// A state value is either a number or a reference to a property. The brackets keep the two apart:
// "2" is a literal, "[_Cull]" a property.
std::string Value(const FloatVal& value)
{
    return value.IsLiteral() ? Number(value.val) : PropertyName(value.name);
}

std::string Color(const ColorVal& color)
{
    std::string text = "(" + Value(color.comps[0]) + "," + Value(color.comps[1]) + "," + Value(color.comps[2]) + "," +
                       Value(color.comps[3]) + ")";
    // The components are printed even when the whole color comes from a property, so a named color
    // reads as "[_Color](1,1,1,1)".
    return color.name == -1 ? text : PropertyName(color.name) + text;
}

std::string Tags(const ShaderTagMap& tags)
{
    std::string text = "{";
    // The text already holds "{", so a size above 1 means that a tag was written before and a
    // space is needed.
    for (const auto& tag : tags)
        text += FormatString("%s%s=%s", text.size() > 1 ? " " : "", GetShaderTagName(tag.first), GetShaderTagName(tag.second));
    return text + "}";
}

std::string Bindings(const ParserChannelBindings& bindings)
{
    std::string text;
    for (int32_t slot = 0; slot < ParserChannelBindings::kSlotCount; ++slot)
    {
        // Bit n of the mask says whether slot n is bound. A mask of 0x5 lists slots 0 and 2, and
        // sources of unbound slots are not shown.
        if (bindings.boundSlots & (1u << slot))
            text += FormatString("%d<-%d ", slot, bindings.source[slot]);
    }
    // Both masks are printed raw as well, so a mask that disagrees with the listed slots is
    // visible.
    return text + FormatString("slots=0x%x sources=0x%x", bindings.boundSlots, bindings.usedSources);
}

// Gives one string per field, always the same number and in the same order. Pass depends on this,
// because it compares two such lists by index. A field added to the state has to be added here
// too, or a change in it will not show in the dump.
std::vector<std::string> StateFields(const ParserShaderState& state)
{
    std::vector<std::string> fields = {
        "name=" + state.name,
        "zTest=" + Value(state.zTest),
        "zWrite=" + Value(state.zWrite),
        FormatString("alphaTestFunction=%d", state.alphaTestFunction),
        "alphaTestReference=" + Value(state.alphaTestReference),
        "shininess=" + Value(state.shininess),
        "cull=" + Value(state.cull),
        "offsetFactor=" + Value(state.offsetFactor),
        "offsetUnits=" + Value(state.offsetUnits),
        FormatString("lighting=%d", state.lighting),
        "alphaToMask=" + Value(state.alphaToMask),
        "srcBlend=" + Value(state.srcBlend),
        "dstBlend=" + Value(state.dstBlend),
        "srcBlendAlpha=" + Value(state.srcBlendAlpha),
        "dstBlendAlpha=" + Value(state.dstBlendAlpha),
        "blendOp=" + Value(state.blendOp),
        "blendOpAlpha=" + Value(state.blendOpAlpha),
        "colorMask=" + Value(state.colorMask),
        "color=" + Color(state.color),
        "diffuse=" + Color(state.diffuse),
        "ambient=" + Color(state.ambient),
        "specular=" + Color(state.specular),
        "emission=" + Color(state.emission),
        FormatString("separateSpecular=%d", state.separateSpecular),
    };
    // The first group has no face in its name, so the lines read "stencil=", "stencilFront=" and
    // "stencilBack=". The order has to match the face index of stencilOps.
    static const char* const kFaces[kStencilFaceGroupCount] = {"", "Front", "Back"};
    for (int32_t face = 0; face < kStencilFaceGroupCount; ++face)
    {
        const ParserStencilOps& ops = state.stencilOps[face];
        // The c_str() pointers come from temporaries, which live until the end of this full
        // expression. That is long enough for the formatting call.
        fields.push_back(FormatString("stencil%s=pass %s fail %s zFail %s comp %s", kFaces[face], Value(ops.pass).c_str(),
                                      Value(ops.fail).c_str(), Value(ops.zFail).c_str(), Value(ops.comp).c_str()));
    }
    fields.push_back("stencilReadMask=" + Value(state.stencilReadMask));
    fields.push_back("stencilWriteMask=" + Value(state.stencilWriteMask));
    fields.push_back("stencilRef=" + Value(state.stencilRef));
    fields.push_back("fogStart=" + Value(state.fogStart));
    fields.push_back("fogEnd=" + Value(state.fogEnd));
    fields.push_back("fogDensity=" + Value(state.fogDensity));
    fields.push_back("fogColor=" + Color(state.fogColor));
    fields.push_back(FormatString("fogMode=%d", state.fogMode));
    fields.push_back(FormatString("gpuProgramID=%d", state.gpuProgramID));
    fields.push_back(FormatString("colorMaterial=%d", state.colorMaterial));
    fields.push_back("channelBindings=" + Bindings(state.channelBindings));
    fields.push_back("tags=" + Tags(state.tags));
    fields.push_back(FormatString("lod=%d", state.lod));
    return fields;
}

// Collects the dump of one shader. The methods append through Line, each passing the depth of its
// own level.
class Dumper
{
public:
    explicit Dumper(bool fullState) : m_FullState(fullState) {}

    void Line(int depth, const std::string& text)
    {
        // Two spaces for each level, so a state field at depth 3 starts after six.
        m_Text.append(static_cast<size_t>(depth) * 2, ' ');
        m_Text += text;
        m_Text += '\n';
    }

    void Shader(const ParserShader& shader)
    {
        Line(0, FormatString("shader \"%s\"", shader.name.c_str()));
        // "Fallback Off" leaves the name empty, so the flag is tested too. Without it an explicit
        // off would look the same as no fallback at all.
        if (!shader.fallback.empty() || shader.fallbackOff)
            Line(1, FormatString("fallback \"%s\" off=%d", shader.fallback.c_str(), shader.fallbackOff));
        if (!shader.customEditor.empty())
            Line(1, FormatString("customEditor \"%s\"", shader.customEditor.c_str()));
        for (const ParserShaderDependency& dependency : shader.dependencies)
            Line(1, FormatString("dependency \"%s\" = \"%s\"", dependency.name.c_str(), dependency.shaderName.c_str()));
        for (const ParserProperty& property : shader.properties)
            Property(property);
        for (const auto& subShader : shader.subShaders)
        {
            Line(1, FormatString("subshader lod=%d tags=%s", subShader->lod, Tags(subShader->tags).c_str()));
            for (const auto& pass : subShader->passes)
                Pass(*pass);
        }
    }

    // Moves the text out, so it has to be the last call on a dumper.
    std::string Take() { return std::move(m_Text); }

private:
    void Property(const ParserProperty& property)
    {
        // Indexed by the property's kind, so the order has to follow the enum and a new kind needs
        // an entry here.
        static const char* const kKinds[] = {"color", "vector", "float", "range", "texture"};
        std::string text = FormatString("property %s \"%s\" %s flags=0x%x", property.name.c_str(),
                                        property.description.c_str(), kKinds[property.kind], property.flags);
        for (const std::string& attribute : property.attributes)
            text += " [" + attribute + "]";
        text += FormatString(" default=(%s,%s,%s,%s)", Number(property.defaultValue[0]).c_str(),
                             Number(property.defaultValue[1]).c_str(), Number(property.defaultValue[2]).c_str(),
                             Number(property.defaultValue[3]).c_str());
        // The texture name and dimension are printed for textures alone, since they say nothing
        // about the other kinds.
        if (property.kind == kParserPropertyTexture)
            text += FormatString(" texture=\"%s\" dimension=%d", property.defaultTextureName.c_str(), property.textureDimension);
        Line(1, text);
    }

    // The kind decides which derived type the pass has, so it is tested before any cast. A used
    // pass needs just the base, a grab pass is cast to its own type, and everything else is taken
    // to be a normal pass.
    void Pass(const ParserBasePass& pass)
    {
        if (pass.kind == kParserPassUse)
        {
            Line(2, FormatString("usepass \"%s\"", pass.name.c_str()));
            return;
        }
        if (pass.kind == kParserPassGrab)
        {
            const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(pass);
            Line(2, FormatString("grabpass \"%s\" texture=\"%s\" tags=%s", grab.name.c_str(), grab.textureName.c_str(),
                                 Tags(grab.tags).c_str()));
            return;
        }
        const ParserPass& normal = static_cast<const ParserPass&>(pass);
        Line(2, FormatString("pass \"%s\"", normal.name.c_str()));
        const std::vector<std::string> fields = StateFields(normal.state);
        // The defaults go through the same formatting as the pass, so fields are compared as
        // printed text. A difference too small for %g therefore counts as none.
        const std::vector<std::string> defaults = StateFields(ParserShaderState::MakeDefault());
        for (size_t i = 0; i < fields.size(); ++i)
        {
            // A pass that changes nothing but culling prints a single "cull=" line here. In full
            // mode every field is printed, defaults included.
            if (m_FullState || fields[i] != defaults[i])
                Line(3, fields[i]);
        }
        for (const ParserTextureStage& stage : normal.stages)
        {
            // The combiners are printed as eight hex digits, which keeps their packed bytes
            // readable and the columns even.
            std::string text = FormatString("stage %s color=0x%08x alpha=0x%08x", PropertyName(stage.textureName).c_str(),
                                            stage.colorCombiner, stage.alphaCombiner);
            if (stage.hasConstantColor)
                text += " constant=" + Color(stage.constantColor);
            if (stage.usesLightmapMatrix)
                text += " lightmapMatrix";
            Line(3, text);
        }
        // Short names for the program kinds, indexed by kind, so the order has to follow the enum.
        static const char* const kKinds[kParserProgramKindCount] = {"vp", "fp", "gp", "hp", "dp"};
        for (int32_t kind = 0; kind < kParserProgramKindCount; ++kind)
        {
            // Programs are optional, and a null entry means the pass has none of that kind.
            if (normal.programs[kind] == nullptr)
                continue;
            Line(3, FormatString("program \"%s\"", kKinds[kind]));
            for (const ParserSubProgram& subProgram : normal.programs[kind]->subPrograms)
                SubProgram(subProgram);
        }
    }

    void SubProgram(const ParserSubProgram& program)
    {
        Line(4, FormatString("subprogram index=%d keywords=\"%s\" text=\"%s\"", program.gpuProgramIndex,
                             program.keywords.ToString().c_str(), program.programText.c_str()));
        // Skipped when no slot is bound, so most of the text stays free of empty bind lines.
        if (program.channels.boundSlots != 0)
            Line(5, "bind " + Bindings(program.channels));
        // Parameters of the default block are printed at the subprogram's own level, and those of
        // a constant buffer one level deeper under its line. The depth is what tells them apart.
        Parameters(5, program.valueParams, program.matrixParams);
        for (const ParserTextureParameter& texture : program.textureParams)
            Line(5, FormatString("texture [%s] index=%d sampler=%d dimension=%d", texture.name.c_str(), texture.index,
                                 texture.samplerIndex, texture.dimension));
        for (const ParserBufferParameter& buffer : program.bufferParams)
            Line(5, FormatString("buffer [%s] index=%d", buffer.name.c_str(), buffer.index));
        for (const ParserConstantBuffer& buffer : program.constantBuffers)
        {
            Line(5, FormatString("constbuffer \"%s\" size=%d", buffer.name.c_str(), buffer.size));
            Parameters(6, buffer.valueParams, buffer.matrixParams);
        }
        for (const ParserConstantBufferBinding& binding : program.constantBufferBindings)
            Line(5, FormatString("bindcb \"%s\" index=%d", binding.name.c_str(), binding.index));
    }

    // Shared by the default block and the constant buffers. Values come before matrices whatever
    // their order in the source, because the parser keeps them in separate lists.
    void Parameters(int depth, const ParserList<ParserValueParameter>& values, const ParserList<ParserMatrixParameter>& matrices)
    {
        for (const ParserValueParameter& value : values)
            Line(depth, FormatString("value [%s] type=%d index=%d columns=%d", value.name.c_str(), value.baseType, value.index,
                                     value.columns));
        for (const ParserMatrixParameter& matrix : matrices)
            Line(depth, FormatString("matrix [%s] type=%d index=%d rows=%d", matrix.name.c_str(), matrix.baseType, matrix.index,
                                     matrix.rows));
    }

    bool m_FullState;
    std::string m_Text;
};
}

std::string DumpShaderErrors(const ShaderErrors& errors)
{
    std::string text;
    for (const ShaderError& error : errors.GetErrors())
        text += FormatString("%s line %d: %s\n", error.warning ? "warning" : "error", error.line, error.message.c_str());
    return text;
}

// A null shader gives the text "null", so a parse that returned nothing can be compared like any
// other result. With fullState set, passes print every state field instead of just those that
// differ from the defaults.
std::string DumpParseTree(const ParserShader* shader, bool fullState)
{
    if (shader == nullptr)
        return "null\n";
    Dumper dumper(fullState);
    dumper.Shader(*shader);
    return dumper.Take();
}
