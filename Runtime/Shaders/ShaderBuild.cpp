/*
 * Turns shader text into a runtime shader whose remaining subshaders have passed the support tests
 * for the current device. BuildRuntimeShader parses the text and hands the tree to
 * ConvertParsedShader, which works downwards from subshaders to passes, programs and variants with
 * one ConversionContext shared by the steps. A null from a conversion step means that piece is
 * left out while its parent goes on. Support is judged in a separate sweep, after the fallback's
 * subshaders have joined the shader's own, so both face the same tests. Messages take the shader's
 * name from the parser's current name, which must therefore be set while this code runs.
 */
#include "Runtime/Shaders/ShaderBuild.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImmediateModeBuilder.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Shaders/GpuProgramBlob.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Tessary
{
namespace
{
// What the conversion of one shader needs at every step.
struct ConversionContext
{
    // Inside Tessary the plain name Shader means the runtime shader being built; the asset is
    // written ::Shader.
    Shader& shader;
    // The caller's list. Name lookups receive it, so it must outlive the conversion.
    ShaderDependencyList& dependencies;
    uint32_t flags;
    ShaderErrors& errors;
    // BuildProgram compares this with kGfxRendererNull, for which the device support tests on
    // variants are waived.
    int32_t renderer;
    ::Shader* asset;
};

// The pointer leads into the string behind GetCurrentShaderName, so use it at once and do not keep
// it.
const char* CurrentShaderName()
{
    return GetCurrentShaderName().c_str();
}

// An ID of 0 stands for no asset, so messages can be logged for shaders built from bare text.
int32_t AssetInstanceID(const ::Shader* asset)
{
    return asset != nullptr ? asset->GetInstanceID() : 0;
}

// The runtime shader behind a name, or null (not found, or not parsed).
::Shader* FindShader(const std::string& name, ConversionContext& context)
{
    // The result is the asset, whose GetParsedShader may still be null. Callers that need
    // subshaders have to check both.
    const bool dependenciesOnly = (context.flags & kShaderBuildSearchDependenciesOnly) != 0;
    return FindShaderForParser(name.c_str(), context.dependencies, dependenciesOnly);
}

// --- Default properties ----------------------------------------------------------------

void AddDefaultProperties(const ParserShader& tree, ShaderPropertySheet& sheet)
{
    for (const ParserProperty& property : tree.properties)
    {
        const int32_t name = InternShaderPropertyName(property.name.c_str());
        // A name that could not be interned has no ID to store a value under, so the property is
        // left out of the sheet.
        if (name == -1)
            continue;
        const bool gamma = (property.flags & kPropertyFlagGamma) != 0;
        const float* value = property.defaultValue;
        switch (property.kind)
        {
        case kParserPropertyColor:
            // Colors pass true whatever their flags say, while vectors and floats pass it only
            // when the property carries the gamma flag.
            sheet.SetVector(name, Vector4f(value[0], value[1], value[2], value[3]), true);
            break;
        case kParserPropertyVector:
            sheet.SetVector(name, Vector4f(value[0], value[1], value[2], value[3]), gamma);
            break;
        case kParserPropertyFloat:
        case kParserPropertyRange:
            sheet.SetFloat(name, gamma, value[0]);
            break;
        case kParserPropertyTexture:
        {
            // Stays -1 when the property declares no default texture, which tells the sheet that
            // there is no name to look up.
            int32_t defaultName = -1;
            if (!property.defaultTextureName.empty())
                defaultName = InternShaderPropertyName(property.defaultTextureName.c_str());
            sheet.AddTextureProperty(name, defaultName, property.textureDimension);
            break;
        }
        default:
            break;
        }
    }
}

// --- Programs ---------------------------------------------------------------------------

VertexChannelBindings ToVertexChannelBindings(const ParserChannelBindings& parsed)
{
    VertexChannelBindings bindings;
    for (int32_t slot = 0; slot < ParserChannelBindings::kSlotCount; ++slot)
    {
        const int32_t source = parsed.source[slot];
        // Slots are stored as bytes, so only sources 0 to 254 are kept. A source of 3 stays 3,
        // while -1 or 255 becomes kUnbound.
        bindings.slots[slot] = source >= 0 && source < 0xFF ? uint8_t(source) : uint8_t(VertexChannelBindings::kUnbound);
    }
    bindings.slotMask = parsed.boundSlots;
    bindings.channelMask = parsed.usedSources;
    return bindings;
}

// Picks the vertex channels in order of preference: those the variant already has, then the given
// bindings, then the immediate mode defaults for the device's kind of vertex input. A slotMask of
// 0 counts as no bindings given.
void SetChannelsOrDefault(SubProgram& variant, const VertexChannelBindings& bindings)
{
    if (variant.HasChannels())
        return;
    if (bindings.slotMask != 0)
        variant.SetChannels(bindings);
    else
        variant.SetChannels(ImmediateModeBuilder::MakeDefaultBindings(GetGraphicsCaps().usesGenericVertexInputs));
}

// Tells the device the name and size of each constant buffer. Without a device nothing is
// registered, so variants can still be built then.
void RegisterConstantBuffers(const GpuProgramParameters& parameters)
{
    if (!IsGfxDevice())
        return;
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        GetGfxDevice().SetConstantBufferInfo(buffer.name, buffer.size);
}

// A variant from a decoded program blob.
SubProgram* CreateSubProgramFromBlob(GpuProgramBlobRecord& record)
{
    if (IsGpuProgramTypeUnsupported(int32_t(record.programType)))
        return nullptr;
    // The variant is built from the record's bytes, and the parameters are moved out of the record
    // further down. The record must stay alive until this function returns and should not be used
    // for its parameters afterwards.
    SubProgram* variant = TAVIX_NEW(SubProgram, kMemShader)(
        int32_t(record.programType), reinterpret_cast<const char*>(record.programData.data()),
        record.programData.size(), GetCurrentShaderName());
    variant->SetKeywords(record.keywords);
    SetChannelsOrDefault(*variant, record.channelBindings);
    variant->GetParameters() = std::move(record.parameters);
    RegisterConstantBuffers(variant->GetParameters());
    return variant;
}

// A variant from a subprogram's own text and declarations.
SubProgram* CreateSubProgramFromText(const ParserSubProgram& parsed, int32_t programType)
{
    if (IsGpuProgramTypeUnsupported(programType))
        return nullptr;
    SubProgram* variant = TAVIX_NEW(SubProgram, kMemShader)(programType, parsed.programText.data(),
                                                             parsed.programText.size(), GetCurrentShaderName());
    variant->SetKeywords(parsed.keywords);
    SetChannelsOrDefault(*variant, ToVertexChannelBindings(parsed.channels));

    GpuProgramParameters& parameters = variant->GetParameters();
    // Every Add call below also receives this list, so the variant gathers the names it uses while
    // its parameters are declared.
    dynamic_array<int32_t>* used = &variant->GetUsedNames();
    // The -1 marks a parameter outside any constant buffer. Members of a buffer pass the index
    // that AddConstantBuffer returned instead.
    for (const ParserValueParameter& value : parsed.valueParams)
        parameters.AddVectorParam(value.index, value.baseType, value.columns, value.name.c_str(), -1, used);
    // Matrices have four columns. A declared row count is kept and a missing one becomes 4, so
    // rows 3 gives 3x4 and rows 0 gives 4x4.
    for (const ParserMatrixParameter& matrix : parsed.matrixParams)
        parameters.AddMatrixParam(matrix.index, matrix.baseType, matrix.name.c_str(), matrix.rows > 0 ? matrix.rows : 4,
                                  4, -1, used);
    for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
    {
        // Buffers and their bind points are declared separately and matched by name. The last
        // binding with the name wins, and a buffer without one keeps -1.
        int32_t bindPoint = -1;
        for (const ParserConstantBufferBinding& binding : parsed.constantBufferBindings)
        {
            if (binding.name == buffer.name)
                bindPoint = binding.index;
        }
        const int32_t index = parameters.AddConstantBuffer(buffer.name.c_str(), buffer.size, bindPoint);
        for (const ParserValueParameter& value : buffer.valueParams)
            parameters.AddVectorParam(value.index, value.baseType, value.columns, value.name.c_str(), index, used);
        for (const ParserMatrixParameter& matrix : buffer.matrixParams)
            parameters.AddMatrixParam(matrix.index, matrix.baseType, matrix.name.c_str(),
                                      matrix.rows > 0 ? matrix.rows : 4, 4, index, used);
    }
    RegisterConstantBuffers(parameters);
    parameters.MakeReady();
    for (const ParserTextureParameter& texture : parsed.textureParams)
        parameters.AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(), texture.dimension, used);
    for (const ParserBufferParameter& buffer : parsed.bufferParams)
        parameters.AddBufferParam(buffer.index, buffer.name.c_str(), used);
    return variant;
}

// Makes one variant, or returns null when the device cannot use its program type, in which case
// BuildProgram leaves it out without a message. Missing or unreadable compiled data is not a null
// result: it is logged, and control falls through to the subprogram's own text.
SubProgram* CreateSubProgram(const ParserSubProgram& parsed, ConversionContext& context)
{
    // An index of -1 means the subprogram refers to no compiled data, so the text is used without
    // any message.
    if (parsed.gpuProgramIndex != -1)
    {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        const char* name = context.asset != nullptr ? CurrentShaderName() : "<unknown shader>";
        if (context.asset != nullptr && context.asset->GetSubProgramData(parsed.gpuProgramIndex, &data, &size))
        {
            // The type is looked at before the whole blob is decoded, so a program for another
            // device costs no full read. A type of 0 goes on to the decoder, whose null result
            // leads to the error below.
            const uint32_t type = GetGpuProgramBlobType(data, data + size);
            if (type != 0 && IsGpuProgramTypeUnsupported(int32_t(type)))
                return nullptr;
            GpuProgramBlobRecord* record = ReadGpuProgramBlob(data, data + size);
            if (record != nullptr)
            {
                SubProgram* variant = CreateSubProgramFromBlob(*record);
                // Deleted only now because the variant is built from the record. This also runs
                // when no variant came out of it.
                DeleteGpuProgramBlobRecord(record);
                return variant;
            }
            ErrorStringObject(FormatString("Failed to load GpuProgram from binary shader data in '%s'.", name),
                              AssetInstanceID(context.asset));
        }
        else
        {
            ErrorStringObject(FormatString("Failed to find expected binary shader data in '%s'.", name),
                              AssetInstanceID(context.asset));
        }
    }
    // Inline text carries no program type: creating its device program
    // reports the unknown type.
    return CreateSubProgramFromText(parsed, 0);
}

// Builds the program for one shader kind from its subprograms. The result is never null but may
// hold no variants, for example when each one was skipped. IsPassSupported then rejects the pass
// because the program has no usable variant, which differs from a slot with no program at all.
Program* BuildProgram(int32_t kind, int32_t gpuProgramID, const ParserProgram& parsed, ConversionContext& context)
{
    Program* program = Program::Create(kind, gpuProgramID);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool nullRenderer = context.renderer == kGfxRendererNull;
    for (size_t i = 0; i < parsed.subPrograms.size(); ++i)
    {
        const ParserSubProgram& subProgram = parsed.subPrograms[i];
        // Variants for native shadow maps are dropped on devices without them. The null renderer
        // keeps them.
        if (subProgram.keywords.IsEnabled(kKeywordShadowsNative) && !nullRenderer && !caps.hasNativeShadowMap)
            continue;
        SubProgram* variant = CreateSubProgram(subProgram, context);
        if (variant == nullptr)
            continue;
        // Only the first subprogram's device program is created here, so a failure can show at
        // load time without the cost of creating them all. The others are left to be created
        // later.
        if (i == 0)
            variant->GetOrCreateGpuProgram();
        // A variant whose device program does not exist yet counts as usable, since nothing has
        // shown otherwise. With three subprograms where the first fails to be supported, the other
        // two can still make the program usable.
        const bool usable = variant->GetGpuProgram() == nullptr || variant->IsGpuProgramSupported() || nullRenderer;
        program->AddVariant(variant, usable);
    }
    return program;
}

// --- Passes -----------------------------------------------------------------------------

bool TagValueIs(const ShaderTagMap& tags, int32_t tagID, const char* value)
{
    // Tag values are compared without regard to case, and a missing tag matches nothing.
    const int32_t valueID = FindShaderTag(tags, tagID);
    return valueID != -1 && StrICmp(GetShaderTagName(valueID), value) == 0;
}

// Converts one normal pass with its state, tags and programs. Null means the pass is to be
// skipped; unlike a pass found unsupported later, that never costs the subshader its other passes.
Pass* ConvertNormalPass(const ParserPass& parsed, ConversionContext& context)
{
    if (!GetGraphicsCaps().hasDeferredRenderLoop && TagValueIs(parsed.state.tags, kLightModeTagID, "Deferred"))
        return nullptr;
    Pass* pass = Pass::Create(kPassNormal);
    pass->GetState().Convert(parsed.state, parsed.state.tags, context.shader.GetUsedPropertyNames());
    pass->GetTags() = parsed.state.tags;
    // A lit pass without a LightMode is treated as a Vertex pass. The tag has to be in place
    // before the support sweep, which works out the light mode and decides by this tag what an
    // unsupported pass takes with it.
    if (parsed.state.lighting && FindShaderTag(pass->GetTags(), kLightModeTagID) == -1)
        pass->GetTags()[kLightModeTagID] = kVertexTagID;
    pass->SetName(parsed.name);
    for (int32_t kind = 0; kind < kParserProgramKindCount; ++kind)
    {
        const ParserProgram* program = parsed.programs[kind].get();
        // An empty program is not attached, so its slot stays null. For a vertex or fragment
        // program IsPassSupported then reports it as missing.
        if (program == nullptr || program->subPrograms.empty())
            continue;
        // Parser kinds count from 0 and program slots from 1, so kind 0 goes to slot 1.
        pass->GetState().AttachProgram(kind + 1, BuildProgram(kind + 1, parsed.state.gpuProgramID, *program, context));
    }
    return pass;
}

// Appends the passes a UsePass names; false when it added none.
bool AddUsedPasses(const std::string& text, SubShader& subShader, ConversionContext& context)
{
    // Shader names may contain slashes themselves, so the last one separates the pass:
    // "A/B/SHADOW" gives shader "A/B" and pass "SHADOW". A text such as "/SHADOW" has no shader
    // name and is refused.
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        context.errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false);
        return false;
    }
    const std::string shaderName = text.substr(0, slash);
    const std::string passName = text.substr(slash + 1);
    ::Shader* used = FindShader(shaderName, context);
    const Shader* parsed = used != nullptr ? used->GetParsedShader() : nullptr;
    // No message is added here, yet the false result makes ConvertSubShader drop the whole
    // subshader.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return false;
    bool added = false;
    const SubShader& first = parsed->GetSubShader(0);
    for (int32_t i = 0; i < first.GetPassCount(); ++i)
    {
        Pass* pass = first.GetPass(i);
        // The search goes on after a match, so every pass with this name is added, in the order of
        // the named shader.
        if (pass->GetName() != passName)
            continue;
        // The pass object is shared with the shader it came from, not copied, so this subshader
        // needs a reference of its own. Changing the pass later changes it for both shaders.
        pass->AddRef();
        subShader.AddPass(pass);
        added = true;
    }
    return added;
}

