#pragma once
// The text work of a GLSL program before GL sees it: splitting one program
// text into its stages, the precision line ES 2.0 fragment shaders need,
// and which vertex attributes the text names. Shader text is asset data:
// these read only inside the text they are given (no terminating zero is
// assumed) and hold no state. Any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "Runtime/GfxDevice/VertexChannelBindings.h"

// The five stage texts of a program. The text outside every stage section
// (the shared declarations) stands before the vertex and fragment texts
// always, before the hull, domain and geometry texts only when their own
// section is longer than 2 characters; each text is then trimmed of spaces,
// line feeds and tabs at both ends. A missing stage is empty.
struct GlslStageTextsGLES
{
    std::string vertex;
    std::string fragment;
    std::string geometry;
    std::string hull;
    std::string domain;
};
// Sections are "#ifdef VERTEX" ... "#endif" blocks (likewise FRAGMENT,
// GEOMETRY, DOMAIN, HULL), cut out in that order.
GlslStageTextsGLES SplitGlslStagesGLES(std::string_view text);

// Spaces, line feeds and tabs removed at both ends.
std::string_view TrimGlslTextGLES(std::string_view text);

// The fragment text for an ES 2.0 device: unless it already says
// "precision highp float" or "precision mediump float", the line
// "precision highp float;\n" (highp) or "precision mediump float;\n" goes
// after its leading block (white space and whole lines starting with "#").
std::string AddFragmentPrecisionGLES(std::string_view text, bool highp);

// The attribute names of a vertex text and where they go. Rows of the
// legacy generator's and the cross-compiler's names (position, colour,
// normal, texture coordinates 0-7) bind their GL location and, for the
// engine's channels, the channel's input slot; then the tessellation
// position and the tangent (each only when its marker occurs twice).
struct GlslAttributeBindGLES
{
    const char* name;   // a constant of the table
    int32_t location;
};
struct GlslAttributeScanGLES
{
    enum { kMaxBinds = 32 };
    GlslAttributeBindGLES binds[kMaxBinds];
    int32_t bindCount = 0;
    // A name's location reached the device's attribute count: binding
    // stopped there ("Shader uses too many vertex attributes for this
    // platform").
    bool tooManyAttributes = false;
};
// The tangent takes the first input slot from 6 to 11 that the bindings
// leave free (location slot - 1); higher slots feed generic inputs whose
// locations do not match that rule.
void ScanGlslAttributesGLES(std::string_view vertexText, int32_t maxVertexAttributes,
                            VertexChannelBindings& bindings, GlslAttributeScanGLES& scan);
