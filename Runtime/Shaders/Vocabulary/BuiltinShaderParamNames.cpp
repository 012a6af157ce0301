/*
 * Maps built-in parameter names to their fixed indices and back. One flat table holds the main
 * names of all four groups, and start offsets derived from the enum counts cut it into groups.
 * From it the compiler builds a sorted list per group, with the aliases mixed in, which the Find
 * functions search; the Get functions read the flat table directly. Static assertions tie table,
 * enums and lists together, so an edit that breaks the checked layout stops the build. Nothing
 * here changes at run time.
 */
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace
{
// One static table of the four groups, each in index order and closed by "".
constexpr const char* kBuiltinNames[] = {
    // Instance matrices.
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0", "",
    // Matrices.
    "tavix_MatrixV", "glstate_matrix_projection", "tavix_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "tavix_LightmapMatrix", "_Projector",
    "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0", "tavix_CameraProjection",
    "tavix_CameraInvProjection", "",
    // Vectors.
    "tavix_LightColor0", "tavix_LightColor1", "tavix_LightColor2", "tavix_LightColor3",
    "tavix_LightColor4", "tavix_LightColor5", "tavix_LightColor6", "tavix_LightColor7",
    "tavix_LightPosition0", "tavix_LightPosition1", "tavix_LightPosition2", "tavix_LightPosition3",
    "tavix_LightPosition4", "tavix_LightPosition5", "tavix_LightPosition6", "tavix_LightPosition7",
    "tavix_SpotDirection0", "tavix_SpotDirection1", "tavix_SpotDirection2", "tavix_SpotDirection3",
    "tavix_SpotDirection4", "tavix_SpotDirection5", "tavix_SpotDirection6", "tavix_SpotDirection7",
    "tavix_LightAtten0", "tavix_LightAtten1", "tavix_LightAtten2", "tavix_LightAtten3",
    "tavix_LightAtten4", "tavix_LightAtten5", "tavix_LightAtten6", "tavix_LightAtten7",
    "tavix_VertexLightParams", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "tavix_WorldTransformParams", "_ProjectionParams", "_ScreenParams", "_ZBufferParams",
    "tavix_OrthoParams", "_LightPositionRange", "tavix_Ambient", "tavix_LightmapFade",
    "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "tavix_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "tavix_ShadowSplitSpheres0", "tavix_ShadowSplitSpheres1", "tavix_ShadowSplitSpheres2", "tavix_ShadowSplitSpheres3",
    "tavix_ShadowSplitSqRadii", "tavix_ShadowCascadeScales", "tavix_ShadowFadeCenterAndType", "tavix_LODFade",
    "tavix_LightmapST", "tavix_DynamicLightmapST",
    "tavix_SHAr", "tavix_SHAg", "tavix_SHAb", "tavix_SHBr", "tavix_SHBg", "tavix_SHBb", "tavix_SHC",
    "_Time", "_SinTime", "_CosTime", "_PiTime", "tavix_DeltaTime",
    "tavix_4LightPosX0", "tavix_4LightPosY0", "tavix_4LightPosZ0", "tavix_4LightAtten0",
    "tavix_FogStart", "tavix_FogEnd", "tavix_FogDensity", "tavix_FogColor", "tavix_FogParams",
    "tavix_ColorSpaceGrey", "tavix_ColorSpaceDouble", "tavix_ColorSpaceLuminance", "tavix_NPOTScale",
    "tavix_CameraWorldClipPlanes0", "tavix_CameraWorldClipPlanes1", "tavix_CameraWorldClipPlanes2",
    "tavix_CameraWorldClipPlanes3", "tavix_CameraWorldClipPlanes4", "tavix_CameraWorldClipPlanes5",
    "tavix_AmbientSky", "tavix_AmbientEquator", "tavix_AmbientGround", "tavix_ColorSpaceDielectricSpec",
    "_PlanarReflection0", "_PlanarReflection1", "_PlanarReflection2",
    "_PlanarReflectionTangent0", "_PlanarReflectionTangent1", "_PlanarReflectionTangent2",
    "_PlanarReflectionBiTangent0", "_PlanarReflectionBiTangent1", "_PlanarReflectionBiTangent2",
    "tavix_SpecCube0_HDR", "tavix_SpecCube0_BoxMax", "tavix_SpecCube0_BoxMin", "tavix_SpecCube0_ProbePosition",
    "tavix_SpecCube1_HDR", "tavix_SpecCube1_BoxMax", "tavix_SpecCube1_BoxMin", "tavix_SpecCube1_ProbePosition",
    "tavix_BillboardNormal", "tavix_BillboardTangent", "tavix_BillboardCameraParams", "",
    // Textures.
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
    "tavix_Lightmap", "tavix_LightmapInd", "tavix_DynamicLightmap", "tavix_DynamicDirectionality",
    "tavix_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "tavix_RandomRotation16", "tavix_NHxRoughness",
    "tavix_SpecCube0", "tavix_SpecCube1", "_PlanarReflectionTex0", "_PlanarReflectionTex1", "_PlanarReflectionTex2",
    "",
};

// Each start skips the group before it and that group's closing entry: 0, then 0 + 6 + 1 = 7, 7 +
// 17 + 1 = 25 and 25 + 118 + 1 = 144.
constexpr int32_t kInstanceMatrixStart = 0;
constexpr int32_t kMatrixStart = kInstanceMatrixStart + kShaderInstanceMatCount + 1;
constexpr int32_t kVectorStart = kMatrixStart + kShaderMatCount + 1;
constexpr int32_t kTextureStart = kVectorStart + kShaderVecCount + 1;
// The textures end the table at 144 + 24 + 1 = 169 entries. A forgotten comma, which would join
// two neighbouring names into one, changes the total and is caught here.
static_assert(kTextureStart + kShaderTexCount + 1 == std::size(kBuiltinNames), "group sizes and the name table disagree");

// Every group ends where the next one's closing "" says it should.
constexpr bool GroupsClosed()
{
    // Looks at entries 6, 24, 143 and 168, which must be empty, and at 142, the last vector name,
    // which must not be.
    return *kBuiltinNames[kMatrixStart - 1] == '\0' && *kBuiltinNames[kVectorStart - 1] == '\0' &&
           *kBuiltinNames[kTextureStart - 1] == '\0' && *kBuiltinNames[kTextureStart + kShaderTexCount] == '\0' &&
           *kBuiltinNames[kTextureStart - 2] != '\0';
}
// The total alone would miss a name too many in one group balanced by one too few in the next; the
// closing entries would then be out of place.
static_assert(GroupsClosed(), "a built-in name group is not closed by an empty name");

// The enums in the header name these table positions.
constexpr bool NameIs(int32_t start, int32_t index, std::string_view name)
{
    // Compared as string_view because comparing the pointers would not compare the characters.
    return std::string_view(kBuiltinNames[start + index]) == name;
}
// Sample positions from every group. A name inserted or dropped ahead of one of them shifts it and
// fails the build: kShaderMatWorldToShadow is 5, so entry 7 + 5 = 12 has to be "_World2Shadow".
// When adding a name, change the enum and the table at the same place.
static_assert(NameIs(kInstanceMatrixStart, kShaderInstanceMatInvTransMV, "glstate_matrix_invtrans_modelview0") &&
              NameIs(kMatrixStart, kShaderMatWorldToShadow, "_World2Shadow") &&
              NameIs(kMatrixStart, kShaderMatLightMatrix, "_LightMatrix0") &&
              NameIs(kMatrixStart, kShaderMatCameraInvProj, "tavix_CameraInvProjection") &&
              NameIs(kVectorStart, kShaderVecLightModelAmbient, "glstate_lightmodel_ambient") &&
              NameIs(kVectorStart, kShaderVecLightmapFade, "tavix_LightmapFade") &&
              NameIs(kVectorStart, kShaderVecShadowOffsets0, "_ShadowOffsets0") &&
              NameIs(kVectorStart, kShaderVecLightSplitsFar, "_LightSplitsFar") &&
              NameIs(kVectorStart, kShaderVecSHC, "tavix_SHC") && NameIs(kVectorStart, kShaderVecTime, "_Time") &&
              NameIs(kVectorStart, kShaderVecDeltaTime, "tavix_DeltaTime") &&
              NameIs(kVectorStart, kShaderVecNPOTScale, "tavix_NPOTScale") &&
              NameIs(kVectorStart, kShaderVecColorSpaceDielectricSpec, "tavix_ColorSpaceDielectricSpec") &&
              NameIs(kVectorStart, kShaderVecPlanarReflectionBiTangent0 + 2, "_PlanarReflectionBiTangent2") &&
              NameIs(kVectorStart, kShaderVecBillboardCameraParams, "tavix_BillboardCameraParams") &&
              NameIs(kTextureStart, kShaderTexLightmapLegacy, "lightmap") &&
              NameIs(kTextureStart, kShaderTexNHxRoughness, "tavix_NHxRoughness") &&
              NameIs(kTextureStart, kShaderTexPlanarReflection0 + 2, "_PlanarReflectionTex2"),
              "a built-in parameter enum does not match the name table");

// One entry of a sorted list. Sorting moves entries around, so each carries its index along.
struct NameAndIndex
{
    const char* name;
    // Position within the group, not within the flat table.
    int32_t index;
};

// Further names for the shadow matrices. The first two share index 5, so the lists may repeat an
// index though not a name.
constexpr NameAndIndex kMatrixAliases[] = {
    {"tavix_World2Shadow", kShaderMatWorldToShadow},   {"tavix_World2Shadow0", kShaderMatWorldToShadow},
    {"tavix_World2Shadow1", kShaderMatWorldToShadow1}, {"tavix_World2Shadow2", kShaderMatWorldToShadow2},
    {"tavix_World2Shadow3", kShaderMatWorldToShadow3},
};

// Second names for the first four lights of each vector array. The index is the array's start plus
// the light number: "glstate_light2_position" is 8 + 2 = 10.
constexpr NameAndIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", kShaderVecLightColor0 + 0},
    {"glstate_light1_diffuse", kShaderVecLightColor0 + 1},
    {"glstate_light2_diffuse", kShaderVecLightColor0 + 2},
    {"glstate_light3_diffuse", kShaderVecLightColor0 + 3},
    {"glstate_light0_position", kShaderVecLightPosition0 + 0},
    {"glstate_light1_position", kShaderVecLightPosition0 + 1},
    {"glstate_light2_position", kShaderVecLightPosition0 + 2},
    {"glstate_light3_position", kShaderVecLightPosition0 + 3},
    {"glstate_light0_attenuation", kShaderVecLightAtten0 + 0},
    {"glstate_light1_attenuation", kShaderVecLightAtten0 + 1},
    {"glstate_light2_attenuation", kShaderVecLightAtten0 + 2},
    {"glstate_light3_attenuation", kShaderVecLightAtten0 + 3},
    {"glstate_light0_spotDirection", kShaderVecSpotDirection0 + 0},
    {"glstate_light1_spotDirection", kShaderVecSpotDirection0 + 1},
    {"glstate_light2_spotDirection", kShaderVecSpotDirection0 + 2},
    {"glstate_light3_spotDirection", kShaderVecSpotDirection0 + 3},
};

