// The built-in resources the data builder writes: the built-in shaders with
// their compiled programs, listed by the ScriptMapper, the built-in font and
// the cube mesh, and the builder's meshes made from arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GraphicsSettings/GraphicsSettings.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/GpuProgramBlob.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/DataBuilder/DataSetReader.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
typedef std::map<std::string, std::vector<uint8_t>> FileSet;

// Runs the builder in memory and returns its output keyed by file name, the form DataSetReader
// takes. Indexing files[name] creates the empty entry that WriteFile then fills. The function
// returns a value, so it has to use EXPECT: a failure is recorded and the caller still gets the
// set, which is why the tests go on to assert AllOpened.
FileSet BuildDefaultPlayerData()
{
    PlayerDataBuilder builder;
    EXPECT_TRUE(PlayerData::AddPlayerData(builder));
    FileSet files;
    for (const std::string& name : builder.GetFileNames())
        EXPECT_TRUE(builder.WriteFile(name, files[name])) << name;
    return files;
}
}

TEST(BuiltinResources, BuiltinShadersCarryTheirProgramsAndTheScriptMapperListsThem)
{
    // Other files reference the built-in resources by the engine's path name.
    FileSet files = BuildDefaultPlayerData();
    const std::string resources = "library/tavix default resources";
    // Resolve looks for an external reference's full path before it falls back to the part after
    // the last slash, so under this key the path is matched directly. The old entry has to go as
    // well: left in, the reader would open the same bytes twice and produce a second set of
    // objects.
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    // Pairs an object's identifier within the resources file with its name. The numbers are pinned
    // because a stored reference carries the identifier and not the name: moving a shader to
    // another number breaks the files that point to it.
    struct Row
    {
        int64_t localIdentifier;
        const char* name;
    };
    const Row rows[] = {{17, "Hidden/InternalErrorShader"},
                        {68, "Hidden/InternalClear"},
                        {66, "Hidden/BlitCopy"},
                        {69, "Hidden/Internal-Colored"},
                        {10753, "Sprites/Default"},
                        {9000, "Hidden/Internal-GUITextureClip"},
                        {9001, "Hidden/Internal-GUITextureClipText"},
                        {9002, "Hidden/Internal-GUITexture"},
                        {9003, "Hidden/Internal-GUITextureBlit"},
                        {10101, "GUI/Text Shader"},
                        {10770, "UI/Default"},
                        {62, "Hidden/Camera-DepthNormalTexture"},
                        {10771, "Hidden/CubeBlend"},
                        {10772, "Hidden/CubeCopy"},
                        {10773, "Hidden/CubeBlur"},
                        {102, "Hidden/Internal-Flare"},
                        {105, "Hidden/Internal-Halo"}};
    // A manager's local identifier is its ManagerContext index plus one, here and for the graphics
    // settings further down.
    ScriptMapper* mapper =
        data.Find<ScriptMapper>(PlayerData::kGlobalGameManagersFile, ManagerContext::kScriptMapper + 1);
    ASSERT_NE(mapper, nullptr);
    // The deferred loops' and the screen-space shadow collection's shaders
    // (GLSL ES 3 programs) come on top.
    const Row deferredRows[] = {{65, "Hidden/Internal-CombineDepthNormals"},
                                {10774, "Hidden/Internal-DeferredShading"},
                                {10775, "Hidden/Internal-PrePassLighting"},
                                {10776, "Hidden/Internal-DeferredReflections"},
                                {64, "Hidden/Internal-PrePassCollectShadows"}};
    // 17 rows and 5 deferred rows make 22 entries. Together with the lookup of each row by name,
    // the equal count shows that the mapper lists no other shader, so a new built-in shader needs
    // a row in one of the two tables.
    EXPECT_EQ(mapper->GetShaders().GetObjectToName().size(), std::size(rows) + std::size(deferredRows));
    // These rows are checked for identity alone. The program checks further down expect one blob
    // type and one precision line, and run over the first table.
    for (const Row& row : deferredRows)
    {
        Shader* shader = data.Find<Shader>(resources, row.localIdentifier);
        ASSERT_NE(shader, nullptr) << row.name;
        EXPECT_STREQ(shader->NamedObject::GetName(), row.name);
        // Comparing pointers works because the reader keeps one live object per entry and resolves
        // the mapper's references to that same object.
        EXPECT_EQ(mapper->FindShader(row.name), shader) << row.name;
    }
    // The graphics settings light deferred cameras with it.
    GraphicsSettings* settings =
        data.Find<GraphicsSettings>(PlayerData::kGlobalGameManagersFile, ManagerContext::kGraphicsSettings + 1);
    ASSERT_NE(settings, nullptr);
    // Two null pointers would compare equal too, but the loop above has already asserted that
    // 10774, 10775 and 10776 exist.
    EXPECT_EQ(data.Find<Shader>(resources, 10774),
              static_cast<Shader*>(settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader));
    EXPECT_EQ(data.Find<Shader>(resources, 10775),
              static_cast<Shader*>(settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader));
    EXPECT_EQ(data.Find<Shader>(resources, 10776),
              static_cast<Shader*>(settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Shader));
    for (const Row& row : rows)
    {
        Shader* shader = data.Find<Shader>(resources, row.localIdentifier);
        ASSERT_NE(shader, nullptr) << row.name;
        EXPECT_STREQ(shader->NamedObject::GetName(), row.name);
        EXPECT_TRUE(shader->GetShaderIsBaked());
        EXPECT_EQ(mapper->FindShader(row.name), shader) << row.name;
        // Entry 0 holds the GLSL text of both stages, entry 1 nothing.
        const uint8_t* program = nullptr;
        uint32_t size = 0;
        // Hands back a pointer and a length for the blob, so the end that the readers below need
        // is program + size.
        ASSERT_TRUE(shader->GetSubProgramData(0, &program, &size)) << row.name;
        EXPECT_EQ(GetGpuProgramBlobType(program, program + size), 5u);
        // The record belongs to the test and is deleted by hand. Once it is known to be non-null,
        // the checks before the delete are EXPECTs, so a failing one does not leave the test early
        // and leak it.
        GpuProgramBlobRecord* record = ReadGpuProgramBlob(program, program + size);
        ASSERT_NE(record, nullptr);
        // Copied by range, since the length comes from programData and nothing here promises a
        // terminating zero.
        const std::string text(record->programData.begin(), record->programData.end());
        EXPECT_NE(text.find("#ifdef VERTEX"), std::string::npos) << row.name;
        EXPECT_NE(text.find("precision mediump float;"), std::string::npos) << row.name;
        DeleteGpuProgramBlobRecord(record);
        // The empty second entry is still a well-formed blob: it must be found and parse to a
        // record, and just its program data is empty.
        ASSERT_TRUE(shader->GetSubProgramData(1, &program, &size)) << row.name;
        record = ReadGpuProgramBlob(program, program + size);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->programData.empty());
        DeleteGpuProgramBlobRecord(record);
    }
}