// Converts a grab pass. When no texture name is given, the grab texture name is left as
// Pass::Create set it.
Pass* ConvertGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = Pass::Create(kPassGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(InternShaderPropertyName(parsed.textureName.c_str()));
    return pass;
}

// Converts the passes in the order of the text. A UsePass that adds nothing gives up the entire
// subshader and returns null, while a normal pass that converts to null is just passed over.
SubShader* ConvertSubShader(const ParserSubShader& parsed, ConversionContext& context)
{
    SubShader* subShader = TAVIX_NEW(SubShader, kMemShader)();
    for (const ParserPtr<ParserBasePass>& base : parsed.passes)
    {
        switch (base->kind)
        {
        case kParserPassNormal:
            if (Pass* pass = ConvertNormalPass(static_cast<const ParserPass&>(*base), context))
                subShader->AddPass(pass);
            break;
        case kParserPassUse:
            if (!AddUsedPasses(base->name, *subShader, context))
            {
                TAVIX_DELETE(subShader, kMemShader);
                return nullptr;
            }
            break;
        case kParserPassGrab:
            subShader->AddPass(ConvertGrabPass(static_cast<const ParserGrabPass&>(*base)));
            break;
        default:
            break;
        }
    }
    subShader->GetTags() = parsed.tags;
    subShader->SetLOD(parsed.lod);
    return subShader;
}

