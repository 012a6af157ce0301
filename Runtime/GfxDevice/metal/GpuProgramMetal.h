#pragma once
// Metal GPU programs: one stage's Metal shading-language text (program
// type 23 vertex, 24 fragment), made into a library at load time, its
// entry function "xlatMtlMain" kept. At draw time the program writes its
// values into its stage's part of the constant-buffer ring, converted to
// the program's value types, and binds its textures. A program whose text
// gives no entry function is not supported; the shader falls back.
//
// Threads: the device's thread.

#include <cstdint>
#include <string>

#include "Runtime/Shaders/GpuProgram.h"
#include "Runtime/Platform/Metal/MetalDevice.h"

// Value types of a Metal program's value parameters, with the bytes each
// element takes in the constant buffer.
enum MetalValueType : int32_t
{
    kMetalValueFloat = 0,   // 4
    kMetalValueInt = 1,     // 4
    kMetalValueBool = 2,    // 1
    kMetalValueHalf = 3,    // 2
    kMetalValueShort = 4,   // 2
};

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal(int32_t programType, const GpuProgramSource& source);
    ~GpuProgramMetal() override;

    void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* buffer) override;

    int32_t GetStage() const { return m_Stage; }
    MTLFunction* GetFunction() const { return m_Function.Get(); }
    const std::string& GetLabel() const { return m_Label; }
    void SetLabel(const char* label) { m_Label = label != nullptr ? label : ""; }
    // Gives the function its argument names (MetalFunctionArguments) from
    // the program's parameters: the values of the first constant buffer,
    // the built-in instance matrices and the textures. Done again only for
    // other parameters.
    void DescribeArguments(const GpuProgramParameters& parameters);

private:
    std::string m_Label;
    const GpuProgramParameters* m_DescribedFrom = nullptr;
    MetalRef<MTLFunction> m_Function;
    int32_t m_Stage;
};

extern const char kMetalEntryFunctionName[];  // "xlatMtlMain"

// The factory of program types 23 and 24.
GpuProgram* CreateGpuProgramMetal(int32_t programType, const GpuProgramSource& source,
                                  GpuProgramCreationOutput& output);
// Puts it into the GPU program table.
void InstallGpuProgramMetal();
// A library from ASCII source (the caller owns it), null on errors. An error
// object (errors or warnings) logs its two texts and the whole source.
MTLLibrary* MetalNewLibraryFromSource(const char* text, uint32_t length);
// One value's conversion into the buffer (exposed for tests): writes the
// first count values of type at destination, returns the bytes written.
uint32_t WriteMetalValues(uint8_t* destination, const float* values, int32_t count, int32_t type);
// Bytes one element of the type takes (0 for an unknown type).
uint32_t GetMetalValueSize(int32_t type);