TEST(BuiltinResources, TheSpritesDefaultMaterialUsesTheSpriteShader)
{
    FileSet files = BuildDefaultPlayerData();
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    Material* material = data.Find<Material>(resources, 10754);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Sprites-Default");
    // A PPtr holds an instance ID. While reading, the loader turned the stored file and path pair
    // into the ID of the object produced for it, so equal IDs mean that the reference reached this
    // very shader.
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), data.Find<Shader>(resources, 10753)->GetInstanceID());
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
    const TavixPropertySheet& saved = material->GetSavedProperties();
    ASSERT_NE(saved.FindTexEnv(InternShaderPropertyName("_MainTex")), nullptr);
    // With a single saved colour, begin() can be read without naming its property.
    EXPECT_EQ(saved.m_Colors.size(), 1u);
    EXPECT_EQ(saved.m_Colors.begin()->second, ColorRGBAf(1, 1, 1, 1));
}

TEST(BuiltinResources, TheBuiltinFontIsDynamicDejaVuSansNamedArialWithItsTexture)
{
    FileSet files = BuildDefaultPlayerData();
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    Font* font = data.Find<Font>(resources, 10102);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    ASSERT_FALSE(font->GetFontNames().empty());
    EXPECT_EQ(std::string(font->GetFontNames().back().c_str()), "Arial");
    std::ifstream file(TAVIX_DEJAVU_SANS_FILE, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function named dejaVu.
    const std::vector<char> dejaVu((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The four-iterator form compares the lengths as well, so a truncated or padded font fails
    // instead of matching on a common prefix.
    EXPECT_TRUE(std::equal(font->GetFontData().begin(), font->GetFontData().end(), dejaVu.begin(), dejaVu.end()));
    Texture2D* texture = data.Find<Texture2D>(resources, 10103);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font->GetTexturePPtr().GetInstanceID(), texture->GetInstanceID());
    // Its default material draws the atlas with the font shader.
    Material* material = data.Find<Material>(resources, 10100);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(font->GetMaterial().GetInstanceID(), material->GetInstanceID());
    EXPECT_EQ(material->GetShaderPPtr().GetInstanceID(), data.Find<Shader>(resources, 10101)->GetInstanceID());
    EXPECT_EQ(material->GetTextureInstanceID(ShaderPropertyName("_MainTex").GetID()), texture->GetInstanceID());
}

TEST(BuiltinResources, TheCubeIsTheUnitCubeWithFaceNormalsAndUVs)
{
    FileSet files = BuildDefaultPlayerData();
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());

    Mesh* cube = data.Find<Mesh>(resources, 10202);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    // Six faces with four corners each: a corner cannot be shared between faces, because its
    // normal differs from face to face.
    ASSERT_EQ(24u, cube->GetVertexCount());
    // A size in bytes: 12 triangles * 3 indices * 2 bytes for a 16-bit index = 72.
    EXPECT_EQ(72u, cube->GetIndexBuffer().size());
    // The second vector is the half size, so 0.5 on each axis gives edges of length 1.
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), cube->GetBounds());
    // The mask is compared whole, so an additional channel fails the test just as a missing one
    // does.
    const uint32_t expected = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    EXPECT_EQ(expected, cube->GetChannelMask());
    // Every triangle lies in its face (all three corners share the normal,
    // which points away from the centre) and turns clockwise seen from
    // outside in the engine's left-handed space: (b - a) x (c - a) points
    // outwards.
    const uint16_t* indices = cube->GetSharedData().GetIndices();
    const StrideIterator<Vector3f> positions = cube->GetChannelBegin3(kShaderChannelVertex);
    const StrideIterator<Vector3f> normals = cube->GetChannelBegin3(kShaderChannelNormal);
    for (int t = 0; t < 12; ++t)
    {
        const Vector3f a = positions.Get(indices[3 * t]), b = positions.Get(indices[3 * t + 1]),
                       c = positions.Get(indices[3 * t + 2]);
        const Vector3f n = normals.Get(indices[3 * t]);
        EXPECT_EQ(n, normals.Get(indices[3 * t + 2])) << t;
        // The face's plane lies half a unit from the centre along its normal. For the normal (1,
        // 0, 0) the corner's x must be 0.5. The value is exact in binary, so no tolerance is
        // needed.
        EXPECT_EQ(0.5f, Dot(a, n)) << t;
        EXPECT_EQ(0.5f, Dot(c, n)) << t;
        // On the +Z face, for example, edges b - a = (1, 0, 0) and c - a = (1, 1, 0) give the
        // cross product (0, 0, 1), and its dot product with the normal is 1. With b and c swapped
        // the result is -1, the winding this rejects.
        EXPECT_GT(Dot(Cross(b - a, c - a), n), 0.0f) << t;
    }
}

