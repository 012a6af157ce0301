/*
 * RunWithDrawSetup brings up the engine services and the host context, then Create makes the GL
 * objects and leaves the render target, raster state, matrices, program and texture set on the
 * device. After that a benchmark only calls Draw, which submits the stored buffers, range and
 * declaration. The set-up lives in an inner block, so its destructor releases the GL objects and
 * the device while the services are still up. Those services are then taken down in the reverse of
 * the order they were started.
 */
#pragma once
// What the OpenGL ES draw benchmarks share: the device on the host's
// headless context drawing into a 64 x 64 render texture, with a textured
// quad's program, texture, buffers and declaration made once.

#include <cstdio>
#include <cstring>

#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace bench_gles
{
// One text serves both stages: VERTEX or FRAGMENT selects a main, while the precision line and the
// varying above them are common to both. The attribute, matrix and sampler names have to stay in
// step with the channels, matrices and texture that Create sets.
const char* const kProgramText = "precision mediump float;\nvarying vec2 uv;\n"
                                 "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                                 "uniform mat4 glstate_matrix_mvp;\n"
                                 "void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * "
                                 "_glesVertex; }\n#endif\n"
                                 "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n"
                                 "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";

// The members are raw pointers and handles that the destructor releases, so hand a set-up on by
// reference rather than by copy.
struct DrawSetup
{
    GfxDeviceGLES* device = nullptr;
    // Passed to the program's constructor. Create then takes the vertex parameters from it and
    // every Draw its channel assignments, so it must live as long as the draws do.
    GpuProgramCreationOutput output;
    GlslGpuProgramGLES* program = nullptr;
    TextureID targetTexture = 0;
    RenderSurfaceHandle target;
    TextureID texture = 0;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexStreamSource stream;
    DrawBuffersRange range;

    // level: the device's GL level (2 ES 3.0; 3 ES 3.1, with compute).
    bool Create(int32_t level = 2)
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, level));
        // With no device nothing else has been made, and the destructor returns early on the same
        // test.
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        program = TAVIX_NEW(GlslGpuProgramGLES, kMemGfxDevice)(kProgramText, uint32_t(std::strlen(kProgramText)),
                                                                output);
        if (!program->IsSupported())
            return false;

        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, 64, 64, 1, 1, kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        GfxRasterState raster;
        // With culling off the quad is drawn whichever way its triangles wind.
        raster.cullMode = kCullOff;
        device->SetRasterState(device->CreateRasterState(raster));
        // Identity view and projection make the vertex positions clip-space coordinates. Clip
        // space is 2 units across and the target 64 pixels, so 0.06 covers 0.06 * 32 = 1.92
        // pixels.
        device->SetViewMatrix(Matrix4x4f::identity());
        device->SetProjectionMatrix(Matrix4x4f::identity());

        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* parameters[kShaderTypeCount] = {};
        const uint8_t* values[kShaderTypeCount] = {};
        // Only the vertex slot is filled, because this one program object carries the text of both
        // stages. The other slots stay null.
        programs[kShaderVertex] = program;
        parameters[kShaderVertex] = output.parameters;
        device->SetShadersThreadable(programs, parameters, values);

        texture = device->CreateTextureID();
        // Four RGBA texels of 4 bytes each: red, green, blue and white, which makes the 2 x 2
        // image passed below.
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        device->UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
        GfxTextureBinding binding;
        binding.texture = texture;
        device->SetTextures(kShaderFragment, 1, &binding);

        // A 2 x 2 pixel quad: the draws cost what their set-up costs.
        const float quad[16] = {0, 0, 0, 0, 0.06f, 0, 1, 0, 0.06f, 0.06f, 1, 1, 0, 0.06f, 0, 1};
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, kGfxBufferUsageStatic, 0, sizeof(quad), quad, 0);
        indices = device->CreateIndexBuffer();
        device->UpdateBuffer(indices, kGfxBufferUsageStatic, 0, sizeof(quadIndices), quadIndices, 0);
        ChannelLayoutKey layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 2};
        // Each vertex is four floats, x y u v. The uv therefore starts at byte 8, after two 4-byte
        // floats, and the stride set below is 16. Changing the quad's layout means changing all
        // three together. GL fills the missing z with 0 and w with 1 for the vec4 attributes.
        layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 8, kChannelFormatFloat, 2};
        declaration = device->GetVertexDeclaration(layout);
        stream.buffer = vertices;
        stream.stride = 16;
        range.indexCount = 6;
        range.vertexCount = 4;
        // One draw and a finish before any timing, so work the driver puts off until first use is
        // not charged to the first iteration. A GL error still recorded at this point makes Create
        // return false.
        Draw();
        device->GetApi().glFinish();
        return device->GetApi().glGetError() == GL_NO_ERROR;
    }

    // Relies on the state Create left on the device, so a benchmark that changes the program,
    // texture or target must put it back. It does not wait for the GPU; a caller that wants
    // finished work calls glFinish itself.
    void Draw()
    {
        device->DrawBuffers(indices, &stream, 1, &range, 1, declaration, *output.channelAssigns);
    }

    ~DrawSetup()
    {
        if (device == nullptr)
            return;
        GpuProgram* none[kShaderTypeCount] = {};
        const GpuProgramParameters* noParameters[kShaderTypeCount] = {};
        const uint8_t* noValues[kShaderTypeCount] = {};
        // The device is given empty slots first, so that it no longer has the program set when
        // that is deleted below.
        device->SetShadersThreadable(none, noParameters, noValues);
        if (program != nullptr)
            TAVIX_DELETE(program, kMemGfxDevice);
        if (vertices != nullptr)
            device->DeleteBuffer(vertices);
        if (indices != nullptr)
            device->DeleteBuffer(indices);
        device->DeleteTexture(texture);
        // The surface goes before the texture id it was created on.
        device->DestroyRenderSurface(target);
        device->DeleteTexture(targetTexture);
        // The global pointer is cleared before the device is destroyed, so it never refers to a
        // dead one.
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
    }
};


inline int QuietConsole(int32_t, const char*, va_list) { return 0; }

// The engine pieces the draws need around a made set-up: run(setup) runs
// the benchmarks (1 and a message when there is no device).
template<class Run>
int RunWithDrawSetup(Run run)
{
    // Memory comes first because the steps after it may allocate, and it is cleaned up last for
    // the same reason.
    InitializeMemory();
    SetConsoleHook(&QuietConsole);
    InitializeShaderPropertyNames();
    CreateNativeTextureMaps();
    InstallHostContextGLES();
    int result = 0;
    {
        DrawSetup setup;
        if (setup.Create())
            run(setup);
        else
        {
            // Reached for each way Create returns false: no device, an unsupported program, or a
            // GL error after the first draw.
            std::fprintf(stderr, "No OpenGL ES device (Mesa's EGL surfaceless platform)\n");
            result = 1;
        }
    }
    DestroyNativeTextureMaps();
    CleanupShaderPropertyNames();
    SetConsoleHook(nullptr);
    CleanupMemory();
    return result;
}
}
