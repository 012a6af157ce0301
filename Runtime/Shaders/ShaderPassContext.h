#pragma once
// ShaderPassContext: the keyword set and global shader properties in force
// while shader passes are applied. One process-wide instance, the global
// pass context, exists from the run-time initialisation (order -1) to the
// clean-up; rendering code reads and changes it in place and saves and
// restores it around a render with CopyFrom (keywords and properties).
// Main thread.

#include <cstdint>

#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

// Bits of the pass context's state word.
enum ShaderPassContextState : uint32_t
{
    // The camera renders a depth texture this frame and screen-space
    // shadows may sample it.
    kPassContextDepthTextureForShadows = 1u << 25,
};

// Render states a caller sets itself after applying a pass
// (ShaderPassContext::callerStates).
enum ShaderPassCallerState : uint32_t
{
    kPassCallerBlend = 1u << 0,
    kPassCallerDepth = 1u << 1,
    kPassCallerRaster = 1u << 2,
    kPassCallerStencil = 1u << 3,  // the state and the reference bits
    kPassCallerAllStates = 15u,
};

struct ShaderPassContext
{
    int32_t reserved = 0; // carried along, read by no pass
    uint32_t stateFlags = 0;  // ShaderPassContextState
    // The globally enabled keywords.
    ShaderKeywordSet keywords;
    // True: passes apply their own stencil state; false: they only set the
    // device's stencil reference.
    bool applyPassStencil = true;
    // ShaderPassCallerState bits: the states passes leave alone because
    // whoever applies them sets those next (0: a pass sets them all).
    uint32_t callerStates = 0;
    // The global shader properties, which passes fall back to when a
    // material lacks a property.
    ShaderPropertySheet properties{kMemShader};

    void CopyFrom(const ShaderPassContext& other);
};

// The global pass context; created on first use if the run-time
// initialisation has not run.
ShaderPassContext& GetDefaultPassContext();
