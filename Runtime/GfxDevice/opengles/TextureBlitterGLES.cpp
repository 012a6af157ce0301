/*
 * Copies a texture to the current draw target by drawing one oversized triangle with a small
 * program built for the GL level. Init must succeed before a blit has any effect; it builds the
 * program, buffers and fixed render states that later blits reuse. The blits differ only in the
 * texture area and viewport they set up, and all end in the same draw. Release returns the object
 * to its starting state, after which Init can run again.
 */
#include "Runtime/GfxDevice/opengles/TextureBlitterGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// One triangle covering the viewport: position x, y and texture u, v.
const float kTriangle[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
// The second vertex is the lower left corner; the other two lie outside the viewport, at 3 on one
// axis, so the edges are clipped away and no diagonal seam crosses the image.
const uint16_t kIndices[3] = {0, 1, 2};

// GLSL takes a shader without a version line as ES 1.00, which is what level 1 needs. Levels
// outside 1 to 4 get the desktop version.
const char* GetVersionLine(int32_t level)
{
    if (level == 1)
        return "";
    if (level >= 2 && level <= 4)
        return "#version 300 es";
    return "#version 150";
}

// These macros let one shader body serve both dialects. Level 1 writes the built-in gl_FragColor,
// so its output declaration is empty; the newer dialects must declare an output themselves.
const char* GetMacroBlock(int32_t level)
{
    if (level == 1)
        return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
               "#define DECLARE_FRAG_COLOR\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
           "#define DECLARE_FRAG_COLOR out vec4 fragColor;\n#define FRAG_COLOR fragColor\n"
           "#define SAMPLE_TEXTURE_2D texture\n";
}

// Restores viewport and scissor however BlitRect is left.
class ViewportScissorRestore
{
public:
    explicit ViewportScissorRestore(GfxDevice& device)
        : m_Device(device), m_Viewport(device.GetViewport()), m_Scissor(device.GetScissorRect()),
          m_ScissorEnabled(device.IsScissorEnabled())
    {
    }
    // The scissor is set again only if it was enabled at construction; otherwise it stays off, as
    // BlitRect left it.
    ~ViewportScissorRestore()
    {
        m_Device.SetViewport(m_Viewport);
        if (m_ScissorEnabled)
            m_Device.SetScissorRect(m_Scissor);
    }

private:
    GfxDevice& m_Device;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled;
};
}

std::string TextureBlitterGLES::GetVertexSource(int32_t level)
{
    // The version line comes first because GLSL allows only blanks and comments before it. The
    // triangle's u and v run from 0 to 2, but the visible part covers 0 to 1, so an offset of 0.25
    // with a scale of 0.5 samples from 0.25 to 0.75.
    return FormatString("%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
                        "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
                        "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
                        GetVersionLine(level), GetMacroBlock(level));
}

std::string TextureBlitterGLES::GetFragmentSource(int32_t level, int32_t alphaMode, bool sRGB)
{
    // The step picks one of two curves per channel: 0.002 lies below the threshold and becomes
    // 0.002 * 12.92 = 0.0258, while 0.5 takes the power curve and becomes about 0.735.
    const char* conversion = sRGB ? "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * "
                                    "1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n"
                                  : "";
    const char* output;
    // Opaque mode writes alpha 1 whatever the texture holds. The sRGB curve is applied to colour
    // only, so alpha passes through unconverted in the other mode.
    if (sRGB)
        output = alphaMode == kAlphaOpaque ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(LinearToSRGB(c.rgb), c.a)";
    else
        output = alphaMode == kAlphaOpaque ? "vec4(c.rgb, 1.0)" : "c";
    return FormatString("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\nDECLARE_FRAG_COLOR\n"
                        "uniform sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n"
                        "    FRAG_COLOR = %s;\n}\n",
                        GetVersionLine(level), GetMacroBlock(level), conversion, output);
}