// BuiltinParamNameIndex: one list per group of {name, index}, the group's
// names followed by its aliases, sorted byte-wise.
template<size_t Count, size_t AliasCount = 0>
constexpr std::array<NameAndIndex, Count + AliasCount> BuildSortedList(int32_t start,
                                                                     const NameAndIndex* aliases = nullptr)
{
    std::array<NameAndIndex, Count + AliasCount> list{};
    // Stops at Count, which leaves the group's closing entry out of the list.
    for (size_t i = 0; i < Count; ++i)
        list[i] = {kBuiltinNames[start + i], static_cast<int32_t>(i)};
    // Does not run for a group without aliases, so the default null pointer is not read.
    for (size_t i = 0; i < AliasCount; ++i)
        list[Count + i] = aliases[i];
    // std::sort may leave equal names in either order, which is harmless because HasNoDuplicates
    // rules them out.
    std::sort(list.begin(), list.end(), [](const NameAndIndex& a, const NameAndIndex& b) {
        // This order must match the strcmp order that Find searches with, or the binary search
        // could miss names. Both compare characters as unsigned bytes, so capitals come before "_"
        // and "_" before small letters.
        return std::string_view(a.name) < std::string_view(b.name);
    });
    return list;
}

// The lists are constants of the program, so lookups need no lock and no set-up call.
struct BuiltinParamNameIndex
{
    static constexpr auto instanceMatrices = BuildSortedList<kShaderInstanceMatCount>(kInstanceMatrixStart);
    // 17 names and 5 aliases make 22 entries.
    static constexpr auto matrices = BuildSortedList<kShaderMatCount, std::size(kMatrixAliases)>(kMatrixStart, kMatrixAliases);
    // 118 names and 16 aliases make 134 entries.
    static constexpr auto vectors = BuildSortedList<kShaderVecCount, std::size(kVectorAliases)>(kVectorStart, kVectorAliases);
    static constexpr auto textures = BuildSortedList<kShaderTexCount>(kTextureStart);
};

