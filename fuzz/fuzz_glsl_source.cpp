// The text work of GLSL programs before GL sees them: stage split and trim,
// the ES 2.0 precision line, the attribute scan. Input: one byte of options
// (bit 0: high fragment precision; bits 1-5: the device's attribute count),
// then the program text, a view with no terminator after it (reading past
// it is caught by the address sanitizer).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"

namespace
{
bool IsTrimmed(const std::string& text)
{
    auto trimmed = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
    return text.empty() || (!trimmed(text.front()) && !trimmed(text.back()));
}

// The precision line is either absent (the text said one already) or the
// only difference: the text is the result with it taken out.
void CheckPrecision(std::string_view text, bool highp)
{
    const std::string result = AddFragmentPrecisionGLES(text, highp);
    if (result == text)
        return;
    const std::string line = highp ? "precision highp float;\n" : "precision mediump float;\n";
    const size_t at = result.find(line);
    if (at == std::string::npos)
        abort();
    std::string without = result;
    without.erase(at, line.size());
    if (without != text && !(without.size() == text.size() + 1 && without.compare(0, text.size(), text) == 0))
        abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool highp = (data[0] & 1) != 0;
    const int32_t maxAttributes = (data[0] >> 1) & 31;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const GlslStageTextsGLES stages = SplitGlslStagesGLES(text);
    for (const std::string* stage : {&stages.vertex, &stages.fragment, &stages.geometry, &stages.hull, &stages.domain})
    {
        // A stage is at most the shared text plus its own section, both
        // disjoint pieces of the text.
        if (!IsTrimmed(*stage) || stage->size() > text.size())
            abort();
        CheckPrecision(*stage, highp);
    }
    CheckPrecision(text, highp);

    VertexChannelBindings bindings;
    GlslAttributeScanGLES scan;
    ScanGlslAttributesGLES(stages.vertex, maxAttributes, bindings, scan);
    if (scan.bindCount < 0 || scan.bindCount > GlslAttributeScanGLES::kMaxBinds)
        abort();
    // Every bound name occurs in the text, but for the two fallback names of
    // the special attributes; the tessellation position always takes
    // location 0.
    for (int32_t i = 0; i < scan.bindCount; ++i)
    {
        const std::string_view name = scan.binds[i].name;
        const bool fallback = name == "_glesInternalTessPos" || name == "_glesTANGENT";
        if (scan.binds[i].location < 0 || (scan.binds[i].location >= maxAttributes && scan.binds[i].location != 0) ||
            (!fallback && stages.vertex.find(name) == std::string::npos))
            abort();
    }
    const ShaderChannel tangentSlots[] = {bindings.GetChannel(12), bindings.GetChannel(27)};
    for (ShaderChannel channel : tangentSlots)
        if (channel == kShaderChannelTangent)
            abort();
    return 0;
}
