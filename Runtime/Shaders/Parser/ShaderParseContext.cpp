/*
 * Builds the parse tree of one shader from actions called as its text is read. Token texts arrive
 * as arena copies; an action that takes one turns it into a string or an ID and releases it.
 * Records under construction wait in members until their End call moves them into the enclosing
 * record, so the matching Begin call has to come first. Render state lives on a stack outside the
 * context, where a block edits its own copy of the state around it. Messages go to the caller's
 * error list.
 */
#include "Runtime/Shaders/Parser/ShaderParseContext.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Tessary
{
namespace
{
// Set by the constructor and cleared by the destructor; CurrentShaderParse dereferences it, so it
// may be called only while a context exists.
ShaderParseContext* s_Current;

const uint64_t kStringArenaSize = 32 * 1024;

// Texts longer than the arena's block go to the heap (label "Shader").
BaseAllocator* StringArenaOverflow()
{
    MemoryManager& manager = GetMemoryManager();
    // The label's allocator is asked for only once the manager is active; before that, or when the
    // label has none, the fallback allocator serves.
    BaseAllocator* allocator = manager.IsActive() ? manager.AllocatorForLabel(kMemShader) : nullptr;
    return allocator != nullptr ? allocator : manager.GetFallbackAllocator();
}

// "Name" and GrabPass names are stored upper-cased (ASCII letters only).
std::string UpperCaseASCII(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Returns 0 for a text that names no flag, which tells BeginProperty to keep it as a plain
// attribute.
uint32_t FindPropertyFlag(const std::string& text)
{
    struct Flag
    {
        const char* name;
        uint32_t bit;
    };
    static const Flag kFlags[] = {
        {"HideInInspector", kPropertyFlagHideInInspector}, {"PerRendererData", kPropertyFlagPerRendererData},
        {"NoScaleOffset", kPropertyFlagNoScaleOffset},     {"Normal", kPropertyFlagNormal},
        {"HDR", kPropertyFlagHDR},                         {"Gamma", kPropertyFlagGamma},
        {"sRGB", kPropertyFlagGamma},
    };
    for (const Flag& flag : kFlags)
    {
        if (StrICmp(text.c_str(), flag.name) == 0)
            return flag.bit;
    }
    return 0;
}

}

int32_t ParserNumberToInt(float value)
{
    // NaN is tested first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds to 2147483648, so the test catches each value too large for
    // the cast: 3e9 gives INT32_MAX, while 2.9 gives 2 and -2.9 gives -2.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

ShaderParseContext& CurrentShaderParse()
{
    return *s_Current;
}

bool ShaderParseContext::IsActive()
{
    return s_Current != nullptr;
}

ShaderParseContext::ShaderParseContext(ShaderErrors& errors, int32_t renderer)
    : m_Errors(errors)
    , m_Renderer(renderer)
    , m_Strings(kStringArenaSize, "ALLOC_TEMP_STRINGS", StringArenaOverflow())
{
    s_Current = this;
    // The stack may already hold records from outside this parse; the depth noted here tells the
    // destructor where its own begin.
    m_StateBase = static_cast<int32_t>(GetParserStateStack().size());
}

ShaderParseContext::~ShaderParseContext()
{
    // Records of blocks an error left open go with the rest of the context.
    ParserList<ParserShaderState*>& stack = GetParserStateStack();
    // With a base of 1 and 3 records left by an error inside a pass, two are deleted and the
    // outermost stays.
    while (static_cast<int32_t>(stack.size()) > m_StateBase)
    {
        DeleteWithLabel(stack.back(), kMemShader);
        stack.pop_back();
    }
    s_Current = nullptr;
}

char* ShaderParseContext::CopyText(const char* text, size_t length)
{
    // The extra byte is for the terminator; the source itself needs none, as only length bytes are
    // read from it.
    char* copy = static_cast<char*>(m_Strings.Allocate(length + 1, 1));
    if (copy == nullptr)
    {
        ReportParseError("memory exhausted");
        return nullptr;
    }
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ShaderParseContext::ReleaseText(char* text)
{
    m_Strings.Deallocate(text);
}

bool ShaderParseContext::IsArenaEmpty() const
{
    // Texts that overflowed to the heap are counted apart from the block, so both have to be gone.
    return m_Strings.IsEmpty() && m_Strings.GetOverflowBytes() == 0;
}

void ShaderParseContext::ReportParseError(const char* text)
{
    AddMessage(FormatString("Parse error: %s", text), line, false);
}

void ShaderParseContext::AddMessage(const std::string& message, int32_t messageLine, bool warning)
{
    m_Errors.AddShaderError(message, messageLine, warning);
}

std::string ShaderParseContext::TakeText(char* text)
{
    std::string result(text != nullptr ? text : "");
    ReleaseText(text);
    return result;
}

int32_t ShaderParseContext::InternPropertyName(const char* name)
{
    // The parse entry runs only once the property names have started.
    ShaderPropertyName id;
    id.Init(name);
    return id.GetID();
}

FloatVal ShaderParseContext::PropertyValue(char* name)
{
    const FloatVal value = FloatVal::Property(InternPropertyName(name));
    ReleaseText(name);
    return value;
}

ColorVal ShaderParseContext::PropertyColor(char* name)
{
    const ColorVal color = ColorVal::Property(InternPropertyName(name));
    ReleaseText(name);
    return color;
}

// ---- Shader level

void ShaderParseContext::SetShaderName(char* text)
{
    root->name = TakeText(text);
    SetCurrentShaderName(root->name);
}

void ShaderParseContext::SetFallback(char* text)
{
    root->fallback = TakeText(text);
}

void ShaderParseContext::SetFallbackOff()
{
    root->fallbackOff = true;
}

void ShaderParseContext::AddDependency(char* name, char* shaderName)
{
    root->dependencies.push_back(ParserShaderDependency{TakeText(name), TakeText(shaderName)});
}

void ShaderParseContext::SetCustomEditor(char* text)
{
    root->customEditor = TakeText(text);
}

// ---- Properties

void ShaderParseContext::AddPropertyAttribute(char* text)
{
    m_PendingAttributes.push_back(TakeText(text));
}

void ShaderParseContext::BeginProperty(char* name)
{
    m_Property = MakeParserRecord<ParserProperty>();
    m_Property->name = TakeText(name);
    // Attributes were queued before the record existed and are sorted here: "hdr" sets bit 4 of
    // flags, while "Foo" stays a text in attributes.
    for (std::string& attribute : m_PendingAttributes)
    {
        const uint32_t flag = FindPropertyFlag(attribute);
        if (flag != 0)
            m_Property->flags |= flag;
        else
            m_Property->attributes.push_back(std::move(attribute));
    }
    // The queue may hold moved-from strings by now and must be emptied, or they would carry over
    // to the next property.
    m_PendingAttributes.clear();
}

void ShaderParseContext::SetPropertyDescription(char* text)
{
    m_Property->description = TakeText(text);
}

void ShaderParseContext::SetPropertyVector(int32_t kind, const ParserVector4& value)
{
    m_Property->kind = kind;
    std::memcpy(m_Property->defaultValue, value.v, sizeof(value.v));
}

void ShaderParseContext::SetPropertyFloat(float value)
{
    m_Property->kind = kParserPropertyFloat;
    m_Property->defaultValue[0] = value;
}

void ShaderParseContext::SetPropertyRange(float value, float minimum, float maximum)
{
    m_Property->kind = kParserPropertyRange;
    // A range from 0 to 1 with value 0.5 is stored as {0.5, 0, 1, 0}: the value comes first, then
    // the limits.
    m_Property->defaultValue[0] = value;
    m_Property->defaultValue[1] = minimum;
    m_Property->defaultValue[2] = maximum;
}

void ShaderParseContext::SetPropertyTextureName(char* text)
{
    m_Property->defaultTextureName = TakeText(text);
}

void ShaderParseContext::SetPropertyTexture(int32_t dimension)
{
    m_Property->kind = kParserPropertyTexture;
    m_Property->textureDimension = dimension;
}

void ShaderParseContext::WarnTextureMatrix(char* name)
{
    // The message reads the name, so it is formatted before the release.
    AddWarning(FormatString("Fixed function texture matrix '%s' used; they don't do anything now", name));
    ReleaseText(name);
}

void ShaderParseContext::EndProperty()
{
    root->properties.push_back(std::move(*m_Property));
    m_Property.reset();
}

// ---- State

ParserShaderState& ShaderParseContext::Top()
{
    return *GetParserStateStack().back();
}

void ShaderParseContext::PushState()
{
    ParserList<ParserShaderState*>& stack = GetParserStateStack();
    // Copies the top record, so the stack must already hold one. It stores pointers: growing it
    // moves no record, and a reference from Top stays valid until that record is popped.
    stack.push_back(TAVIX_NEW(ParserShaderState, kMemShader)(*stack.back()));
}

void ShaderParseContext::PopState()
{
    ParserList<ParserShaderState*>& stack = GetParserStateStack();
    DeleteWithLabel(stack.back(), kMemShader);
    stack.pop_back();
}

void ShaderParseContext::PopBlockState(StateBlock block)
{
    ParserList<ParserShaderState*>& stack = GetParserStateStack();
    // Needs two records, the block's own and the one around it. Only the fields listed for the
    // block are carried out; other changes to the inner record are dropped with it.
    const ParserShaderState& inner = *stack[stack.size() - 1];
    ParserShaderState& outer = *stack[stack.size() - 2];
    switch (block)
    {
        case kMaterialBlock:
            outer.ambient = inner.ambient;
            outer.diffuse = inner.diffuse;
            outer.specular = inner.specular;
            outer.emission = inner.emission;
            outer.shininess = inner.shininess;
            break;
        case kFogBlock:
            outer.fogColor = inner.fogColor;
            outer.fogMode = inner.fogMode;
            outer.fogDensity = inner.fogDensity;
            outer.fogStart = inner.fogStart;
            outer.fogEnd = inner.fogEnd;
            break;
        case kStencilBlock:
            for (int32_t i = 0; i < kStencilFaceGroupCount; ++i)
                outer.stencilOps[i] = inner.stencilOps[i];
            outer.stencilRef = inner.stencilRef;
            outer.stencilReadMask = inner.stencilReadMask;
            outer.stencilWriteMask = inner.stencilWriteMask;
            break;
    }
    // Comes last, as it deletes the record that inner refers to.
    PopState();
}

void ShaderParseContext::SetStateName(char* text)
{
    Top().name = UpperCaseASCII(TakeText(text));
}

void ShaderParseContext::AddTag(char* name, char* value)
{
    const int32_t nameID = GetShaderTagID(name);
    const int32_t valueID = GetShaderTagID(value);
    ReleaseText(name);
    ReleaseText(value);
    // An open grab pass collects its own tags; EndGrabPass moves the pointer away and leaves it
    // null, so later tags go to the state record again. A repeated name overwrites the earlier
    // value.
    ShaderTagMap& tags = m_GrabPass != nullptr ? m_GrabPass->tags : Top().tags;
    tags[nameID] = valueID;
}

void ShaderParseContext::AddChannelBinding(char* sourceName, int32_t target)
{
    const int32_t source = FindParserChannelSource(sourceName);
    ReleaseText(sourceName);
    // TEXCOORD1 (4) to slot 5 passes, as does TANGENT (7) to slot 3; COLOR (2) to slot 0 fails.
    // Generic slots accept any source, even -1 for an unknown name.
    const bool valid = (source == 0 && target == 0)                         // vertex
                       || (target >= 12 && target <= 27)                    // generic attributes
                       || (source == 1 && target == 2)                      // normal
                       || (source == 2 && target == 1)                      // colour
                       || (source >= 3 && source <= 7 && target >= 3 && target <= 11); // texture coordinates
    if (!valid)
    {
        AddMessage(FormatString("Invalid channel binding (%d to %d)", source, target), 0, false);
        return;
    }
    Top().channelBindings.Bind(source, target);
}

// ---- Subshaders and passes

void ShaderParseContext::BeginSubShader()
{
    m_SubShader = MakeParserRecord<ParserSubShader>();
}

void ShaderParseContext::EndSubShader()
{
    // Tags and LOD are read from the top state record, so this must run before the subshader's own
    // record is popped.
    m_SubShader->tags = Top().tags;
    m_SubShader->lod = Top().lod;
    root->subShaders.push_back(std::move(m_SubShader));
}

void ShaderParseContext::BeginPass()
{
    // Stages and programs gather in members because the pass record is made only in EndPass;
    // leftovers of an unfinished pass must not reach this one.
    m_Stages.clear();
    for (ParserPtr<ParserProgram>& slot : m_ProgramSlots)
        slot.reset();
}

void ShaderParseContext::EndPass()
{
    ParserPtr<ParserPass> pass = MakeParserRecord<ParserPass>();
    // Copies the whole state, so this has to run while the pass's record is still on top.
    pass->state = Top();
    pass->name = pass->state.name;
    pass->stages = std::move(m_Stages);
    m_Stages.clear();
    // A slot that no program filled is null and stays null in the pass.
    for (int32_t i = 0; i < kParserProgramKindCount; ++i)
        pass->programs[i] = std::move(m_ProgramSlots[i]);
    m_SubShader->passes.push_back(std::move(pass));
}

void ShaderParseContext::AddUsePass(char* text)
{
    ParserPtr<ParserUsePass> pass = MakeParserRecord<ParserUsePass>();
    pass->name = TakeText(text);
    m_SubShader->passes.push_back(std::move(pass));
}

void ShaderParseContext::BeginGrabPass()
{
    m_GrabPass = MakeParserRecord<ParserGrabPass>();
}

void ShaderParseContext::SetGrabPassName(char* text)
{
    m_GrabPass->name = UpperCaseASCII(TakeText(text));
}

void ShaderParseContext::SetGrabPassTexture(char* text)
{
    m_GrabPass->textureName = TakeText(text);
}

void ShaderParseContext::EndGrabPass()
{
    m_SubShader->passes.push_back(std::move(m_GrabPass));
}

// ---- Texture stages

void ShaderParseContext::BeginTextureStage(char* textureName)
{
    // Starts from the default combiners so that nothing set for the previous stage carries over.
    m_Stage = ParserTextureStage();
    m_Stage.textureName = InternPropertyName(textureName);
    ReleaseText(textureName);
}

void ShaderParseContext::SetStageMatrix(char* name)
{
    // Only this matrix name is recognised, in exact case; any other just draws a warning. Either
    // path releases the name once, here or in WarnTextureMatrix.
    if (std::strcmp(name, "tavix_LightmapMatrix") == 0)
    {
        m_Stage.usesLightmapMatrix = true;
        ReleaseText(name);
        return;
    }
    WarnTextureMatrix(name);
}

void ShaderParseContext::EndTextureStage()
{
    // Stages are appended by value in the order they close; EndPass hands the list to the pass.
    m_Stages.push_back(m_Stage);
}
}
