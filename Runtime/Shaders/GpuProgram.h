#pragma once
// GPU programs: one compiled shader stage as the graphics device consumes it.
// This is the back-end-neutral half: the GpuProgram base every back end
// derives from, what a program is created from and what creation reports,
// and the creation of a program by its program type.
//
// Program types (stored with each compiled sub-program):
//   1        none (never created)
//   2 .. 8   GLSL of that kind, on an OpenGL-family renderer (8, 11, 17):
//            2 at GL level 4, 3 at levels 3-4, 4 at 2-4, 5 at 1-4 (or with
//            the capabilities' ES 3.1, ES 3.1, ES 3.0, ES 2.0 compatibility
//            flag), 6 at 6-13, 7 at 9-13, 8 at 11-13
//   9 .. 22  none (never created)
//   23, 24   Metal vertex and fragment programs, on renderer 16
// Back ends put a factory per type in the table at start-up; the table
// decides whether a type may be created on the current renderer, the
// factory creates it. Programs are made with TAVIX_NEW under
// kMemGfxDevice and destroyed with DestroyGpuProgram.
//
// Threads: the thread that owns the real device (main thread).

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class GpuProgramParameters;
struct VertexChannelBindings;

class GpuProgram
{
public:
    GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    virtual ~GpuProgram() {}

    // Applies the program's values for a draw from a parameter buffer laid
    // out by GpuProgramParameters::PrepareValues.
    virtual void ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* buffer) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }

    // A back end's mark of what the program is (-1 unset; Metal 1 vertex,
    // 2 fragment; GLSL 6) and its own back-end value.
    int32_t GetKindTag() const { return m_KindTag; }
    int32_t GetBackendValue() const { return m_BackendValue; }
    // A program that cannot run here (too many textures for the device).
    void SetNotSupported() { m_NotSupported = true; }

protected:
    int32_t m_KindTag = -1;
    bool m_NotSupported = false;
    int32_t m_BackendValue = 0;
};

// What a program is created from: its bytes as cut from the shader's
// compiled data.
struct GpuProgramSource
{
    const char* data = nullptr;
    uint32_t size = 0;
};

// What a back end reports while creating a program. Owns the parameters
// and channel assignments it created until Clear hands them over.
struct GpuProgramCreationOutput
{
    GpuProgramCreationOutput() = default;
    GpuProgramCreationOutput(const GpuProgramCreationOutput&) = delete;
    GpuProgramCreationOutput& operator=(const GpuProgramCreationOutput&) = delete;
    ~GpuProgramCreationOutput();

    // Created on first request, empty.
    GpuProgramParameters& CreateParameters();
    VertexChannelBindings& CreateChannelAssigns();
    // Forgets the parameters, channel assignments and shader name without
    // deleting them (their new owner took them).
    void Clear();

    GpuProgramParameters* parameters = nullptr;
    VertexChannelBindings* channelAssigns = nullptr;
    // The property names the program reads, kept sorted and unique (the
    // caller's list; may be absent).
    dynamic_array<int32_t>* usedNames = nullptr;
    // For messages only.
    const char* shaderName = nullptr;
};

typedef GpuProgram* (*GpuProgramFactory)(int32_t programType, const GpuProgramSource& source,
                                         GpuProgramCreationOutput& output);

enum
{
    kGpuProgramTypeFirst = 1,
    kGpuProgramTypeLast = 24,
};

// Puts a back end's factory in the table (null removes it); types outside
// 1-24 are refused with a logged error.
void SetGpuProgramFactory(int32_t programType, GpuProgramFactory factory);
GpuProgramFactory GetGpuProgramFactory(int32_t programType);

// A new program for the type on the real device's renderer, or null: an
// unknown type (outside 1-24) logs "GpuProgram creation error: shader
// program type is unrecognised. You might have a precompiled shader asset
// from an old Tavix version."; a type the renderer cannot run, or one whose
// back end registered no factory, gives null silently.
GpuProgram* CreateGpuProgram(int32_t programType, const GpuProgramSource& source, GpuProgramCreationOutput& output);
void DestroyGpuProgram(GpuProgram* program);

// Whether the current device's renderer cannot run the type. The null
// renderer (4) runs everything; types outside 1-24 are not unsupported
// (creating them reports the unknown type).
bool IsGpuProgramTypeUnsupported(int32_t programType);

// Fills the device's program services (GpuProgramServices) with the
// creation and deletion above, keeping entries already set.
void InstallGpuProgramServices();
