#pragma once
// A collection of shader variants to warm up when graphics start: each
// listed variant draws one dummy triangle, so the device compiles and links
// its programs before the first real frame needs them.
//
// This holds the data the warm-up reads (shaders by instance ID, in ID
// order, each with its variants {keywords, pass type}, and the warmed-up
// switch); the serialized asset class comes with the shader code. The
// shader-side calls go through ShaderWarmUpFunctions, which the shader code
// installs; the device is the current graphics device.
//
// Threads: main thread, while graphics start.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Utilities/Seam.h"

struct VertexChannelBindings;

// What the warm-up needs of the shader code. A shader is an opaque pointer
// to a parsed shader; a pass an opaque pointer to one of its passes.
TAVIX_SEAMS(ShaderWarmUpFunctions,
    // The parsed shader behind the instance ID (loading it when needed);
    // null when it no longer exists or is not parsed.
    const void* (*resolveShader)(InstanceID shader);
    int32_t (*getSubShaderCount)(const void* shader);
    int32_t (*getSubShaderLOD)(const void* shader, int32_t subShader);
    // The first pass of the pass type in the sub-shader, null when it has
    // none; passKind receives 0 for a normal pass (1 grab pass, others).
    void* (*findPass)(const void* shader, int32_t subShader, int32_t passType, int32_t* passKind);
    // Applies the pass with the global keyword state; channels receives the
    // vertex channels the applied programs read.
    void (*applyPass)(void* pass, VertexChannelBindings* channels);
    // Sub-shaders above this level of detail are skipped.
    int32_t (*getGlobalMaximumShaderLOD)();
    // The global keyword state the passes are applied with.
    ShaderKeywordSet (*getGlobalKeywords)();
    void (*setGlobalKeywords)(const ShaderKeywordSet& keywords);
)

class ShaderVariantCollection
{
public:
    struct ShaderVariant
    {
        ShaderKeywordSet keywords;
        int32_t passType;
    };
    typedef std::vector<ShaderVariant> VariantList;
    typedef std::map<InstanceID, VariantList> ShaderMap;

    // Pass types above this one are never drawn.
    enum { kMaxWarmUpPassType = 11 };

    void AddVariant(InstanceID shader, const ShaderKeywordSet& keywords, int32_t passType);
    const ShaderMap& GetShaders() const { return m_Shaders; }
    bool IsWarmedUp() const { return m_WarmedUp; }

    // Draws every listed variant once, the first time only: begins a frame
    // when the device is not inside one (and ends it again), draws a
    // zero-filled triangle from the dynamic vertex buffer per variant with
    // the variant's keywords under a full-screen orthographic projection,
    // and restores the keyword state and the device's matrices. A variant
    // whose shader is gone, whose pass type is above 11 or that no
    // sub-shader within the level of detail serves with a normal pass is
    // skipped without a message.
    void WarmUp();

private:
    ShaderMap m_Shaders;
    bool m_WarmedUp = false;
};
