/*
 * Turns a parsed pass's render state into device state objects and caches them by key. Convert
 * stores the values, literal or named property, and creates the record for key 0;
 * CollectReferencedNames reads those stored values, so it must run after it. When values come from
 * properties, ComputeStateKey hashes their current numbers, and CreateStateObjects builds a record
 * only for a key it has not seen. The state also owns a reference to each attached program and
 * remembers the keyword sets that failed.
 */
#include "Runtime/Shaders/ShaderPassState.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertyLookups.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "Runtime/Utilities/MurmurHash.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Tessary
{
namespace
{
const uint32_t kHashSeed = 0x9747b28cu;

// Truncated toward zero and clamped; NaN gives the low end. Property values
// are any float a material holds, so no conversion may overflow.
int32_t TruncateClamped(float value, int32_t low, int32_t high)
{
    // The negation is what catches NaN: a plain "value <= low" would be false for it and let it
    // reach the cast.
    if (!(value > float(low)))
        return low;
    // For INT32_MAX the limit rounds up to 2147483648 as a float, so this test stops every value
    // the cast could not hold.
    if (value >= float(high))
        return high;
    return int32_t(value);
}

// The low 8 bits of the truncated value (-1 gives 255).
uint8_t TruncateToByte(float value)
{
    if (std::isnan(value))
        return 0;
    // A double holds both 32-bit limits exactly, which a float does not. Larger values then wrap
    // by their low bits: 256 gives 0 and 300 gives 44.
    const double clamped = std::clamp(double(value), -2147483648.0, 2147483647.0);
    return uint8_t(uint32_t(int32_t(clamped)) & 0xFFu);
}

FloatVal CopyValue(const FloatVal& value)
{
    return value.IsLiteral() ? FloatVal::Literal(value.val) : FloatVal::Property(value.name);
}

// Tells whether the value refers to a property that sheets supply: -1 is no property, and built-in
// names are left out.
bool IsOrdinaryName(int32_t name)
{
    return name != -1 && !ShaderPropertyName(name).IsBuiltin();
}

// A named property never matches, even if its current value equals the literal.
bool IsLiteralValue(const FloatVal& value, float literal)
{
    return value.IsLiteral() && value.val == literal;
}

// A stencil set that is not the literal default (compare Always, keep).
bool IsStencilSetGiven(const StencilValues& set)
{
    return !(IsLiteralValue(set.comp, 8) && IsLiteralValue(set.pass, 0) && IsLiteralValue(set.fail, 0) &&
             IsLiteralValue(set.zFail, 0));
}

bool IsColorFactorOnOwnSide(int32_t src, int32_t dst)
{
    // 3 source colour, 6 one minus source colour as source factor; 2
    // destination colour, 4 one minus destination colour as destination.
    return src == 3 || src == 6 || dst == 2 || dst == 4;
}

// Together with the plain operations 0 to 4, these two ranges fill the 0..35 that
// CreateStateObjects clamps to.
bool IsAdvancedBlendOp(int32_t op) { return op >= 21 && op <= 35; }
bool IsLogicBlendOp(int32_t op) { return op >= 5 && op <= 20; }

// Answers for operations 1 to 4 only and lets the rest through; IsBlendSupported checks the logic
// and advanced ones itself.
bool IsBlendOpSupported(int32_t op, const GraphicsCaps& caps)
{
    if (op == 1)
        return caps.hasBlendSubtract;
    if (op == 2)
        return caps.hasBlendReverseSubtract;
    if (op == 3 || op == 4)
        return caps.hasBlendMinMax;
    return true;
}
}

void AddPropertyName(PropertyNameList& names, int32_t name)
{
    // The list must stay sorted for this search to work, which also keeps it free of duplicates:
    // adding 5 to {3, 7} gives {3, 5, 7}, and adding it again changes nothing.
    auto it = std::lower_bound(names.begin(), names.end(), name);
    if (it == names.end() || *it != name)
        names.insert(it, name);
}

float EvaluateFloatVal(const FloatVal& value, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    if (value.IsLiteral())
        return value.val;
    return LookupFloatProperty(ShaderPropertySheets(material, global), value.name, nullptr);
}

uint32_t ComputeStateKey(const int32_t* names, size_t count, const ShaderPropertySheet* material,
                         const ShaderPropertySheet* global)
{
    const ShaderPropertySheets sheets(material, global);
    // Keys are computed per material; the lists are short.
    float stackValues[64];
    // Up to 64 values fit on the stack, and only a longer list allocates.
    ShaderList<float> heapValues;
    float* values = stackValues;
    if (count > 64)
    {
        heapValues.resize(count);
        values = heapValues.data();
    }
    // Only the values are hashed, in list order, so keys are comparable only between calls with
    // the same list. The bytes count: 0 and -0 give different keys, at the cost of one more
    // record.
    for (size_t i = 0; i < count; ++i)
        values[i] = LookupFloatProperty(sheets, names[i], nullptr);
    return MurmurHash2(values, count * sizeof(float), kHashSeed);
}

PassState::PassState() {}

PassState::~PassState()
{
    // Gives back the references that AttachProgram took over.
    for (Program*& program : m_Programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

void PassState::Convert(const ParserShaderState& state, const ShaderTagMap& passTags,
                        PropertyNameList& shaderUsedNames)
{
    Values& v = m_Values;
    v.srcBlend = CopyValue(state.srcBlend);
    v.dstBlend = CopyValue(state.dstBlend);
    v.srcBlendAlpha = CopyValue(state.srcBlendAlpha);
    v.dstBlendAlpha = CopyValue(state.dstBlendAlpha);
    v.colorMask = CopyValue(state.colorMask);
    v.alphaToMask = CopyValue(state.alphaToMask);
    v.blendOp = CopyValue(state.blendOp);
    v.blendOpAlpha = CopyValue(state.blendOpAlpha);
    v.zWrite = CopyValue(state.zWrite);
    v.zTest = CopyValue(state.zTest);
    v.cull = CopyValue(state.cull);
    v.offsetUnits = CopyValue(state.offsetUnits);
    v.offsetFactor = CopyValue(state.offsetFactor);
    v.readMask = CopyValue(state.stencilReadMask);
    v.writeMask = CopyValue(state.stencilWriteMask);
    for (int32_t face = 0; face < kStencilFaceGroupCount; ++face)
    {
        const ParserStencilOps& ops = state.stencilOps[face];
        v.stencil[face] = StencilValues{CopyValue(ops.comp), CopyValue(ops.pass), CopyValue(ops.fail),
                                        CopyValue(ops.zFail)};
    }

    // A shadow caster's literal unit offset is the text's way of saying
    // "the caster's default bias": the device's shadow set-up adds its own.
    const int32_t lightMode = FindShaderTag(passTags, kLightModeTagID);
    if (IsLiteralValue(v.offsetFactor, 1) && IsLiteralValue(v.offsetUnits, 1) && lightMode != -1 &&
        StrICmp(GetShaderTagName(lightMode), "SHADOWCASTER") == 0)
    {
        v.offsetFactor = FloatVal::Literal(0);
        v.offsetUnits = FloatVal::Literal(0);
    }

    // The reference is kept apart from m_Values and out of m_ReferencedNames, so it does not
    // affect the state key. Its name still counts as used by the shader.
    m_StencilRef = CopyValue(state.stencilRef);
    if (IsOrdinaryName(m_StencilRef.name))
        AddPropertyName(shaderUsedNames, m_StencilRef.name);
    m_GpuProgramID = state.gpuProgramID;

    // No material exists yet, so the global sheet stands in for both. In a new state this becomes
    // the first record, the one FindStateObjects falls back on and IsBlendSupported judges.
    ShaderPropertySheet& global = GetDefaultPassContext().properties;
    CreateStateObjects(0, &global, &global);
}

// Takes over the caller's reference in every case: the program is either stored or, for a slot out
// of range, released. Slot 0 is not a valid slot.
void PassState::AttachProgram(int32_t slot, Program* program)
{
    if (program == nullptr)
        return;
    if (slot <= 0 || slot >= kProgramSlotCount)
    {
        program->Release();
        return;
    }
    if (m_Programs[slot] != nullptr)
        m_Programs[slot]->Release();
    m_Programs[slot] = program;
    // One program without variants is enough, and attaching a better one later does not clear the
    // flag.
    if (!program->HasVariants())
        m_Unsupported = true;
}

void PassState::CollectReferencedNames(PropertyNameList& shaderUsedNames, const ShaderPropertySheet* defaults)
{
    const Values& v = m_Values;
    // Every value that goes into a state object must be listed here. One left out could change in
    // a material without changing the key, and the old objects would stay in use.
    const FloatVal* values[] = {
        &v.srcBlend, &v.dstBlend, &v.srcBlendAlpha, &v.dstBlendAlpha, &v.colorMask, &v.alphaToMask,
        &v.blendOp, &v.blendOpAlpha, &v.zWrite, &v.zTest, &v.cull, &v.offsetUnits, &v.offsetFactor,
        &v.readMask, &v.writeMask,
        &v.stencil[0].comp, &v.stencil[0].pass, &v.stencil[0].fail, &v.stencil[0].zFail,
        &v.stencil[1].comp, &v.stencil[1].pass, &v.stencil[1].fail, &v.stencil[1].zFail,
        &v.stencil[2].comp, &v.stencil[2].pass, &v.stencil[2].fail, &v.stencil[2].zFail,
    };
    m_ReferencedNames.clear();
    for (const FloatVal* value : values)
    {
        if (!IsOrdinaryName(value->name))
            continue;
        // A property used by two states appears twice in this list, which only hashes it twice;
        // the shader's own list keeps it once.
        m_ReferencedNames.push_back(value->name);
        AddPropertyName(shaderUsedNames, value->name);
        // A name without a float default makes ApplyPass compute the key itself; if all names have
        // one, the caller's key is used.
        if (defaults == nullptr || defaults->FindFloatIndex(value->name) < 0)
            m_NeedsEvaluation = true;
    }
}

const StateObjectRecord& PassState::CreateStateObjects(uint32_t key, const ShaderPropertySheet* material,
                                                       const ShaderPropertySheet* global)
{
    // A known key returns before anything is evaluated, so the caller must pass a key that stands
    // for the sheets' current values.
    for (const StateObjectRecord& record : m_StateCache)
    {
        if (record.key == key)
            return record;
    }
    auto value = [&](const FloatVal& val) { return EvaluateFloatVal(val, material, global); };
    const Values& v = m_Values;
    StateObjectRecord record;
    record.key = key;

    GfxBlendState& blend = record.blend;
    // Materials may hold any number, so each is cut to its valid range before it is narrowed: 12.7
    // gives 10, 5.9 gives 5 and -3 gives 0.
    blend.srcBlend = uint8_t(TruncateClamped(value(v.srcBlend), 0, 10));
    blend.dstBlend = uint8_t(TruncateClamped(value(v.dstBlend), 0, 10));
    blend.srcBlendAlpha = uint8_t(TruncateClamped(value(v.srcBlendAlpha), 0, 10));
    blend.dstBlendAlpha = uint8_t(TruncateClamped(value(v.dstBlendAlpha), 0, 10));
    blend.blendOp = uint8_t(TruncateClamped(value(v.blendOp), 0, 35));
    blend.blendOpAlpha = uint8_t(TruncateClamped(value(v.blendOpAlpha), 0, 35));
    blend.renderTargetWriteMask = uint32_t(TruncateClamped(value(v.colorMask), 0, 15));
    record.alphaToMask = value(v.alphaToMask) != 0.0f;

    record.depth.depthWrite = value(v.zWrite) != 0.0f ? 1 : 0;
    record.depth.depthFunc = uint8_t(TruncateClamped(value(v.zTest), 0, 8));

    // Needed before the stencil part, which chooses its sets by the culled face.
    const int32_t cull = TruncateClamped(value(v.cull), 0, 2);
    record.raster.cullMode = cull;
    // The unit offset loses its fraction (1.5 becomes 1), while the slope factor stays a float.
    record.raster.depthBias = TruncateClamped(value(v.offsetUnits), INT32_MIN, INT32_MAX);
    record.raster.slopeScaledDepthBias = value(v.offsetFactor);

    GfxStencilState& stencil = record.stencil;
    stencil.readMask = TruncateToByte(value(v.readMask));
    stencil.writeMask = TruncateToByte(value(v.writeMask));
    const StencilValues& both = v.stencil[kStencilBothFaces];
    const StencilValues* front = &v.stencil[kStencilFrontFaces];
    const StencilValues* back = &v.stencil[kStencilBackFaces];
    // A given both-faces set replaces the two single ones, except on the culled face, which keeps
    // its own. With front faces culled, the back uses the common set and the front its separate
    // one.
    if (IsStencilSetGiven(both))
    {
        front = cull == kCullFront ? &v.stencil[kStencilFrontFaces] : &both;
        back = cull == kCullBack ? &v.stencil[kStencilBackFaces] : &both;
    }
    // A face left at the default writes nothing and keeps the record's initial values; one given
    // face is enough to enable the test.
    if (IsStencilSetGiven(*front))
    {
        stencil.stencilEnable = 1;
        stencil.stencilFuncFront = uint8_t(TruncateClamped(value(front->comp), 0, 8));
        stencil.stencilPassOpFront = uint8_t(TruncateClamped(value(front->pass), 0, 7));
        stencil.stencilFailOpFront = uint8_t(TruncateClamped(value(front->fail), 0, 7));
        stencil.stencilZFailOpFront = uint8_t(TruncateClamped(value(front->zFail), 0, 7));
    }
    if (IsStencilSetGiven(*back))
    {
        stencil.stencilEnable = 1;
        stencil.stencilFuncBack = uint8_t(TruncateClamped(value(back->comp), 0, 8));
        stencil.stencilPassOpBack = uint8_t(TruncateClamped(value(back->pass), 0, 7));
        stencil.stencilFailOpBack = uint8_t(TruncateClamped(value(back->fail), 0, 7));
        stencil.stencilZFailOpBack = uint8_t(TruncateClamped(value(back->zFail), 0, 7));
    }

    // Without a device the record is still cached, since its blend description is what
    // IsBlendSupported reads.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        record.blendState = device.CreateBlendState(record.blend);
        record.depthState = device.CreateDepthState(record.depth);
        record.rasterState = device.CreateRasterState(record.raster);
        record.stencilState = device.CreateStencilState(record.stencil);
    }
    m_StateCache.push_back(record);
    return m_StateCache.back();
}

const StateObjectRecord& PassState::FindStateObjects(uint32_t key) const
{
    for (const StateObjectRecord& record : m_StateCache)
    {
        if (record.key == key)
            return record;
    }
    // An unknown key gets the first record. The cache must not be empty here, so
    // CreateStateObjects has to have run before.
    return m_StateCache.front();
}

bool PassState::IsBlendSupported(const GraphicsCaps& caps) const
{
    // With no record to judge, only the unsupported flag decides.
    if (m_Unsupported || m_StateCache.empty())
        return !m_Unsupported;
    const GfxBlendState& blend = m_StateCache.front().blend;
    const int32_t op = blend.blendOp;
    const int32_t opAlpha = blend.blendOpAlpha;
    if (!caps.hasBlendOwnColorFactors && IsColorFactorOnOwnSide(blend.srcBlend, blend.dstBlend))
        return false;
    // Alpha counts as separate as soon as one factor or the operation differs from colour, even if
    // the result would look the same.
    const bool separateAlpha =
        blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend || opAlpha != op;
    if (separateAlpha && !caps.hasSeparateAlphaBlend)
        return false;
    if (!IsBlendOpSupported(op, caps) || !IsBlendOpSupported(opAlpha, caps))
        return false;
    if (IsLogicBlendOp(op) && !caps.hasBlendLogicOps)
        return false;
    // An advanced operation must stand for colour and alpha alike: this test covers one on the
    // colour side, the next one an advanced alpha operation beside a different colour one.
    if (IsAdvancedBlendOp(op) && (!caps.hasBlendAdvanced || opAlpha != op))
        return false;
    if (IsAdvancedBlendOp(opAlpha) && opAlpha != op)
        return false;
    return true;
}

void PassState::AddFailingKeywords(const ShaderKeywordSet& keywords)
{
    // RecordFailures passes in the programs' whole lists after each failure, so without this
    // search the list would grow with repeats.
    if (std::find(m_FailingKeywords.begin(), m_FailingKeywords.end(), keywords) == m_FailingKeywords.end())
        m_FailingKeywords.push_back(keywords);
}
}