// Writes the cube at two compression levels, reads it back as a separate object and compares it
// with the mesh it was made from. It then feeds in arrays that must be refused.
TEST(BuiltinResources, MeshesFromArraysWriteAtTheirCompressionLevel)
{
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
    {
        PlayerDataBuilder builder;
        Mesh* mesh = PlayerData::MakeMeshFromArrays(builder, "Cube", PlayerData::MakeCubeArrays(), level);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(1, builder.Place("sharedassets0.assets", mesh, 1));
        std::map<std::string, std::vector<uint8_t>> files;
        ASSERT_TRUE(builder.WriteFile("sharedassets0.assets", files["sharedassets0.assets"]));
        DataSetReader data(files);
        Mesh* read = data.Find<Mesh>("sharedassets0.assets", 1);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(level, read->GetMeshCompression());
        ASSERT_EQ(24u, read->GetVertexCount());
        EXPECT_EQ(72u, read->GetIndexBuffer().size());
        // Level 0 must return the positions bit for bit in value, and a tolerance of zero makes
        // EXPECT_NEAR demand equality. Level 2 may round them by up to 0.001 on a cube of size 1.
        const float tolerance = level == 0 ? 0.0f : 0.001f;
        for (uint32_t v = 0; v < 24; ++v)
        {
            const Vector3f p = read->GetChannelBegin3(kShaderChannelVertex).Get(v);
            const Vector3f q = mesh->GetChannelBegin3(kShaderChannelVertex).Get(v);
            EXPECT_NEAR(p.x, q.x, tolerance);
            EXPECT_NEAR(p.y, q.y, tolerance);
            EXPECT_NEAR(p.z, q.z, tolerance);
        }
        // Indices get no tolerance at either level: a changed index would name another vertex, not
        // a slightly moved one.
        EXPECT_EQ(0, std::memcmp(read->GetIndexBuffer().data(), mesh->GetIndexBuffer().data(), 72));
    }

    // Arrays that do not describe a mesh make none.
    PlayerDataBuilder builder;
    PlayerData::MeshArrays bad = PlayerData::MakeCubeArrays();
    // Leaves 23 normals for 24 positions.
    bad.normals.pop_back();
    EXPECT_EQ(nullptr, PlayerData::MakeMeshFromArrays(builder, "Bad", bad, 0));
    // Starts again from good arrays, so that the index is the one defect and the refusal cannot
    // come from the missing normal.
    bad = PlayerData::MakeCubeArrays();
    // With 24 vertices the valid indices are 0 to 23, which makes 24 the first one out of range.
    bad.indices.back() = 24;
    EXPECT_EQ(nullptr, PlayerData::MakeMeshFromArrays(builder, "Bad", bad, 0));
}

