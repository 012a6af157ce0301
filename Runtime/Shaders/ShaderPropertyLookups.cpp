/*
 * Resolves a shader property name to its current float, vector, matrix, texture or buffer by
 * trying sources in a fixed order. The device's built-in values come first when the bits of the
 * name mark it as one, then the material's sheet, then the global sheet, and last a fallback;
 * buffers have no built-in stage. An optional source word reports which place answered and at what
 * index. Vectors and matrices come back by reference, so a result must not be used after the
 * sheet, device or caller's default that holds it is gone.
 */
#include "Runtime/Shaders/ShaderPropertyLookups.h"

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
// Has static storage because GetDefaultShaderMatrix hands out a reference to it.
const Matrix4x4f s_IdentityMatrix = Matrix4x4f::identity();

inline bool HasTopBits(int32_t name, int32_t bits)
{
    // The uninitialised marker is ruled out first so that its bits are not read as a type. The
    // masked bits must equal the wanted type exactly; sharing some of them is not enough.
    return name != ShaderPropertyName::kNotInitialized && (name & ShaderPropertyName::kBuiltinTypeMask) == bits;
}
inline int32_t BuiltinIndex(int32_t name) { return name & ShaderPropertyName::kBuiltinIndexMask; }

inline void SetSource(uint64_t* source, ShaderPropertySource from, int32_t index)
{
    // Callers that do not need the source pass null.
    if (source != nullptr)
        *source = MakeShaderPropertySourceWord(from, index);
}

// The value offset of the name in the kind's range of the material sheet,
// then of the global sheet; from receives which.
int32_t FindInSheets(const ShaderPropertySheets& sheets, ShaderPropertyKind kind, int32_t name,
                     const ShaderPropertySheet*& sheet, ShaderPropertySource& from)
{
    // The material is asked first, so its entry hides a global one of the same name and kind, even
    // when the value is zero. An offset of 0 is a valid hit, and it has meaning only in the sheet
    // returned with it. On a miss, sheet and from keep what the caller put in them.
    if (sheets.material != nullptr)
    {
        const int32_t offset = sheets.material->FindValueOffset(kind, name);
        if (offset >= 0)
        {
            sheet = sheets.material;
            from = kShaderPropertyFromMaterial;
            return offset;
        }
    }
    if (sheets.global != nullptr)
    {
        const int32_t offset = sheets.global->FindValueOffset(kind, name);
        if (offset >= 0)
        {
            sheet = sheets.global;
            from = kShaderPropertyFromGlobal;
            return offset;
        }
    }
    return -1;
}

inline bool DimensionMatches(int32_t dimension, int32_t requested)
{
    // The wildcard works only on the requested side: a request for any dimension accepts every
    // texture, while a specific request needs an equal dimension.
    return requested == kTexDimAny || dimension == requested;
}

// The device's built-in texture of a built-in texture name, when it holds
// one of the dimension; 0 otherwise.
TextureID FindBuiltinTexture(const BuiltinParamValues* builtins, int32_t name, int32_t dimension)
{
    // The index is checked against the table size before it is used, so a name with the texture
    // bits but too large an index counts as not found.
    if (builtins == nullptr || !HasTopBits(name, ShaderPropertyName::kBuiltinTextureMask) ||
        BuiltinIndex(name) >= kShaderTexCount)
        return 0;
    const BuiltinTextureRecord& slot = builtins->GetTextureParam(BuiltinShaderTextureParam(BuiltinIndex(name)));
    return slot.textureID != 0 && DimensionMatches(slot.dimension, dimension) ? slot.textureID : 0;
}
}

ShaderPropertySheets::ShaderPropertySheets(const ShaderPropertySheet* materialSheet,
                                           const ShaderPropertySheet* globalSheet)
    : material(materialSheet), global(globalSheet)
{
    // Without a device no built-in values are picked up, and the lookups go straight to the
    // sheets. The pointer refers to the device's own values, so this object should not be kept
    // beyond the device's life.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        builtins = &device->GetBuiltinParamValues();
}

const Matrix4x4f& GetDefaultShaderMatrix() { return s_IdentityMatrix; }

float LookupFloatProperty(const ShaderPropertySheets& sheets, int32_t name, uint64_t* source)
{
    if (name == ShaderPropertyName::kNotInitialized)
    {
        SetSource(source, kShaderPropertyNoName, -1);
        return 0.0f;
    }
    // A built-in name is answered here before the sheets are consulted, so a sheet entry of that
    // name has no effect while a device exists. A name whose index is out of range falls through
    // to the sheets.
    if (sheets.builtins != nullptr && HasTopBits(name, ShaderPropertyName::kBuiltinVectorMask) &&
        BuiltinIndex(name) < kShaderVecCount)
    {
        SetSource(source, kShaderPropertyFromBuiltin, BuiltinIndex(name));
        // Built-in values are stored as vectors, so a float read takes the first component: (2, 5,
        // 0, 1) gives 2.
        return sheets.builtins->GetVectorParam(BuiltinShaderVectorParam(BuiltinIndex(name))).x;
    }
    const ShaderPropertySheet* sheet = nullptr;
    // FindInSheets leaves this untouched on a miss, so the starting value is what gets reported,
    // together with offset -1.
    ShaderPropertySource from = kShaderPropertyNotFound;
    const int32_t offset = FindInSheets(sheets, kShaderPropertyFloat, name, sheet, from);
    SetSource(source, from, offset);
    return offset >= 0 ? sheet->GetFloatValue(offset) : 0.0f;
}