template<class List>
constexpr bool HasNoDuplicates(const List& list)
{
    // Equal names are neighbours in a sorted list, so comparing each entry with the one before it
    // is enough. This also catches an alias that repeats a main name of its group.
    for (size_t i = 1; i < list.size(); ++i)
        if (std::string_view(list[i - 1].name) == std::string_view(list[i].name))
            return false;
    return true;
}
static_assert(HasNoDuplicates(BuiltinParamNameIndex::instanceMatrices) && HasNoDuplicates(BuiltinParamNameIndex::matrices) &&
                  HasNoDuplicates(BuiltinParamNameIndex::vectors) && HasNoDuplicates(BuiltinParamNameIndex::textures),
              "a built-in name appears twice in its group");

// A binary search over the sorted list finds the same entry as a walk from
// the start would: names are unique within a group.
template<class List>
bool Find(const List& list, const char* name, int32_t* index)
{
    // Must come before the search, since strcmp may not be given a null pointer.
    if (name == nullptr)
        return false;
    const auto it = std::lower_bound(list.begin(), list.end(), name, [](const NameAndIndex& entry, const char* key) {
        // Gives the first entry that is not below the name, which need not be a match. "White"
        // sorts ahead of every texture name, so it lands on "_DitherMaskLOD" and the comparison
        // below turns it down.
        return std::strcmp(entry.name, key) < 0;
    });
    // The end test comes first because the end iterator has no entry to read.
    if (it == list.end() || std::strcmp(it->name, name) != 0)
        return false;
    // A caller that only wants to know whether the name exists passes null. After a failed search
    // the index keeps its old value.
    if (index != nullptr)
        *index = it->index;
    return true;
}

