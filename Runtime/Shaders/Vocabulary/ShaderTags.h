#pragma once
// Shader and pass tags ("Tags { "Queue"="Transparent" "LightMode"="ForwardBase" }")
// are stored as pairs of small integer IDs. This file owns the process-wide
// tag table mapping tag texts to IDs, the render queue names, the pass light
// modes with the rendering path of each, and the queries made on tag maps.
// Tag texts, queue names and light-mode names ignore ASCII case.
//
// The tag table is created by the shader-language module's start-up with
// twelve texts at fixed IDs (below), and destroyed by its clean-up; a
// lookup creates it when it runs first. New texts get the next ID.
//
// Threads: main thread (parsing and loading).

#include <cstdint>
#include <map>

namespace Tessary
{
// The fixed tag IDs.
enum ShaderTagIDs : int32_t
{
    kLightModeTagID = 0,            // "LIGHTMODE"
    kShadowCasterTagID = 1,         // "SHADOWCASTER"
    kShadowCollectorTagID = 2,      // "SHADOWCOLLECTOR"
    kVertexTagID = 3,               // "Vertex"
    kVertexLMTagID = 4,             // "VertexLM"
    kVertexLMRGBMTagID = 5,         // "VertexLMRGBM"
    kTrueTagID = 6,                 // "true"
    kQueueTagID = 7,                // "QUEUE"
    kRequireOptionsTagID = 8,       // "REQUIREOPTIONS"
    kForceNoShadowCastingTagID = 9, // "FORCENOSHADOWCASTING"
    kIgnoreProjectorTagID = 10,     // "IGNOREPROJECTOR"
    kShadowSupportTagID = 11,       // "SHADOWSUPPORT"
    kFixedShaderTagCount = 12,
};

// The ID of a tag text, added when new. Null counts as "".
int32_t GetShaderTagID(const char* text);
// The text of an ID, "<unknown tag>" for an ID never handed out.
const char* GetShaderTagName(int32_t id);

// Tags of a subshader or pass: tag ID -> value tag ID.
typedef std::map<int32_t, int32_t> ShaderTagMap;

// The value of a tag, -1 when the map lacks it.
int32_t FindShaderTag(const ShaderTagMap& tags, int32_t tagID);
// A tag of a shader: with activeOnly, only the active subshader's tags are
// searched; otherwise every subshader in order and the first hit wins.
// -1 when none holds it (or activeOnly with an active index out of range).
int32_t FindShaderTag(const ShaderTagMap* subShaderTags, int32_t subShaderCount, int32_t activeSubShader,
                      int32_t tagID, bool activeOnly);
}

// Creates the tag table with the fixed texts (nothing when it exists);
// destroys it.
void CreateShaderTagTable();
void DestroyShaderTagTable();

// Render queues: "Background" 1000, "Geometry" 2000, "AlphaTest" 2450,
// "Transparent" 3000, "Overlay" 4000, optionally followed by a signed
// offset ("Transparent+1" = 3001, "Geometry-10" = 1990).
enum RenderQueue : int32_t
{
    kBackgroundRenderQueue = 1000,
    kGeometryRenderQueue = 2000,
    kAlphaTestRenderQueue = 2450,
    kTransparentRenderQueue = 3000,
    kOverlayRenderQueue = 4000,
};
// False (queue untouched) for a text that names no queue, or whose offset
// or sum does not fit 32 bits: queue texts come from asset data.
bool ParseShaderQueue(const char* text, int32_t& queue);
// ParseShaderQueue for the value of a Queue tag: a failure logs
// "Undefined Queue: '<text>'" and keeps the previous value.
bool ReadShaderQueueTag(const char* text, int32_t& queue);

// Light modes (value of the LightMode tag), in table order.
enum ShaderLightMode : int32_t
{
    kLightModeAlways = 0,
    kLightModeVertex,
    kLightModeVertexLM,
    kLightModeVertexLMRGBM,
    kLightModeForwardBase,
    kLightModeForwardAdd,
    kLightModePrePassBase,
    kLightModePrePassFinal,
    kLightModeShadowCaster,
    kLightModeShadowCollector,
    kLightModeDeferred,
    kLightModeMeta,
    kLightModeCount
};

// The rendering path a light mode belongs to.
enum ShaderRenderingPath : int32_t
{
    kShaderPathVertexLit = 0,
    kShaderPathVertexLitLightmaps = 1,
    kShaderPathForward = 2,
    kShaderPathPrePass = 3,
    kShaderPathDeferred = 4,
    kShaderPathNone = 5,
};
ShaderRenderingPath GetLightModeRenderingPath(int32_t lightMode);
// The light mode of a name ("ForwardBase" -> 4), -1 when none matches.
int32_t FindShaderLightMode(const char* name);

// A pass's light mode and softVegetation flag from its tags: no LightMode
// tag gives Always; an unknown value logs "Invalid lightMode: <value>" and
// gives Always. softVegetation: a RequireOptions value containing
// "SOFTVEGETATION" (any case).
void ComputePassLightMode(const Tessary::ShaderTagMap& tags, int32_t& lightMode, bool& softVegetation);
