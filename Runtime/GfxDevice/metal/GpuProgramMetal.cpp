/*
 * Turns Metal shading-language text into an entry function when a program is created, and at draw
 * time replays a packed byte stream of parameter values into the constant-buffer ring. The factory
 * picks the stage from the program type, and the constructor compiles the text and keeps only the
 * function. The draw path looks up each record's position in the parameter lists to learn its type
 * and offset, converts the floats and hands the rest of the stream to texture binding. The stream
 * carries no sizes, so it must match the parameters passed with it.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/MetalBackendState.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

const char kMetalEntryFunctionName[] = "xlatMtlMain";

namespace
{
const char* MetalTextOrDefault(const char* text, const char* fallback) { return text != nullptr ? text : fallback; }

// Truncation toward zero, saturated (NaN gives 0): shader data may hold any float.
int32_t MetalTruncate(float value)
{
    // Only NaN differs from itself. It needs its own test because both range checks below are
    // false for it, and casting it to an integer is undefined.
    if (!(value == value))
        return 0;
    // As a float this literal rounds up to 2147483648, so the largest value that gets past is
    // 2147483520, which fits the cast.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return int32_t(-2147483647 - 1);
    return int32_t(value);
}
}

MTLLibrary* MetalNewLibraryFromSource(const char* text, uint32_t length)
{
    MetalBackendState& state = GetMetalBackendState();
    MTLDevice* device = state.device.Get() != nullptr ? state.device.Get() : GetMetalSystemDefaultDevice();
    NSError* error = nullptr;
    MTLLibrary* library = device->newLibraryWithSource(text, length, nullptr, &error);
    // An error object alone is no failure: the library is returned either way, so callers must
    // test the pointer.
    if (error != nullptr)
    {
        PrintConsoleMessage("%s\n%s\n\n", MetalTextOrDefault(error->localizedDescription(), "<unknown>"),
                            MetalTextOrDefault(error->localizedFailureReason(), ""));
        // The text comes with a length and need not end in a null; the copy supplies the
        // terminator that c_str() needs.
        const std::string source = text != nullptr ? std::string(text, length) : std::string();
        PrintMultilineToConsole(source.c_str());
    }
    return library;
}

GpuProgramMetal::GpuProgramMetal(int32_t programType, const GpuProgramSource& source)
    : m_Stage(programType == 23 ? kShaderVertex : kShaderFragment)
{
    m_BackendValue = 2;
    m_KindTag = m_Stage;
    MTLLibrary* library = MetalNewLibraryFromSource(source.data, source.size);
    if (library != nullptr)
    {
        // Methods named "new" return an owned reference, so the function is adopted without
        // another retain and the library is released here.
        m_Function.Adopt(library->newFunctionWithName(kMetalEntryFunctionName));
        library->release();
        if (!m_Function)
            PrintConsoleMessage("Metal: Failed to get shader entry point '%s'\n", kMetalEntryFunctionName);
    }
    // Covers both failures: no library, or a library without the entry point.
    if (!m_Function)
        SetNotSupported();
}

GpuProgramMetal::~GpuProgramMetal() {}

uint32_t GetMetalValueSize(int32_t type)
{
    switch (type)
    {
    case kMetalValueFloat:
    case kMetalValueInt: return 4;
    case kMetalValueBool: return 1;
    case kMetalValueHalf:
    case kMetalValueShort: return 2;
    default: return 0;
    }
}

// Packs the elements without padding, so three halves take 6 bytes at offsets 0, 2 and 4. A count
// outside 1 to 16 or an unknown type returns 0 and leaves the destination untouched.
uint32_t WriteMetalValues(uint8_t* destination, const float* values, int32_t count, int32_t type)
{
    // Converted on the stack, then stored in one copy.
    uint8_t converted[16 * 4];
    const uint32_t size = GetMetalValueSize(type);
    if (count <= 0 || count > 16 || size == 0)
        return 0;
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* out = converted + i * size;
        switch (type)
        {
        case kMetalValueFloat: std::memcpy(out, &values[i], 4); break;
        case kMetalValueInt:
        {
            const int32_t v = MetalTruncate(values[i]);
            std::memcpy(out, &v, 4);
            break;
        }
        // Any nonzero value counts as true, including 0.5 and NaN; negative zero is false.
        case kMetalValueBool: *out = values[i] != 0.0f ? 1 : 0; break;
        case kMetalValueHalf:
        {
            const uint16_t v = FloatToHalf(values[i]);
            std::memcpy(out, &v, 2);
            break;
        }
        case kMetalValueShort:
        {
            // Keeps the low 16 bits, so out-of-range values wrap instead of saturating: 70000
            // becomes 4464, and -1 becomes 0xFFFF.
            const uint16_t v = uint16_t(uint32_t(MetalTruncate(values[i])));
            std::memcpy(out, &v, 2);
            break;
        }
        }
    }
    std::memcpy(destination, converted, size * uint32_t(count));
    return size * uint32_t(count);
}

// Each record is a 4-byte position followed by 16 bytes of floats, or 64 for a matrix or array;
// position -1 ends a block. A block with one vector thus takes 4 + 16 + 4 = 24 bytes.
void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* buffer)
{
    if (buffer == nullptr)
        return;
    ConstantBufferRing* ring = GetMetalBackendState().constantBuffers;
    // Without a ring the stream is still walked, since the texture data can only be found by
    // passing every block.
    uint8_t* destination = ring != nullptr ? ring->StageData(m_Stage) : nullptr;
    const uint32_t reserved = ring != nullptr ? ring->StageSize(m_Stage) : 0;
    const GpuProgramParameters::ConstantBufferList& constantBuffers = parameters.GetConstantBuffers();
    const uint8_t* at = buffer;
    // The default block, then one block per constant buffer; only the first
    // constant buffer holds values of a Metal program.
    const size_t blockCount = 1 + constantBuffers.size();
    for (size_t block = 0; block < blockCount; ++block)
    {
        const GpuProgramParameters::ValueParameterList& list =
            block == 0 ? parameters.GetValueParams() : constantBuffers[block - 1].values;
        for (;;)
        {
            int32_t position;
            std::memcpy(&position, at, 4);
            at += 4;
            if (position == -1)
                break;
            // The record's size is unknown here, so nothing after it can be located; textures are
            // left unbound too.
            if (position < 0 || size_t(position) >= list.size())
                return;  // not a buffer of this record's layout
            const GpuProgramParameters::ValueParameter& p = list[size_t(position)];
            const bool matrix = p.isMatrix != 0 || p.arraySize > 1;
            float values[16];
            std::memcpy(values, at, matrix ? 64 : 16);
            at += matrix ? 64 : 16;
            // Skipped only after the read pointer has moved on, which keeps the following records
            // aligned.
            if (block != 1 || destination == nullptr)
                continue;
            // A vector always occupies four floats in the stream, but only its columns are stored:
            // three float columns write 12 bytes.
            const int32_t count = matrix ? 16 : (p.columnCount < 4 ? p.columnCount : 4);
            const uint32_t bytes = GetMetalValueSize(p.type) * uint32_t(count);
            // Offsets come from shader data: stay inside the stage's part.
            if (p.index < 0 || bytes == 0 || uint64_t(p.index) + bytes > reserved)
                continue;
            WriteMetalValues(destination + p.index, values, count, p.type);
        }
    }
    GfxDevice* device = GetUncheckedRealGfxDevice();
    // The read pointer now stands just past the last block's -1, where the texture data begins.
    if (device != nullptr)
        ApplyTextureBlock(at, *device, ShaderType(m_Stage));
}

void GpuProgramMetal::DescribeArguments(const GpuProgramParameters& parameters)
{
    if (m_DescribedFrom == &parameters || !m_Function)
        return;
    m_DescribedFrom = &parameters;
    MetalFunctionArguments& arguments = m_Function->arguments;
    // Cleared first because everything below appends; entries from earlier parameters would
    // otherwise remain.
    arguments = MetalFunctionArguments();
    if (!parameters.GetConstantBuffers().empty())
        for (const GpuProgramParameters::ValueParameter& p : parameters.GetConstantBuffers()[0].values)
        {
            MetalFunctionValue value;
            value.name = ShaderPropertyName::GetName(p.name);
            value.offset = uint32_t(std::max(p.index, 0));
            value.type = uint32_t(p.type);
            // Same test as in ApplyGpuProgram, so the described shape agrees with what is written
            // at draw time.
            value.matrix = p.isMatrix != 0 || p.arraySize > 1;
            value.count = value.matrix ? 16u : uint32_t(std::clamp<int32_t>(p.columnCount, 1, 4));
            arguments.values.push_back(value);
        }
    for (int32_t which = 0; which < kShaderInstanceMatCount; ++which)
    {
        const GpuProgramParameters::BuiltinMatrixParam& slot =
            parameters.GetBuiltinMatrixParam(BuiltinShaderInstanceMatrixParam(which));
        if (slot.index < 0)
            continue;
        MetalFunctionValue value;
        value.name = GetBuiltinInstanceMatrixName(which);
        value.offset = uint32_t(slot.index);
        value.type = kMetalValueFloat;
        value.count = 16;
        value.matrix = true;
        arguments.values.push_back(value);
    }
    for (const GpuProgramParameters::TextureParameter& t : parameters.GetTextureParams())
    {
        MetalFunctionTexture texture;
        texture.name = ShaderPropertyName::GetName(t.name);
        texture.index = uint32_t(std::max(t.index, 0));
        texture.samplerIndex = t.samplerIndex;
        arguments.textures.push_back(texture);
    }
}

GpuProgram* CreateGpuProgramMetal(int32_t programType, const GpuProgramSource& source, GpuProgramCreationOutput&)
{
    // The constructor treats every type but 23 as fragment, so others must be turned away here. A
    // program that fails to compile is still returned, marked as not supported.
    if (programType != 23 && programType != 24)
        return nullptr;
    return TAVIX_NEW(GpuProgramMetal, kMemGfxDevice)(programType, source);
}

void InstallGpuProgramMetal()
{
    SetGpuProgramFactory(23, &CreateGpuProgramMetal);
    SetGpuProgramFactory(24, &CreateGpuProgramMetal);
}