const char* NameAt(int32_t start, int32_t count, int32_t index)
{
    // Without this bound an index would run on into the next group: matrix 18 would read entry 7 +
    // 18 = 25, the first vector name.
    if (index < 0 || index >= count)
        return "";
    // Vector 70 is entry 25 + 70 = 95, "_Time".
    return kBuiltinNames[start + index];
}
}

bool FindBuiltinInstanceMatrix(const char* name, int32_t* index)
{
    return Find(BuiltinParamNameIndex::instanceMatrices, name, index);
}
// Aliases resolve here too: "tavix_World2Shadow2" gives 7, the same as "_World2Shadow2".
bool FindBuiltinMatrix(const char* name, int32_t* index) { return Find(BuiltinParamNameIndex::matrices, name, index); }
bool FindBuiltinVector(const char* name, int32_t* index) { return Find(BuiltinParamNameIndex::vectors, name, index); }
bool FindBuiltinTexture(const char* name, int32_t* index) { return Find(BuiltinParamNameIndex::textures, name, index); }

const char* GetBuiltinInstanceMatrixName(int32_t index)
{
    return NameAt(kInstanceMatrixStart, kShaderInstanceMatCount, index);
}
// Reads the flat table, which has no aliases, so a name need not survive the round trip:
// "tavix_World2Shadow0" finds 5, and 5 gives "_World2Shadow".
const char* GetBuiltinMatrixName(int32_t index) { return NameAt(kMatrixStart, kShaderMatCount, index); }
const char* GetBuiltinVectorName(int32_t index) { return NameAt(kVectorStart, kShaderVecCount, index); }
const char* GetBuiltinTextureName(int32_t index) { return NameAt(kTextureStart, kShaderTexCount, index); }