// --- Fallback and dependencies ----------------------------------------------------------

void AddFallback(ConversionContext& context)
{
    // Empty also when the text named the shader itself as fallback, because ConvertParsedShader
    // does not store that name.
    const std::string& fallback = context.shader.GetFallbackName();
    if (fallback.empty())
        return;
    ::Shader* found = FindShader(fallback, context);
    if (found == nullptr)
    {
        PrintConsoleMessage("Shader '%s': fallback shader '%s' not found\n", CurrentShaderName(), fallback.c_str());
        return;
    }
    const Shader* parsed = found->GetParsedShader();
    if (parsed == nullptr)
    {
        PrintConsoleMessage("Shader '%s': failed to set fallback shader '%s'\n", CurrentShaderName(), fallback.c_str());
        return;
    }
    // Each subshader gets a new SubShader object, so removing passes during the support sweep
    // works on this shader's list and not on the fallback's. They are appended, so the shader's
    // own subshaders keep the lower indices.
    for (int32_t i = 0; i < parsed->GetSubShaderCount(); ++i)
        context.shader.AddSubShader(TAVIX_NEW(SubShader, kMemShader)(parsed->GetSubShader(i)));
}

// Only reports names that cannot be found; the shader is built all the same.
void CheckDependencies(ConversionContext& context)
{
    for (const ShaderDependency& dependency : context.shader.GetDependencies())
    {
        if (FindShader(dependency.shaderName, context) == nullptr)
            PrintConsoleMessage("Shader '%s': dependency '%s' shader '%s' not found\n", CurrentShaderName(),
                                dependency.name.c_str(), dependency.shaderName.c_str());
    }
}

