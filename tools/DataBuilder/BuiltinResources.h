#pragma once
// The built-in resources file, "tavix default resources": the engine's own
// shaders, font, cube mesh and default GUI skin (DefaultGUISkin.h) at the
// local identifiers of the built-in resource table
// (Runtime/Resources/BuiltinResourceManager.cpp), listed by name in the
// ScriptMapper of "globalgamemanagers". Other files reference it as
// "library/tavix default resources".
//
// Each shader comes from the source folder: "<resource name>" is the
// shader text as stored; every GpuProgramIndex i its subprograms name is
// entry i of the shader's compiled programs: a GLSL program blob (type 5,
// the keywords of the subprograms naming it) whose text is the file
// "<resource name>.<i>.glsl", or empty when that file does not exist (the
// fragment programs: the vertex program's text holds both stages). Where
// "<resource name>.<i>.metal" exists, entry i is a Metal program instead
// (type 23 in a "vp" program, 24 in an "fp" one; entry function
// "xlatMtlMain"): the file's text, which names its GLSL twin on a line
// "// twin: <GLSL file>", followed by the block comment
// "/*@glsl-twin <GLSL file>\n<that file's text>\n@*/" that ends the source,
// and, since Metal has no reflection, the tables its subprogram declares
// ("Bind", "ConstBuffer", "Matrix", "Vector", "SetTexture", "BindCB") in
// the blob. The engine's own write of a shader drops these programs, so the
// builder writes shader objects itself.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class PlayerDataBuilder;
class Shader;

namespace PlayerData
{
extern const char* const kBuiltinResourcesFile; // "tavix default resources"
// "Sprites-Default.mat", the sprite renderers' default material, in that file.
constexpr int64_t kSpritesDefaultMaterialIdentifier = 10754;
// The sprite shader and the built-in font ("Arial.ttf") in that file.
constexpr int64_t kSpritesDefaultShaderIdentifier = 10753;
constexpr int64_t kBuiltinFontIdentifier = 10102;

// The folder of the built-in shader sources in this build's source tree.
const std::string& GetBuiltinShaderFolder();

// A live shader asset made from the built-in sources of that resource name
// ("Internal-Colored.shader"), with its compiled programs, parsed on the
// current device: for tests, fuzz targets and benchmarks. Null (logged)
// when a source is missing or does not parse.
Shader* MakeBuiltinShaderFromSources(const std::string& sourceFolder, const char* resourceName);

// A mesh's geometry as plain arrays: positions, and optionally normals and
// one uv set of the same count; triangle indices into them.
struct MeshArrays
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> indices;
};
// A mesh made from the arrays without a device (bounds from its vertices),
// written by the Mesh's own write at the compression level (0-3). Null
// (logged) when the arrays do not describe a mesh.
Mesh* MakeMeshFromArrays(PlayerDataBuilder& builder, const char* name, const MeshArrays& arrays, uint8_t compression);
// The unit cube centred on the origin: 4 vertices per face (normals, uv
// 0..1 over each face), faces clockwise seen from outside.
MeshArrays MakeCubeArrays();
// The deferred lights' volumes, wound as the cube: an icosahedron and a
// twice-subdivided icosphere that both enclose the unit sphere (scaled by
// a light's range they cover its reach), and a pyramid with its apex at the
// origin opening along +z to z = 1 over x and y in -1..1.
enum class LightVolume
{
    kIcosphere,
    kIcosahedron,
    kPyramid,
};
MeshArrays MakeLightVolumeArrays(LightVolume volume);

// Places the built-in shaders, the built-in font, the default GUI skin and the cube mesh
// ("Cube.fbx") and lists the shaders in the ScriptMapper placed in
// "globalgamemanagers" (when there is one). False (logged) when a source is
// missing or does not parse.
bool AddBuiltinResources(PlayerDataBuilder& builder, const std::string& sourceFolder);

// The builder's own shader writer, also for fuzz seeds.
// A decompressed sub-program blob whose entry i is a GLSL program blob
// (type 5) of programs[i]: its keywords and text.
struct GlslProgramSource
{
    std::vector<std::string> keywords;
    std::string text;
};
std::vector<uint8_t> MakeGlslSubProgramBlob(const std::vector<GlslProgramSource>& programs);
// The shader's stored form (the engine's layout) with the blob as its
// compiled programs; false when it cannot be written.
bool WriteShaderWithPrograms(Shader& shader, const std::vector<uint8_t>& blob, std::vector<uint8_t>& bytes);
}
