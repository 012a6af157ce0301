#pragma once
// Billboard values: billboard shaders turn camera-facing quads with three
// built-in vectors and one keyword that every view sets before it draws
// (the camera, and each shadow-map view). The horizontal tangent across the
// view, the normal towards the viewer and the view's angle around the
// vertical are computed from the view matrix; BillboardRenderingState puts
// the camera's values back after a nested view.
//
// Threads: main thread (the views that render).

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class BuiltinParamValues;
class ShaderKeywordSet;
class VertexChannelLayout;

// tangent, normal and the angle in [0, 2 pi) from the view (world to
// camera) matrix; the angle is also returned.
float CalculateBillboardProperties(const Matrix4x4f& view, Vector3f& tangent, Vector3f& normal, float& angle);

// "BILLBOARD_FACE_CAMERA_POS" as faceCameraPosition says, and the three
// vectors; returns the angle.
float SetBillboardShaderParameters(ShaderKeywordSet& keywords, BuiltinParamValues& values, bool faceCameraPosition,
                                   const Matrix4x4f& view, const Vector3f& cameraPosition);

// Saves the three vectors and the keyword; puts them back when it goes,
// if Setup changed them.
class BillboardRenderingState
{
public:
    BillboardRenderingState(ShaderKeywordSet& keywords, BuiltinParamValues& values);
    ~BillboardRenderingState();
    BillboardRenderingState(const BillboardRenderingState&) = delete;
    BillboardRenderingState& operator=(const BillboardRenderingState&) = delete;

    void Setup(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet* m_Keywords;
    BuiltinParamValues* m_Values;
    Vector4f m_SavedTangent;
    Vector4f m_SavedNormal;
    Vector4f m_SavedCameraParams;
    uint8_t m_SavedKeyword;
    uint8_t m_Modified;
};

// The billboard vertices' layout (position, texture set 0, texture set 1
// with four components; stride 36), made at start-up; null before.
VertexChannelLayout* GetBillboardVertexLayout();
// The keyword's index, looked up at start-up (-1 before).
int32_t GetBillboardFaceCameraKeyword();