// --- Support ----------------------------------------------------------------------------

bool ProgramIsUsable(const PassState& state, int32_t slot)
{
    const Program* program = state.GetProgram(slot);
    return program != nullptr && program->HasUsableVariants();
}

// Tells whether the device can run a pass. Missing vertex or fragment programs are printed,
// whereas a program without usable variants or an unsupported blend set-up fails without a message
// from here.
bool IsPassSupported(const Pass& pass, const GraphicsCaps& caps)
{
    if (pass.GetKind() == kPassGrab)
        return caps.hasRenderTextures;
    const PassState& state = pass.GetState();
    if (state.GetProgram(kShaderVertex) == nullptr)
    {
        PrintConsoleMessage("WARNING: Shader Unsupported: '%s' - Pass '%s' has no vertex shader\n",
                            CurrentShaderName(), pass.GetName().c_str());
        return false;
    }
    if (state.GetProgram(kShaderFragment) == nullptr)
    {
        PrintConsoleMessage("WARNING: Shader Unsupported: '%s' - Pass '%s' has no fragment shader\n",
                            CurrentShaderName(), pass.GetName().c_str());
        return false;
    }
    // Starts at 1, the first slot ConvertNormalPass fills. Optional stages may be empty, but one
    // that is present must be usable.
    for (int32_t slot = 1; slot < PassState::kProgramSlotCount; ++slot)
    {
        if (state.GetProgram(slot) != nullptr && !ProgramIsUsable(state, slot))
            return false;
    }
    return state.IsBlendSupported(caps);
}