bool TextureBlitterGLES::Init(DeviceServicesGLES& device, int32_t alphaMode, bool sRGB)
{
    // A blitter that is already built ignores alphaMode and sRGB, so the values of the first
    // successful call stay in force until Release.
    if (m_Program != 0)
        return true;
    // A failed build is not tried again before Release, which also keeps the error from being
    // logged on each call.
    if (m_Failed)
        return false;
    ApiGLES& api = device.GetApi();
    m_Api = &api;
    const int32_t level = api.GetCaps().gles.featureLevel;

    GLuint vertexShader = api.CreateShader(0, GetVertexSource(level).c_str());
    GLuint fragmentShader = api.CreateShader(4, GetFragmentSource(level, alphaMode, sRGB).c_str());
    // CheckShader deletes a shader that failed (the handle then reads none).
    const bool vertexCompiled = api.CheckShader(vertexShader);
    // Checked in a statement of its own, so the fragment shader is still checked when the vertex
    // shader has failed.
    const bool fragmentCompiled = api.CheckShader(fragmentShader);
    const bool compiled = vertexCompiled && fragmentCompiled;
    GLuint program = 0;
    if (compiled)
    {
        program = api.CreateProgram(vertexShader, 0, 0, 0, fragmentShader);
        // GL applies attribute locations at link time, so this must come before LinkProgram. Blit
        // feeds the vertex data to location 0.
        api.glBindAttribLocation(program, 0, "vertex");
        api.LinkProgram(program);
    }
    // The linked program keeps its own executable, so the shader objects are dropped on success
    // and failure alike.
    api.DeleteShader(vertexShader);
    api.DeleteShader(fragmentShader);
    // When a shader failed, program is still 0 and the first condition keeps it from being
    // checked.
    if (!compiled || !api.CheckProgram(program))
    {
        ErrorString("Texture blitter: its copy program could not be built; nothing will be copied.");
        m_Failed = true;
        return false;
    }
    m_Program = program;
    m_TextureLocation = api.glGetUniformLocation(program, "tex");
    m_UVOffsetAndScaleLocation = api.glGetUniformLocation(program, "uvOffsetAndScale");

    m_VertexBuffer = api.CreateBuffer(kBufferTargetArray, sizeof(kTriangle), kTriangle, GL_STATIC_DRAW);
    m_IndexBuffer = api.CreateBuffer(kBufferTargetElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);

    GfxDevice& gfx = device.GetDevice();
    GfxDepthState depth;
    // Depth writes are off so that a copy leaves the target's depth contents alone.
    depth.depthWrite = 0;
    depth.depthFunc = 0;
    m_DepthState = gfx.CreateDepthState(depth);
    m_StencilState = gfx.CreateStencilState(GfxStencilState());
    m_BlendState = gfx.CreateBlendState(GfxBlendState());
    GfxRasterState raster;
    // With culling off, the triangle is drawn whichever way its winding counts as facing.
    raster.cullMode = kCullOff;
    m_RasterState = gfx.CreateRasterState(raster);
    return true;
}

// With deleteObjects false no GL call is made and the names are simply forgotten.
void TextureBlitterGLES::Release(bool deleteObjects)
{
    if (m_Api != nullptr && deleteObjects)
    {
        if (m_Program != 0)
            m_Api->DeleteProgram(m_Program);
        if (m_VertexBuffer != 0)
            m_Api->DeleteBuffer(m_VertexBuffer);
        if (m_IndexBuffer != 0)
            m_Api->DeleteBuffer(m_IndexBuffer);
    }
    // Clearing the API pointer and names makes a second Release harmless. The state pointers below
    // are only dropped, not destroyed here.
    m_Api = nullptr;
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_TextureLocation = m_UVOffsetAndScaleLocation = -1;
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_BlendState = nullptr;
    m_RasterState = nullptr;
    m_Failed = false;
}

// Fills the current viewport of the current draw target and does nothing before a successful Init.
// The program, texture and render states it sets stay in place afterwards.
void TextureBlitterGLES::Blit(DeviceServicesGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    ApiGLES& api = device.GetApi();
    DeviceStateGLES& state = device.GetDeviceState();
    state.SetProgram(m_Program, false, 0);
    api.SetVertexAttrib(0, m_VertexBuffer, kVertexAttribFloat, 4, kVertexFormatFloat, 0, 0);
    api.BindElementArrayBuffer(m_IndexBuffer);
    state.SetTexture(GetTextureNameGLES(texture), kTexDim2D, 0, kSamplerKindNoneGLES);
    // Uniforms go to the program in use, so they follow SetProgram. The 0 is the texture unit
    // bound just above.
    api.glUniform1i(m_TextureLocation, 0);
    api.glUniform4fv(m_UVOffsetAndScaleLocation, 1, uvOffsetAndScale);

    GfxDevice& gfx = device.GetDevice();
    gfx.SetBlendState(m_BlendState);
    gfx.SetDepthState(m_DepthState);
    gfx.SetStencilState(m_StencilState, 0);
    gfx.SetRasterState(m_RasterState);
    api.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
    // Unbinds the index buffer so that later code does not draw from it or change it by accident.
    api.BindElementArrayBuffer(0);
}

void TextureBlitterGLES::BlitFull(DeviceServicesGLES& device, TextureID texture)
{
    const float full[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Blit(device, texture, full);
}

void TextureBlitterGLES::BlitRect(DeviceServicesGLES& device, int32_t textureWidth, int32_t textureHeight,
                                  TextureID texture, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight,
                                  int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight)
{
    // A texture size of 0 or less is refused because the size is the divisor below.
    if (m_Program == 0 || textureWidth <= 0 || textureHeight <= 0)
        return;
    const float width = float(textureWidth);
    const float height = float(textureHeight);
    // Texels become fractions of the texture: for a width of 256, srcX 64 and srcWidth 128 give
    // offset 0.25 and scale 0.5.
    const float uvOffsetAndScale[4] = {float(srcX) / width, float(srcY) / height, float(srcWidth) / width,
                                       float(srcHeight) / height};
    GfxDevice& gfx = device.GetDevice();
    // Must be constructed before the viewport and scissor change, since it captures them here and
    // puts them back when the function returns, after the draw.
    ViewportScissorRestore restore(gfx);
    gfx.SetViewport(RectInt(dstX, dstY, dstWidth, dstHeight));
    gfx.DisableScissor();
    Blit(device, texture, uvOffsetAndScale);
}

// One instance shared by all callers, constructed on the first call. It holds no GL objects until
// Init is called on it.
TextureBlitterGLES& GetShellBlitterGLES()
{
    static TextureBlitterGLES s_Blitter;
    return s_Blitter;
}
