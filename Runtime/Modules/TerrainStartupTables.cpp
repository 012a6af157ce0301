// The start-up tables of the terrain module, whose code this engine does not
// carry: GetITerrain stays null. What remains are its static shader property
// names, interned at process start like every module's, so the ordinary
// property-name indices come out as they do with the module present. They
// are linked in with GetITerrain, which every terrain-aware caller uses.

#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
// Each group is one static initialiser of the module, in its order;
// repeated names intern to the same ID.
ShaderPropertyName s_TerrainNames[] = {
    // Terrain renderer.
    ShaderPropertyName("_MainTex"),
    // Detail and grass rendering.
    ShaderPropertyName("_Cutoff"), ShaderPropertyName("_MainTex"), ShaderPropertyName("_maxDistanceSqr"),
    ShaderPropertyName("_CameraPosition"), ShaderPropertyName("_WaveAndDistance"), ShaderPropertyName("_WavingTint"),
    ShaderPropertyName("_CameraRight"), ShaderPropertyName("_CameraUp"),
    // Splat material.
    ShaderPropertyName("_Control"), ShaderPropertyName("_SpecColor"), ShaderPropertyName("_Shininess"),
    ShaderPropertyName("_Smoothness"), ShaderPropertyName("_SpecularTex"), ShaderPropertyName("_MetallicTex"),
    ShaderPropertyName("_Splat0"), ShaderPropertyName("_Splat1"), ShaderPropertyName("_Splat2"),
    ShaderPropertyName("_Splat3"), ShaderPropertyName("_Normal0"), ShaderPropertyName("_Normal1"),
    ShaderPropertyName("_Normal2"), ShaderPropertyName("_Normal3"), ShaderPropertyName("_Specular0"),
    ShaderPropertyName("_Specular1"), ShaderPropertyName("_Specular2"), ShaderPropertyName("_Specular3"),
    ShaderPropertyName("_Metallic0"), ShaderPropertyName("_Metallic1"), ShaderPropertyName("_Metallic2"),
    ShaderPropertyName("_Metallic3"), ShaderPropertyName("_Smoothness0"), ShaderPropertyName("_Smoothness1"),
    ShaderPropertyName("_Smoothness2"), ShaderPropertyName("_Smoothness3"), ShaderPropertyName("_MainTex"),
    // Tree wind.
    ShaderPropertyName("_Wind"), ShaderPropertyName("_WindQuality"), ShaderPropertyName("_WindEnabled"),
    ShaderPropertyName("_WindQuality"),
    // Tree lighting and billboards.
    ShaderPropertyName("_TerrainTreeLightDirections0"), ShaderPropertyName("_TerrainTreeLightDirections1"),
    ShaderPropertyName("_TerrainTreeLightDirections2"), ShaderPropertyName("_TerrainTreeLightDirections3"),
    ShaderPropertyName("_TerrainTreeLightColors0"), ShaderPropertyName("_TerrainTreeLightColors1"),
    ShaderPropertyName("_TerrainTreeLightColors2"), ShaderPropertyName("_TerrainTreeLightColors3"),
    ShaderPropertyName("_TreeBillboardCameraRight"), ShaderPropertyName("_TreeBillboardCameraUp"),
    ShaderPropertyName("_TreeBillboardCameraFront"), ShaderPropertyName("_TreeBillboardCameraPos"),
    ShaderPropertyName("_TreeBillboardDistances"),
};
}

ITerrain* GetITerrain()
{
    return static_cast<ITerrain*>(GetModuleInterfaceSlot(kModuleSlotTerrain));
}
