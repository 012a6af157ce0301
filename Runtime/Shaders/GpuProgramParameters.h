#pragma once
// GpuProgramParameters: what one GPU program reads — value parameters of its
// default block and of its constant buffers, textures, buffers and the
// per-draw built-in matrices — and the packing of the values a draw needs
// into a parameter buffer that the back ends (and the threaded device)
// replay.
//
// Building: a back end (or the program blob reader) adds parameters in any
// order; names are interned as ShaderPropertyName IDs. Any vector, matrix
// or texture add marks the record changed; MakeReady then sorts each value
// list by name ID and rebuilds the lookup keys (both preparing operations
// make the record ready themselves). The values A (value type), rows and
// columns belong to the back end's layout and are carried as given.
//
// Parameter buffer (all integers 32-bit little-endian), appended by
// PrepareValues:
//   1. a value block for the default block, then one per constant buffer:
//      entries {int32 position in the sorted list; value} closed by -1.
//      A matrix (matrix flag or array size above 1) is 64 bytes, a scalar
//      (one column, not a matrix) 16 bytes {x, 0, 0, 0}, anything else 16.
//   2. the texture block: int32 count, then count GfxTextureBinding entries
//      {texture unit, sampler, texture ID} of 12 bytes.
//   3. (PrepareValues only) per buffer parameter {int32 position, int32 buffer}.
//   4. int32 -1.
//
// Threads: built on the thread that creates the program; prepared on the
// thread that draws (main thread).

#include <cstdint>
#include <vector>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"

class GfxDevice;
class ShaderPropertySheet;

// Where PrepareValues put values that may change after recording (values
// that did not come from the local sheet), so a recorded display list can
// refresh them at each call.
struct ParameterPatch
{
    int32_t sourceIndex;  // value offset in the sheet or built-in index; -1 when not found
    int32_t name;         // property name ID (an entry's built-in default name for textures served by it)
    uint64_t position;    // byte position of the value in the buffer plus the base offset
    int32_t word0;        // textures: texture unit; else 0
    int32_t word1;        // textures: sampler; else 0
};
static_assert(sizeof(ParameterPatch) == 24);

struct ParameterPatchList
{
    enum Kind
    {
        kFloats = 0,
        kVectors,
        kMatrices,
        kTextures,
        kBuffers,
        kKindCount
    };
    dynamic_array<ParameterPatch> patches[kKindCount];

    void Clear()
    {
        for (dynamic_array<ParameterPatch>& list : patches)
            list.clear();
    }
};

