#pragma once
// Built-in shader parameter names: the values the engine supplies to shader
// programs every frame (transforms, lights, shadows, fog, time, ambient and
// probe data, default textures), in four groups with a fixed index per name.
// The index is the contract between shader programs, the device's built-in
// value storage (indexed by these enums) and the code that sets the values,
// so the order below must never change.
//
// Names compare byte-wise and case-sensitively ("White" is no texture).
// Some names are aliases of another index ("_World2Shadow" and
// "tavix_World2Shadow0" are both matrix 5); the Get*Name functions give the
// main name. The lookup lists are sorted when the program is compiled, so
// every function here is usable from any thread at any time, before engine
// start-up included.

#include <cstdint>

// Transform matrices set per draw ("instance" matrices).
enum BuiltinShaderInstanceMatrixParam : int32_t
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV,
    kShaderInstanceMatM,
    kShaderInstanceMatInvM,
    kShaderInstanceMatTransMV,
    kShaderInstanceMatInvTransMV,
    kShaderInstanceMatCount // 6
};

enum BuiltinShaderMatrixParam : int32_t
{
    kShaderMatView = 0,
    kShaderMatProj,
    kShaderMatViewProj,
    kShaderMatWorldToCamera,
    kShaderMatCameraToWorld,
    kShaderMatWorldToShadow,  // cascades 0-3 at 5-8
    kShaderMatWorldToShadow1,
    kShaderMatWorldToShadow2,
    kShaderMatWorldToShadow3,
    kShaderMatLightmapMatrix,
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClip,
    kShaderMatLightMatrix,
    kShaderMatCameraProj,
    kShaderMatCameraInvProj,
    kShaderMatCount // 17
};

enum BuiltinShaderVectorParam : int32_t
{
    kShaderVecLightColor0 = 0,            // 0-7
    kShaderVecLightPosition0 = 8,         // 8-15
    kShaderVecSpotDirection0 = 16,        // 16-23
    kShaderVecLightAtten0 = 24,           // 24-31
    kShaderVecVertexLightParams = 32,
    kShaderVecLightModelAmbient,
    kShaderVecWorldSpaceLightPos0,
    kShaderVecLightColor0Forward,         // "_LightColor0"
    kShaderVecWorldSpaceCameraPos,
    kShaderVecWorldTransformParams,
    kShaderVecProjectionParams,
    kShaderVecScreenParams,
    kShaderVecZBufferParams,
    kShaderVecOrthoParams,
    kShaderVecLightPositionRange,
    kShaderVecAmbient,
    kShaderVecLightmapFade,
    kShaderVecShadowOffsets0 = 45,        // 45-48
    kShaderVecLightShadowData = 49,
    kShaderVecLightShadowBias,
    kShaderVecLightSplitsNear,
    kShaderVecLightSplitsFar,
    kShaderVecShadowSplitSpheres0 = 53,   // 53-56
    kShaderVecShadowSplitSqRadii = 57,
    kShaderVecShadowCascadeScales,
    kShaderVecShadowFadeCenterAndType,
    kShaderVecLODFade,
    kShaderVecLightmapST,
    kShaderVecDynamicLightmapST,
    kShaderVecSHAr,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC,
    kShaderVecTime = 70,
    kShaderVecSinTime,
    kShaderVecCosTime,
    kShaderVecPiTime,
    kShaderVecDeltaTime,
    kShaderVec4LightPosX0,
    kShaderVec4LightPosY0,
    kShaderVec4LightPosZ0,
    kShaderVec4LightAtten0,
    kShaderVecFogStart,
    kShaderVecFogEnd,
    kShaderVecFogDensity,
    kShaderVecFogColor,
    kShaderVecFogParams,
    kShaderVecColorSpaceGrey,
    kShaderVecColorSpaceDouble,
    kShaderVecColorSpaceLuminance,
    kShaderVecNPOTScale,
    kShaderVecCameraWorldClipPlanes0 = 88, // 88-93
    kShaderVecAmbientSky = 94,
    kShaderVecAmbientEquator,
    kShaderVecAmbientGround,
    kShaderVecColorSpaceDielectricSpec,
    kShaderVecPlanarReflection0 = 98,            // 98-100
    kShaderVecPlanarReflectionTangent0 = 101,    // 101-103
    kShaderVecPlanarReflectionBiTangent0 = 104,  // 104-106
    kShaderVecSpecCube0HDR = 107,
    kShaderVecSpecCube0BoxMax,
    kShaderVecSpecCube0BoxMin,
    kShaderVecSpecCube0ProbePosition,
    kShaderVecSpecCube1HDR,
    kShaderVecSpecCube1BoxMax,
    kShaderVecSpecCube1BoxMin,
    kShaderVecSpecCube1ProbePosition,
    kShaderVecBillboardNormal,
    kShaderVecBillboardTangent,
    kShaderVecBillboardCameraParams,
    kShaderVecCount // 118
};

enum BuiltinShaderTextureParam : int32_t
{
    kShaderTexWhite = 0,
    kShaderTexBlack,
    kShaderTexRed,
    kShaderTexGray,
    kShaderTexGrey,
    kShaderTexGrayscaleRamp,
    kShaderTexGreyscaleRamp,
    kShaderTexBump,
    kShaderTexBlackCube,
    kShaderTexLightmapLegacy, // "lightmap"
    kShaderTexLightmap,
    kShaderTexLightmapInd,
    kShaderTexDynamicLightmap,
    kShaderTexDynamicDirectionality,
    kShaderTexDynamicNormal,
    kShaderTexDitherMaskLOD,
    kShaderTexDitherMaskLOD2D,
    kShaderTexRandomRotation16,
    kShaderTexNHxRoughness,
    kShaderTexSpecCube0,
    kShaderTexSpecCube1,
    kShaderTexPlanarReflection0, // 21-23
    kShaderTexCount = 24
};

// Lookups through BuiltinParamNameIndex, the sorted name-to-index lists of
// the four groups (aliases included). The lists are sorted when the program
// is compiled: there is nothing to build at start-up or free at shutdown.
// True and the index (when index is not null) for a name or alias of the
// group; false otherwise, and for a null name.
bool FindBuiltinInstanceMatrix(const char* name, int32_t* index);
bool FindBuiltinMatrix(const char* name, int32_t* index);
bool FindBuiltinVector(const char* name, int32_t* index);
bool FindBuiltinTexture(const char* name, int32_t* index);

// The main name at an index; an index outside the group gives "".
const char* GetBuiltinInstanceMatrixName(int32_t index);
const char* GetBuiltinMatrixName(int32_t index);
const char* GetBuiltinVectorName(int32_t index);
const char* GetBuiltinTextureName(int32_t index);