TEST(BuiltinResources, LightVolumesEncloseTheUnitSphereAndThePyramidOpensAlongZ)
{
    struct Case
    {
        PlayerData::LightVolume volume;
        size_t vertices;
        size_t triangles;
    };
    // Splitting each triangle into four, twice, takes the icosahedron's 20 faces to 20 * 4 * 4 =
    // 320, and a closed triangle mesh has faces / 2 + 2 vertices: 162. The pyramid has an apex and
    // four base corners, with four side triangles and two for the square base.
    const Case cases[] = {{PlayerData::LightVolume::kIcosahedron, 12, 20},
                          {PlayerData::LightVolume::kIcosphere, 162, 320},
                          {PlayerData::LightVolume::kPyramid, 5, 6}};
    for (const Case& c : cases)
    {
        const PlayerData::MeshArrays arrays = PlayerData::MakeLightVolumeArrays(c.volume);
        EXPECT_EQ(c.vertices, arrays.positions.size());
        ASSERT_EQ(c.triangles * 3, arrays.indices.size());
        // Every face looks outwards (wound as the cube); the spheres' nearest
        // face plane lies at distance 1.
        float nearest = 1e30f;
        // The average of the corners serves as an inside point. The origin would not do for the
        // pyramid, whose apex lies there: its side planes pass through the origin, while the
        // average is (0, 0, 0.8).
        Vector3f centre(0, 0, 0);
        for (const Vector3f& p : arrays.positions)
            centre += p / float(arrays.positions.size());
        for (size_t i = 0; i < arrays.indices.size(); i += 3)
        {
            const Vector3f& a = arrays.positions[arrays.indices[i]];
            const Vector3f n = Normalize(Cross(arrays.positions[arrays.indices[i + 1]] - a,
                                               arrays.positions[arrays.indices[i + 2]] - a));
            EXPECT_GT(Dot(n, a - centre), 0.0f);
            // With a unit normal, Dot(n, a) is the distance of the face's plane from the origin,
            // whichever corner is taken as a.
            nearest = std::min(nearest, Dot(n, a));
        }
        // A nearest plane at distance 1 means that the faces enclose the unit sphere and touch it,
        // with the corners further out. The pyramid is left out because its side planes are at
        // distance 0.
        if (c.volume != PlayerData::LightVolume::kPyramid)
        {
            EXPECT_NEAR(1.0f, nearest, 1e-4f);
        }
    }
    const PlayerData::MeshArrays pyramid = PlayerData::MakeLightVolumeArrays(PlayerData::LightVolume::kPyramid);
    // The apex must come first, since the loop below treats the remaining positions as base
    // corners at (+-1, +-1, 1).
    EXPECT_EQ(Vector3f(0, 0, 0), pyramid.positions[0]);
    for (size_t i = 1; i < pyramid.positions.size(); ++i)
    {
        EXPECT_EQ(1.0f, pyramid.positions[i].z);
        EXPECT_EQ(1.0f, std::fabs(pyramid.positions[i].x));
        EXPECT_EQ(1.0f, std::fabs(pyramid.positions[i].y));
    }

    // Placed at their rows of the built-in table.
    FileSet files = BuildDefaultPlayerData();
    const std::string resources = "library/tavix default resources";
    files[resources] = files[PlayerData::kBuiltinResourcesFile];
    files.erase(PlayerData::kBuiltinResourcesFile);
    DataSetReader data(files);
    ASSERT_TRUE(data.AllOpened());
    for (int64_t row : {10211, 10212, 10213})
        EXPECT_NE(nullptr, data.Find<Mesh>(resources, row)) << row;
}