class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        int32_t name;
        int32_t index;      // uniform location or byte offset in the back end's buffer
        int32_t arraySize;  // 1 as added here; above 1 packs as a matrix
        int32_t type;       // the back end's value type code
        uint8_t rowCount;
        uint8_t columnCount;
        uint8_t isMatrix;
    };
    struct TextureParameter
    {
        int32_t name;
        int32_t index;      // texture unit or argument index
        int32_t samplerIndex;
        int32_t dimension;  // TextureDimension; 5: any
    };
    struct BufferParameter
    {
        int32_t name;
        int32_t index;
        int32_t value0;     // passed through for the back end (counter binding)
        int32_t value1;     // (counter offset)
    };
    // A random-write image the program reads or writes, at its binding unit.
    struct ImageParameter
    {
        int32_t name;
        int32_t binding;
    };
    typedef dynamic_array<ValueParameter> ValueParameterList;
    struct ConstantBuffer
    {
        int32_t name;
        ValueParameterList values;
        int32_t size;       // bytes, a multiple of 16
        int32_t bindPoint;  // -1: none known
    };
    typedef std::vector<ConstantBuffer, StlAllocator<ConstantBuffer, kMemShader>> ConstantBufferList;
    struct BuiltinMatrixParam
    {
        int32_t index = -1;  // -1: the program does not read this matrix
        int16_t rowCount = 0;
        int16_t columnCount = 0;
        uint32_t constantBufferKey = 0;  // 0: default block; else buffer name ID | size << 16
    };
    enum Status
    {
        kStatusEmpty = 0,
        kStatusDirty = 1,
        kStatusReady = 2,
    };
    // Buffer bindings beyond this are refused: no back end has more.
    enum { kMaxBufferBindings = 64 };

    GpuProgramParameters();

    // --- Building --------------------------------------------------------------------
    // constantBuffer -1 adds to the default block, else to that constant
    // buffer (an index it does not have is refused, logged). usedNames
    // (optional): ordinary names and -1 are inserted keeping the list
    // sorted and unique.
    void AddVectorParam(int32_t index, int32_t type, int32_t columns, const char* name, int32_t constantBuffer = -1,
                        dynamic_array<int32_t>* usedNames = nullptr);
    // The six per-draw instance matrices ("glstate_matrix_mvp", ...) fill
    // their built-in slot instead of becoming a parameter.
    void AddMatrixParam(int32_t index, int32_t type, const char* name, int32_t rows, int32_t columns,
                        int32_t constantBuffer = -1, dynamic_array<int32_t>* usedNames = nullptr);
    void AddTextureParam(int32_t index, int32_t samplerIndex, const char* name, int32_t dimension,
                         dynamic_array<int32_t>* usedNames = nullptr);
    // On an OpenGL-family real device the record goes to position index
    // (the list padded with {-1, 0, -1, -1}), elsewhere it is appended. An
    // index outside 0-63 is refused with a logged error. Does not mark the
    // record changed.
    void AddBufferParam(int32_t index, const char* name, dynamic_array<int32_t>* usedNames = nullptr,
                        int32_t value0 = -1, int32_t value1 = -1);
    // A constant buffer (size rounded up to a multiple of 16); returns its
    // index for AddVectorParam / AddMatrixParam.
    int32_t AddConstantBuffer(const char* name, int32_t size, int32_t bindPoint = -1);
    // Binds the constant buffer of that name (none: ignored).
    void SetConstantBufferBindPoint(const char* name, int32_t bindPoint);
    // A random-write image (does not mark the record changed).
    void AddImageParam(const char* name, int32_t binding);
    // The binding of each atomic counter buffer the program uses, in the
    // program's buffer order; a back end fills it directly.
    dynamic_array<int32_t>& GetAtomicCounterBindings() { return m_AtomicCounterBindings; }
    const dynamic_array<int32_t>& GetAtomicCounterBindings() const { return m_AtomicCounterBindings; }

    // --- Preparing values ------------------------------------------------------------
    // Sorts the value lists by name ID and rebuilds the lookup keys when the
    // record changed; returns the record.
    GpuProgramParameters& MakeReady();
    // MakeReady's revision, without the call while nothing was added since
    // the last one (the per-draw check of packed values).
    uint32_t GetReadyRevision()
    {
        return m_Status == kStatusReady && m_MaxPreparedSizeKnown ? m_Revision : MakeReady().GetRevision();
    }

    // Appends the program's values for a draw: each value from the local
    // sheet, else the global sheet, else the device's built-in values (for
    // built-in names), else zero (matrices: identity); each texture by name
    // and dimension, the dimension's default texture when none is set;
    // each buffer. With patches, values not taken from the local sheet get
    // a patch record, and a texture found nowhere sets *missingTexture
    // (which is otherwise left false). Either sheet may be null.
    void PrepareValues(const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet,
                       dynamic_array<uint8_t>& buffer, uint64_t baseOffset, ParameterPatchList* patches,
                       bool* missingTexture);
    // Appends only what the sheet holds: values it has, textures it sets
    // with a matching dimension; no buffers.
    void PrepareOverrideValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& buffer);

    // --- Reading ---------------------------------------------------------------------
    Status GetStatus() const { return m_Status; }
    // Changes whenever MakeReady finds parameters added since its last
    // call: values packed under an older revision no longer fit.
    uint32_t GetRevision() const { return m_Revision; }
    const ValueParameterList& GetValueParams() const { return m_ValueParams; }
    const dynamic_array<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const ConstantBufferList& GetConstantBuffers() const { return m_ConstantBuffers; }
    const dynamic_array<ImageParameter>& GetImageParams() const { return m_ImageParams; }
    const BuiltinMatrixParam& GetBuiltinMatrixParam(BuiltinShaderInstanceMatrixParam which) const
    {
        return m_BuiltinMatrixParams[which];
    }
    // After MakeReady: the value parameter of that name, null when none;
    // constantBuffer (optional) receives its list (-1 the default block).
    const ValueParameter* FindValueParam(int32_t name, int32_t* constantBuffer) const;

    typedef std::vector<int32_t, StlAllocator<int32_t, kMemShader>> BackendVector;
    // The back ends' own bookkeeping, which this record only keeps.
    dynamic_array<int32_t>& GetBackendArray() { return m_BackendArray; }
    BackendVector& GetBackendVector() { return m_BackendVector; }

private:
    ValueParameterList* SelectList(int32_t constantBuffer, const char* name);
    void AddValueParam(int32_t index, int32_t type, int32_t name, int32_t rows, int32_t columns, bool isMatrix,
                       int32_t constantBuffer, dynamic_array<int32_t>* usedNames);
    size_t ComputeMaxPreparedSize() const;

    ValueParameterList m_ValueParams;
    dynamic_array<uint64_t> m_Keys;
    dynamic_array<TextureParameter> m_TextureParams;
    dynamic_array<BufferParameter> m_BufferParams;
    ConstantBufferList m_ConstantBuffers;
    dynamic_array<ImageParameter> m_ImageParams;
    dynamic_array<int32_t> m_AtomicCounterBindings;
    dynamic_array<int32_t> m_BackendArray;
    BackendVector m_BackendVector;
    BuiltinMatrixParam m_BuiltinMatrixParams[kShaderInstanceMatCount];
    Status m_Status = kStatusEmpty;
    uint32_t m_Revision = 0;
    // Bytes PrepareValues appends at most; recomputed when stale.
    size_t m_MaxPreparedSize = 0;
    bool m_MaxPreparedSizeKnown = false;
};

// Hands a texture block of a parameter buffer to the device's SetTextures
// (when its count is not 0) and returns the position just past it.
const uint8_t* ApplyTextureBlock(const uint8_t* block, GfxDevice& device, ShaderType stage);