// Decides how far the loss of an unsupported pass reaches. Grab passes are asked too, so one
// without a LightMode tag takes its subshader with it on a device that lacks render textures.
bool UnsupportedPassDropsSubShader(const Pass& pass)
{
    const int32_t lightMode = FindShaderTag(pass.GetTags(), kLightModeTagID);
    return lightMode == -1 || lightMode == kVertexTagID || lightMode == kVertexLMTagID ||
           lightMode == kVertexLMRGBMTagID;
}

// False when the whole subshader is unsupported.
bool RemoveUnsupportedPasses(SubShader& subShader, const GraphicsCaps& caps)
{
    uint32_t removedPaths = 0;
    bool removedAny = false;
    for (int32_t i = 0; i < subShader.GetPassCount();)
    {
        Pass& pass = *subShader.GetPass(i);
        // Must run for every pass before its light mode is read, both below and in the second
        // loop.
        pass.ComputeLightMode();
        if (IsPassSupported(pass, caps))
        {
            ++i;
            continue;
        }
        // The subshader may already have lost passes at this point. That does not matter, since
        // the caller removes it on false.
        if (UnsupportedPassDropsSubShader(pass))
            return false;
        const int32_t path = GetLightModeRenderingPath(pass.GetLightMode());
        // Passes outside every rendering path (shadow casters, meta) take
        // only themselves with them.
        if (path != kShaderPathNone)
            removedPaths |= 1u << path;
        // The index is not advanced, because the next pass moves into this place.
        subShader.RemovePass(i);
        removedAny = true;
    }
    // A rendering path with one pass missing would draw incompletely, so its remaining passes go
    // as well. If a pass of path 2 was removed, the mask has the value 4 and every other pass of
    // path 2 is removed here, including those the first loop had accepted.
    for (int32_t i = 0; removedPaths != 0 && i < subShader.GetPassCount();)
    {
        const int32_t path = GetLightModeRenderingPath(subShader.GetPass(i)->GetLightMode());
        if (path != kShaderPathNone && (removedPaths & (1u << path)) != 0)
            subShader.RemovePass(i);
        else
            ++i;
    }
    // One call covers both loops, since the second removes passes only after the first has removed
    // one.
    if (removedAny)
        subShader.SetUpAfterLoad();
    if (subShader.GetPassCount() == 0)
    {
        PrintConsoleMessage("WARNING: Shader Unsupported: '%s' - All passes removed\n", CurrentShaderName());
        return false;
    }
    return true;
}
}