const Vector4f& LookupVectorProperty(const ShaderPropertySheets& sheets, int32_t name, const Vector4f& defaultValue,
                                     uint64_t* source)
{
    if (name == ShaderPropertyName::kNotInitialized)
    {
        SetSource(source, kShaderPropertyNoName, -1);
        return defaultValue;
    }
    // Uses the same built-in range as the float lookup, but returns the whole vector.
    if (sheets.builtins != nullptr && HasTopBits(name, ShaderPropertyName::kBuiltinVectorMask) &&
        BuiltinIndex(name) < kShaderVecCount)
    {
        SetSource(source, kShaderPropertyFromBuiltin, BuiltinIndex(name));
        return sheets.builtins->GetVectorParam(BuiltinShaderVectorParam(BuiltinIndex(name)));
    }
    const ShaderPropertySheet* sheet = nullptr;
    ShaderPropertySource from = kShaderPropertyNotFound;
    const int32_t offset = FindInSheets(sheets, kShaderPropertyVector, name, sheet, from);
    SetSource(source, from, offset);
    return offset >= 0 ? sheet->GetVectorValue(offset) : Vector4f::zero;
}

const Matrix4x4f& LookupMatrixProperty(const ShaderPropertySheets& sheets, int32_t name,
                                       const Matrix4x4f& defaultValue, uint64_t* source)
{
    if (name == ShaderPropertyName::kNotInitialized)
    {
        SetSource(source, kShaderPropertyNoName, -1);
        return defaultValue;
    }
    if (sheets.builtins != nullptr && HasTopBits(name, ShaderPropertyName::kBuiltinMatrixMask) &&
        BuiltinIndex(name) < kShaderMatCount)
    {
        SetSource(source, kShaderPropertyFromBuiltin, BuiltinIndex(name));
        return sheets.builtins->GetMatrixParam(BuiltinShaderMatrixParam(BuiltinIndex(name)));
    }
    const ShaderPropertySheet* sheet = nullptr;
    ShaderPropertySource from = kShaderPropertyNotFound;
    const int32_t offset = FindInSheets(sheets, kShaderPropertyMatrix, name, sheet, from);
    SetSource(source, from, offset);
    // The default is returned by reference, so a temporary passed for it lasts only until the end
    // of the calling expression.
    return offset >= 0 ? sheet->GetMatrixValue(offset) : defaultValue;
}

TextureID LookupTextureProperty(const ShaderPropertySheets& sheets, int32_t name, int32_t dimension,
                                uint64_t* source, int32_t* sourceName)
{
    // Set up front so that every exit reports a name; only the default-name fallback below
    // replaces it.
    if (sourceName != nullptr)
        *sourceName = name;
    if (name == ShaderPropertyName::kNotInitialized)
    {
        SetSource(source, kShaderPropertyNoName, -1);
        return GetDefaultTextureID(dimension);
    }
    // An ID of 0 means no texture, so an empty built-in slot or one of another dimension lets the
    // search go on in the sheets.
    if (const TextureID builtin = FindBuiltinTexture(sheets.builtins, name, dimension))
    {
        SetSource(source, kShaderPropertyFromBuiltin, BuiltinIndex(name));
        return builtin;
    }
    const ShaderPropertySheet* const order[2] = {sheets.material, sheets.global};
    for (int32_t i = 0; i < 2; ++i)
    {
        const ShaderPropertySheet* sheet = order[i];
        // A null sheet is treated like one without the property.
        const int32_t offset = sheet != nullptr ? sheet->FindPropertyOffset(name) : -1;
        if (offset < 0)
            continue;
        const TexturePropertyRecord& record = sheet->GetTextureRecord(offset);
        // Finding the entry is not enough: it must hold a texture of the wanted dimension. If the
        // material has a 2D texture and a cube is requested, the entry's default name is tried as
        // a cube, and then the global sheet gets its turn.
        if (record.textureID != 0 && DimensionMatches(record.dimension, dimension))
        {
            SetSource(source, i == 0 ? kShaderPropertyFromMaterial : kShaderPropertyFromGlobal, offset);
            return record.textureID;
        }
        if (const TextureID fallback = FindBuiltinTexture(sheets.builtins, record.defaultName, dimension))
        {
            // The reported index and name are those of the default texture, since that is where
            // the value came from, not the sheet entry that led to it.
            SetSource(source, kShaderPropertyFromBuiltin, BuiltinIndex(record.defaultName));
            if (sourceName != nullptr)
                *sourceName = record.defaultName;
            return fallback;
        }
    }
    SetSource(source, kShaderPropertyNotFound, -1);
    // The result still suits the requested dimension, because the default is chosen by it.
    return GetDefaultTextureID(dimension);
}

ComputeBufferID LookupBufferProperty(const ShaderPropertySheets& sheets, int32_t name, ComputeBufferID defaultValue,
                                     uint64_t* source)
{
    if (name == ShaderPropertyName::kNotInitialized)
    {
        SetSource(source, kShaderPropertyNoName, -1);
        return defaultValue;
    }
    // An entry counts when it holds a buffer.
    const ShaderPropertySheet* const order[2] = {sheets.material, sheets.global};
    for (int32_t i = 0; i < 2; ++i)
    {
        const int32_t offset = order[i] != nullptr ? order[i]->FindBufferIndex(name) : -1;
        // An ID of 0 counts as empty, so a material entry without a buffer does not hide a global
        // one. If the material holds 0 and the global sheet holds 7, the result is 7 with the
        // global sheet as source.
        if (offset >= 0 && order[i]->GetBufferValue(offset) != 0)
        {
            SetSource(source, i == 0 ? kShaderPropertyFromMaterial : kShaderPropertyFromGlobal, offset);
            return order[i]->GetBufferValue(offset);
        }
    }
    SetSource(source, kShaderPropertyNotFound, -1);
    return defaultValue;
}
