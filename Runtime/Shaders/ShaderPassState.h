#pragma once
// The render state of a normal shader pass: each fixed-function value is a
// literal or a reference to a material (or global) float property, read
// when the pass is applied; the pass's GPU programs (one slot per program
// kind); and a cache of device state objects, one record per state key.
//
// State key: the hash of the current float values of the properties the
// state reads (ComputeStateKey). Key 0 is the record made when the pass is
// converted, with property references read from the global pass context's
// sheet; the blend capability test reads that record. Values are truncated
// and clamped into the device's ranges when a record is made (blend factors
// 0-10, operations 0-35, colour mask 0-15, comparisons 0-8, cull 0-2,
// stencil operations 0-7, masks to their low 8 bits), so any value a
// material holds gives a valid description.
//
// Threads: main thread (conversion, rendering).

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

class ShaderPropertySheet;
struct GraphicsCaps;

namespace Tessary
{
class Program;

template<class T>
using ShaderList = std::vector<T, StlAllocator<T, kMemShader>>;

// Sorted, unique property name IDs.
typedef ShaderList<int32_t> PropertyNameList;
// Inserts keeping the list sorted and unique.
void AddPropertyName(PropertyNameList& names, int32_t name);

// The device state objects of one state key, with the descriptions they
// were made from (the objects are null while no device exists).
struct StateObjectRecord
{
    uint32_t key = 0;
    GfxBlendState blend;
    bool alphaToMask = false;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
};

// Stencil value sets, indexed by ParserStencilFaces (both, front, back).
struct StencilValues
{
    FloatVal comp;
    FloatVal pass;
    FloatVal fail;
    FloatVal zFail;
};

class PassState
{
public:
    enum { kProgramSlotCount = 6 };

    PassState();
    ~PassState();
    PassState(const PassState&) = delete;
    PassState& operator=(const PassState&) = delete;

    // Copies the values of a parse-tree state (literals stay literals, a
    // property reference keeps only its name); a shadow caster's literal
    // "Offset 1, 1" becomes 0, 0. An ordinary property named by the stencil
    // reference joins shaderUsedNames. Then makes the key-0 record.
    void Convert(const ParserShaderState& state, const ShaderTagMap& passTags, PropertyNameList& shaderUsedNames);

    // Puts a program in its slot (1 vertex .. 5 domain), taking the
    // caller's reference; a program without variants marks the state
    // unsupported.
    void AttachProgram(int32_t slot, Program* program);
    Program* GetProgram(int32_t slot) const
    {
        return slot >= 0 && slot < kProgramSlotCount ? m_Programs[slot] : nullptr;
    }

    // The ordinary property names the render state reads, in value order
    // (blend, depth, raster, stencil); computed by CollectReferencedNames.
    const ShaderList<int32_t>& GetReferencedNames() const { return m_ReferencedNames; }
    // Adds them to the shader's list; needsEvaluation is set when one is
    // not a float property of the shader's default sheet.
    void CollectReferencedNames(PropertyNameList& shaderUsedNames, const ShaderPropertySheet* defaults);
    bool NeedsEvaluation() const { return m_NeedsEvaluation; }

    // The record for the key, made (once) from the values read through the
    // sheets (either may be null) and the device's built-in values.
    const StateObjectRecord& CreateStateObjects(uint32_t key, const ShaderPropertySheet* material,
                                                const ShaderPropertySheet* global);
    // The record for the key; the first record when none has it.
    const StateObjectRecord& FindStateObjects(uint32_t key) const;
    size_t GetStateObjectCount() const { return m_StateCache.size(); }

    // Whether the device can blend as the key-0 record says (and the state
    // is not marked unsupported).
    bool IsBlendSupported(const GraphicsCaps& caps) const;

    bool IsUnsupported() const { return m_Unsupported; }
    void SetUnsupported() { m_Unsupported = true; }
    const ShaderList<ShaderKeywordSet>& GetFailingKeywords() const { return m_FailingKeywords; }
    void AddFailingKeywords(const ShaderKeywordSet& keywords);

    const FloatVal& GetStencilRef() const { return m_StencilRef; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }

    // The render-state values, in the order of the referenced names.
    struct Values
    {
        FloatVal srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha, colorMask, alphaToMask, blendOp, blendOpAlpha;
        FloatVal zWrite, zTest;
        FloatVal cull, offsetUnits, offsetFactor;
        FloatVal readMask, writeMask;
        StencilValues stencil[kStencilFaceGroupCount];
    };
    const Values& GetValues() const { return m_Values; }

private:
    ShaderList<StateObjectRecord> m_StateCache;
    FloatVal m_StencilRef = FloatVal::Literal(0);
    Program* m_Programs[kProgramSlotCount] = {};
    ShaderList<ShaderKeywordSet> m_FailingKeywords;
    bool m_Unsupported = false;
    ShaderList<int32_t> m_ReferencedNames;
    bool m_NeedsEvaluation = false;
    Values m_Values;
    int32_t m_GpuProgramID = -1;
};

// The state key of a list of property names: MurmurHash2 (seed 0x9747b28c)
// over the names' current float values (material, then global sheet, then
// the device's built-in values), in list order.
uint32_t ComputeStateKey(const int32_t* names, size_t count, const ShaderPropertySheet* material,
                         const ShaderPropertySheet* global);

// A render-state value: the literal, or the property's current float.
float EvaluateFloatVal(const FloatVal& value, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
}