void RemoveUnsupportedSubShaders(Shader& shader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Walking backwards keeps the indices valid: removing subshader 1 of 0 to 2 moves only
    // subshader 2, which has already been tested.
    for (int32_t i = shader.GetSubShaderCount() - 1; i >= 0; --i)
    {
        if (!RemoveUnsupportedPasses(shader.GetSubShader(i), caps))
            shader.RemoveSubShader(i);
    }
}

// The steps depend on their order: the fallback name is stored before AddFallback reads it, and
// unsupported subshaders go before names are collected. The caller owns the result and has to
// handle one without subshaders.
Shader* ConvertParsedShader(const ParserShader& tree, ShaderDependencyList& dependencies, uint32_t flags,
                            ShaderErrors& errors, int32_t renderer, ::Shader* asset)
{
    // With the flag set, the list is what names are searched in, so clearing it would leave every
    // fallback and UsePass unresolved.
    if ((flags & kShaderBuildSearchDependenciesOnly) == 0)
        dependencies.clear();
    Shader* shader = TAVIX_NEW(Shader, kMemShader)();
    ConversionContext context{*shader, dependencies, flags, errors, renderer, asset};

    if (!tree.fallback.empty() && tree.fallback == tree.name)
        errors.AddShaderError(FormatString("can't fallback to the same shader name '%s'", tree.fallback.c_str()), 0,
                              true);
    else
        shader->SetFallbackName(tree.fallback);
    shader->SetCustomEditorName(tree.customEditor);
    for (const ParserShaderDependency& dependency : tree.dependencies)
        shader->GetDependencies().push_back(ShaderDependency{dependency.name, dependency.shaderName});

    AddDefaultProperties(tree, shader->GetDefaultProperties());
    for (const ParserPtr<ParserSubShader>& parsed : tree.subShaders)
    {
        if (SubShader* subShader = ConvertSubShader(*parsed, context))
            shader->AddSubShader(subShader);
    }
    AddFallback(context);
    CheckDependencies(context);
    RemoveUnsupportedSubShaders(*shader);

    for (int32_t s = 0; s < shader->GetSubShaderCount(); ++s)
    {
        SubShader& subShader = shader->GetSubShader(s);
        for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        {
            Pass* pass = subShader.GetPass(p);
            // Passes shared through UsePass were converted for another shader, so this is where
            // the names they refer to reach this one. Grab passes are skipped.
            if (pass->GetKind() == kPassNormal)
                pass->GetState().CollectReferencedNames(shader->GetUsedPropertyNames(), &shader->GetDefaultProperties());
        }
    }
    return shader;
}

// The caller owns the shader returned. When a tree pointer is given, it receives the tree even if
// the shader comes out null, and is emptied when the text does not parse.
Shader* BuildRuntimeShader(const char* text, size_t length, ShaderDependencyList& dependencies, uint32_t flags,
                           ParserPtr<ParserShader>* tree, ShaderErrors& errors, int32_t renderer, ::Shader* asset)
{
    errors.RemoveNonProgramErrors();
    ParserPtr<ParserShader> parsed = ParseShader(text, length, renderer, errors);
    if (parsed == nullptr)
    {
        if (tree != nullptr)
            tree->reset();
        return nullptr;
    }
    Shader* shader = nullptr;
    if (!errors.HasErrors())
        shader = ConvertParsedShader(*parsed, dependencies, flags, errors, renderer, asset);
    // Read before the tree is moved to the caller, after which parsed is null.
    const bool fallbackOff = parsed->fallbackOff;
    if (tree != nullptr)
        *tree = std::move(parsed);
    if (shader == nullptr || shader->GetSubShaderCount() > 0)
        return shader;

    // A shader that says it wants no fallback may end up with no subshaders by choice, so only the
    // others get a message.
    if (!fallbackOff)
    {
        if (asset == nullptr || asset->IsPersistent())
            errors.AddShaderError("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)", 0,
                                  true);
        else
            errors.AddShaderError(
                "Shader is not supported. Are you creating a fixed function shader using Material(string) constructor?",
                0, true);
    }
    // A runtime shader with no subshaders is not handed out, so callers need to test only for
    // null.
    TAVIX_DELETE(shader, kMemShader);
    return nullptr;
}
}
