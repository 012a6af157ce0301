#pragma once
// Building a runtime shader (RuntimeShader.h) from shader text: parse, then
// convert the tree.
//
// Conversion: default property values; each subshader's passes (normal
// passes with their state and programs, UsePass references copied from the
// named shader's first subshader, grab passes); the fallback shader's
// subshaders appended; then subshaders the device cannot run are removed
// (walking from the last): a pass is unsupported without a vertex or
// fragment program, with a program that has no usable variant, or with a
// blend set-up the capabilities lack (grab passes need render textures).
// An unsupported pass without a LightMode tag (or Vertex, VertexLM,
// VertexLMRGBM) drops its whole subshader; any other is removed with every
// pass of its rendering path.
//
// Names in fallbacks and UsePass are resolved through FindShaderForParser
// (ScriptMapper.h), which may parse the named shader first. A shader that is
// being parsed counts as not found there, so a fallback or UsePass cycle
// (A -> B -> A) ends with "Shader 'B': fallback shader 'A' not found".
//
// Programs: each kept subprogram becomes a variant; one naming a
// GpuProgramIndex takes its program from the shader asset's compiled data
// (a GPU program blob, GpuProgramBlob.h); missing or corrupt data is logged
// ("Failed to find expected binary shader data in '%s'.", "Failed to load
// GpuProgram from binary shader data in '%s'.") and the variant keeps the
// subprogram's own (inline) text, which has no program type.
//
// Threads: the thread that loads shaders (main thread): uses the parser's
// current shader name and the device.

#include <cstddef>
#include <cstdint>

#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderErrors.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

namespace Tessary
{
enum ShaderBuildFlags : uint32_t
{
    // Baked shaders resolve names only among their dependencies (which
    // conversion then leaves as they are).
    kShaderBuildSearchDependenciesOnly = 1,
};

// Parses and converts. Null when the text does not parse, the messages hold
// an error, or no subshader is left (then, unless the text says "Fallback
// Off", a warning: "Shader is not supported on this GPU (none of
// subshaders/fallbacks are suitable)" for a shader loaded from a file or
// without an asset, "Shader is not supported. Are you creating a fixed
// function shader using Material(string) constructor?" for one created at
// run time). Messages of an earlier parse that are not program-compile
// errors are removed first. tree (optional) receives the parse tree.
// asset may be null.
Shader* BuildRuntimeShader(const char* text, size_t length, ShaderDependencyList& dependencies, uint32_t flags,
                           ParserPtr<ParserShader>* tree, ShaderErrors& errors, int32_t renderer, ::Shader* asset);

// Converts a parsed tree (never null; possibly without subshaders).
Shader* ConvertParsedShader(const ParserShader& tree, ShaderDependencyList& dependencies, uint32_t flags,
                            ShaderErrors& errors, int32_t renderer, ::Shader* asset);

// Removes the subshaders the device cannot run (see above), printing
// "WARNING: Shader Unsupported: '%s' - All passes removed" for each one
// left without passes.
void RemoveUnsupportedSubShaders(Shader& shader);
}
