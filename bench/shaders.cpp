// GpuProgramParameters::PrepareValues for a program reading 12 values (4
// scalars, 6 vectors, 2 matrices) and 3 textures from a 20-entry material
// sheet and a 60-entry global sheet (the values and textures split between
// them, several found only in the global one), against the baseline of the
// same parameter buffer gathered from offsets resolved beforehand, in the
// same run. Goal: at most 5 x the baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
int32_t Id(const std::string& text) { return InternShaderPropertyName(text.c_str()); }

// One value or texture of the program, resolved to its sheet and offset.
struct Resolved
{
    const ShaderPropertySheet* sheet;
    int32_t offset;
    int32_t bytes;  // 4 scalar, 16 vector, 64 matrix; 0 texture
};

struct Fixture
{
    ShaderPropertySheet material{kMemMaterial};
    ShaderPropertySheet global{kMemShader};
    GpuProgramParameters parameters;
    std::vector<Resolved> values;    // in the parameters' sorted order
    std::vector<Resolved> textures;

    Fixture()
    {
        // Material: 6 floats, 6 vectors, 2 textures (4 entries each) = 20.
        for (int i = 0; i < 6; ++i)
        {
            material.SetFloat(Id("_MatFloat" + std::to_string(i)), false, 0.1f * float(i));
            material.SetVector(Id("_MatVector" + std::to_string(i)), Vector4f(1, 2, 3, float(i)), true);
        }
        material.SetTextureWithSize(Id("_MainTex"), 11, 256, 256, 1 / 256.0f, 1 / 256.0f);
        material.SetTextureWithSize(Id("_BumpMap"), 12, 256, 256, 1 / 256.0f, 1 / 256.0f);
        // Global: 20 floats, 25 vectors, 3 matrices, 3 textures = 60.
        for (int i = 0; i < 20; ++i)
            global.SetFloat(Id("_GlobalFloat" + std::to_string(i)), false, float(i));
        for (int i = 0; i < 25; ++i)
            global.SetVector(Id("_GlobalVector" + std::to_string(i)), Vector4f(float(i), 0, 0, 1), false);
        for (int i = 0; i < 3; ++i)
            global.SetMatrix(Id("_GlobalMatrix" + std::to_string(i)), Matrix4x4f::identity());
        for (int i = 0; i < 3; ++i)
            global.SetTextureWithSize(Id("_GlobalTex" + std::to_string(i)), 20 + i, 64, 64, 1 / 64.0f, 1 / 64.0f);
        if (material.GetEntryCount() != 20 || global.GetEntryCount() != 60)
            abort();

        // The program: 3 scalars from the material and 1 from the global
        // sheet, 4 vectors from the material and 2 from the far end of the
        // global sheet, 2 global matrices; textures 2 material, 1 global.
        int32_t location = 0;
        for (const char* name : {"_MatFloat1", "_MatFloat3", "_MatFloat5", "_GlobalFloat17"})
            parameters.AddVectorParam(location++ * 16, 0, 1, name);
        for (const char* name :
             {"_MatVector0", "_MatVector2", "_MatVector4", "_MatVector5", "_GlobalVector22", "_GlobalVector24"})
            parameters.AddVectorParam(location++ * 16, 0, 4, name);
        for (const char* name : {"_GlobalMatrix0", "_GlobalMatrix2"})
            parameters.AddMatrixParam(location++ * 16, 0, name, 4, 4);
        parameters.AddTextureParam(0, 0, "_MainTex", kTexDim2D);
        parameters.AddTextureParam(1, 1, "_BumpMap", kTexDim2D);
        parameters.AddTextureParam(2, 2, "_GlobalTex1", kTexDim2D);
        parameters.MakeReady();

        for (const GpuProgramParameters::ValueParameter& p : parameters.GetValueParams())
        {
            const ShaderPropertyKind kind = p.isMatrix ? kShaderPropertyMatrix
                                            : p.columnCount == 1 ? kShaderPropertyFloat
                                                                 : kShaderPropertyVector;
            const int32_t bytes = kind == kShaderPropertyMatrix ? 64 : kind == kShaderPropertyFloat ? 4 : 16;
            const int32_t local = material.FindValueOffset(kind, p.name);
            values.push_back(local >= 0 ? Resolved{&material, local, bytes}
                                        : Resolved{&global, global.FindValueOffset(kind, p.name), bytes});
        }
        for (const GpuProgramParameters::TextureParameter& t : parameters.GetTextureParams())
        {
            const int32_t local = material.FindPropertyOffset(t.name);
            textures.push_back(local >= 0 ? Resolved{&material, local, 0}
                                          : Resolved{&global, global.FindPropertyOffset(t.name), 0});
        }
    }
};

// Made after the memory manager starts and destroyed before it stops.
Fixture* s_Fixture = nullptr;
Fixture& GetFixture() { return *s_Fixture; }

// The same buffer as PrepareValues writes, from the resolved offsets.
void GatherResolved(const Fixture& f, dynamic_array<uint8_t>& buffer)
{
    buffer.resize_uninitialized(4096);
    uint8_t* out = buffer.data();
    const auto put = [&](const void* data, size_t size) {
        std::memcpy(out, data, size);
        out += size;
    };
    const auto putInt = [&](int32_t v) { put(&v, 4); };
    for (size_t i = 0; i < f.values.size(); ++i)
    {
        const Resolved& r = f.values[i];
        putInt(int32_t(i));
        const uint8_t* value = r.sheet->GetValueBuffer() + r.offset;
        if (r.bytes == 4)
        {
            const float padded[4] = {*reinterpret_cast<const float*>(value), 0, 0, 0};
            put(padded, 16);
        }
        else
        {
            put(value, size_t(r.bytes));
        }
    }
    putInt(-1);
    putInt(int32_t(f.textures.size()));
    const auto& textureParams = f.parameters.GetTextureParams();
    for (size_t i = 0; i < f.textures.size(); ++i)
    {
        putInt(textureParams[i].index);
        putInt(textureParams[i].samplerIndex);
        putInt(f.textures[i].sheet->GetTextureRecord(f.textures[i].offset).textureID);
    }
    putInt(-1);
    buffer.resize_uninitialized(size_t(out - buffer.data()));
}

void BM_GatherResolvedBaseline(benchmark::State& state)
{
    const Fixture& f = GetFixture();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (auto _ : state)
    {
        buffer.clear();
        GatherResolved(f, buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GatherResolvedBaseline);

void BM_PrepareValues(benchmark::State& state)
{
    Fixture& f = GetFixture();
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (auto _ : state)
    {
        buffer.clear();
        f.parameters.PrepareValues(&f.material, &f.global, buffer, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrepareValues);

// Both must write the same bytes, or the comparison means nothing.
void CheckSameBytes()
{
    Fixture& f = GetFixture();
    dynamic_array<uint8_t> a(kMemTempAlloc), b(kMemTempAlloc);
    GatherResolved(f, a);
    f.parameters.PrepareValues(&f.material, &f.global, b, 0, nullptr, nullptr);
    if (a.size() != b.size() || std::memcmp(a.data(), b.data(), a.size()) != 0)
        abort();
}
}

int main(int argc, char** argv)
{
    InitializeMemory();
    InitializeShaderPropertyNames();
    s_Fixture = TAVIX_NEW(Fixture, kMemDefault)();
    CheckSameBytes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TAVIX_DELETE(s_Fixture, kMemDefault);
    CleanupShaderPropertyNames();
    CleanupMemory();
    return 0;
}
