/*
 * Computes the billboard vectors of a view and writes them, with the face-camera keyword, into the
 * state shaders read. A start-up callback interns the property names, builds the vertex layout and
 * looks up the keyword index, keeping them in file-level statics until the clean-up callback
 * resets the last two. BillboardRenderingState::Setup goes through SetBillboardShaderParameters to
 * CalculateBillboardProperties, then marks itself modified so that its destructor writes back what
 * its constructor read.
 */
#include "Runtime/Shaders/BillboardParameters.h"

#include <cmath>
#include <cstdio>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

namespace
{
int32_t s_FaceCameraKeyword = -1;
VertexChannelLayout* s_BillboardLayout = nullptr;

// The names billboard shaders declare, interned once.
ShaderPropertyName s_TangentName;
ShaderPropertyName s_NormalName;
ShaderPropertyName s_CameraParamsName;
ShaderPropertyName s_InfoName;
ShaderPropertyName s_SizeName;
ShaderPropertyName s_ImageTexCoordNames[16];

// Looks the index up on demand, so setting parameters also works before the start-up callback has
// run or after clean-up has put -1 back.
int32_t FaceCameraKeyword()
{
    if (s_FaceCameraKeyword < 0)
        s_FaceCameraKeyword = GetOrCreateShaderKeyword("BILLBOARD_FACE_CAMERA_POS");
    return s_FaceCameraKeyword;
}

void InitializeBillboardResources(void*)
{
    s_TangentName.Init("tavix_BillboardTangent");
    s_NormalName.Init("tavix_BillboardNormal");
    s_CameraParamsName.Init("tavix_BillboardCameraParams");
    s_InfoName.Init("tavix_BillboardInfo");
    s_SizeName.Init("tavix_BillboardSize");
    for (int32_t i = 0; i < 16; ++i)
    {
        char name[40];
        // The longest name, with index 15, takes 31 characters and the terminator, which fits the
        // 40 bytes.
        std::snprintf(name, sizeof(name), "tavix_BillboardImageTexCoords%d", i);
        s_ImageTexCoordNames[i].Init(name);
    }
    // Position, texture set 0, texture set 1 widened to four components.
    ChannelLayoutKey key = {};
    // The offsets follow from four-byte floats packed in one stream: 3 * 4 = 12, 12 + 2 * 4 = 20,
    // and 20 + 4 * 4 = 36 for the whole vertex.
    key.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    key.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
    key.channels[kShaderChannelTexCoord1] = {0, 20, kChannelFormatFloat, 4};
    s_BillboardLayout = GetVertexChannelLayoutCache().GetLayout(key);
    s_FaceCameraKeyword = GetOrCreateShaderKeyword("BILLBOARD_FACE_CAMERA_POS");
}

void CleanupBillboardResources(void*)
{
    // The layout belongs to the cache, which lives until shutdown.
    s_BillboardLayout = nullptr;
    // Back to the "not looked up" value, which makes FaceCameraKeyword ask again instead of using
    // a stale index.
    s_FaceCameraKeyword = -1;
}

RuntimeInitializeAndCleanup s_BillboardResources(&InitializeBillboardResources, &CleanupBillboardResources, 0);
}

float CalculateBillboardProperties(const Matrix4x4f& view, Vector3f& tangent, Vector3f& normal, float& angle)
{
    // Rows of the view matrix are the camera axes in world space.
    const Vector3f z(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    const Vector3f x(view.Get(0, 0), view.Get(0, 1), view.Get(0, 2));
    // The camera's z axis flattened to the ground plane and turned a quarter. An identity view has
    // z = (0, 0, 1), which gives tangent (-1, 0, 0), normal (0, 0, 1) and angle pi / 2.
    tangent = Vector3f(-z.z, 0.0f, z.x);
    const float lengthSquared = tangent.x * tangent.x + tangent.z * tangent.z;
    if (lengthSquared <= 1e-6f)
        tangent = x;  // looking straight up or down: the camera's x axis
    else
        tangent = tangent / std::sqrt(lengthSquared);
    // Perpendicular to the tangent in the ground plane; outside the straight up or down case this
    // is the flattened z axis itself. The length is checked because the x axis used in that case
    // need not be horizontal.
    normal = Vector3f(tangent.z, 0.0f, -tangent.x);
    const float normalLength = std::sqrt(normal.x * normal.x + normal.z * normal.z);
    if (normalLength > 0.0f)
        normal = normal / normalLength;
    // atan2 returns values from -pi to pi; adding a full turn to the negative ones moves, for
    // example, -pi / 2 to 3 pi / 2.
    angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += 6.2831855f;
    return angle;
}

float SetBillboardShaderParameters(ShaderKeywordSet& keywords, BuiltinParamValues& values, bool faceCameraPosition,
                                   const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    const int32_t keyword = FaceCameraKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    Vector3f tangent, normal;
    float angle = 0.0f;
    CalculateBillboardProperties(view, tangent, normal, angle);
    values.SetVectorParam(kShaderVecBillboardNormal, Vector4f(normal.x, normal.y, normal.z, 0.0f));
    values.SetVectorParam(kShaderVecBillboardTangent, Vector4f(tangent.x, tangent.y, tangent.z, 0.0f));
    // The angle travels in the w component, beside the camera position.
    values.SetVectorParam(kShaderVecBillboardCameraParams,
                          Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, angle));
    return angle;
}

// Keeps pointers to both arguments, so they must outlive this object.
BillboardRenderingState::BillboardRenderingState(ShaderKeywordSet& keywords, BuiltinParamValues& values)
    : m_Keywords(&keywords), m_Values(&values), m_SavedTangent(values.GetVectorParam(kShaderVecBillboardTangent)),
      m_SavedNormal(values.GetVectorParam(kShaderVecBillboardNormal)),
      m_SavedCameraParams(values.GetVectorParam(kShaderVecBillboardCameraParams)),
      m_SavedKeyword(keywords.IsEnabled(FaceCameraKeyword()) ? 1 : 0), m_Modified(0)
{
}

BillboardRenderingState::~BillboardRenderingState()
{
    // Without a Setup call nothing is written, so changes others made to these values in the
    // meantime survive.
    if (m_Modified == 0)
        return;
    if (m_SavedKeyword != 0)
        m_Keywords->Enable(FaceCameraKeyword());
    else
        m_Keywords->Disable(FaceCameraKeyword());
    m_Values->SetVectorParam(kShaderVecBillboardTangent, m_SavedTangent);
    m_Values->SetVectorParam(kShaderVecBillboardNormal, m_SavedNormal);
    m_Values->SetVectorParam(kShaderVecBillboardCameraParams, m_SavedCameraParams);
}

// May be called repeatedly: the saved values stay those read by the constructor, so the destructor
// returns to the state before the first call.
void BillboardRenderingState::Setup(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    SetBillboardShaderParameters(*m_Keywords, *m_Values, faceCameraPosition, view, cameraPosition);
    m_Modified = 1;
}

VertexChannelLayout* GetBillboardVertexLayout()
{
    return s_BillboardLayout;
}

// Returns the stored index without looking it up, unlike FaceCameraKeyword.
int32_t GetBillboardFaceCameraKeyword()
{
    return s_FaceCameraKeyword;
}
