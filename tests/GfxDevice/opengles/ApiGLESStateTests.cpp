// State caches, draws and the device state block against a scripted driver:
// the paths Mesa's ES cannot take (patches, base-vertex choices, built-in
// samplers with compute, driver workarounds).
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "tests/GfxDevice/opengles/ScriptedApiFixture.h"

using ApiGLESStateTest = ScriptedStateFixture;

namespace
{
using Calls = std::vector<std::string>;
}

// A base vertex needs both the capability and a nonzero value: 12 without the capability is
// dropped from the call, and 0 with the capability still gives the plain glDrawElements. An
// instance count of 1 takes the call without instancing, so the four entry points come from two
// independent choices.
TEST_F(ApiGLESStateTest, DrawElementsPicksTheCallForBaseVertexAndInstances)
{
    struct Case
    {
        bool hasBaseVertex;
        int32_t baseVertex;
        int32_t instances;
        const char* expected;
    };
    const Case cases[] = {
        {false, 12, 1, "glDrawElements(0x4, 6, 0x1403, null)"},
        {false, 12, 3, "glDrawElementsInstanced(0x4, 6, 0x1403, null, 3)"},
        {true, 12, 1, "glDrawElementsBaseVertex(0x4, 6, 0x1403, null, 12)"},
        {true, 12, 3, "glDrawElementsInstancedBaseVertex(0x4, 6, 0x1403, null, 3, 12)"},
        {true, 0, 1, "glDrawElements(0x4, 6, 0x1403, null)"},
    };
    Start();
    for (const Case& c : cases)
    {
        // The capability changes after Start, so the choice has to be made at each draw and not
        // once during setup.
        caps.hasDrawBaseVertex = c.hasBaseVertex;
        driver.calls.clear();
        api.DrawElements(kPrimitiveTriangles, 0, 6, c.baseVertex, c.instances);
        EXPECT_EQ(driver.calls, Calls{c.expected}) << c.hasBaseVertex << " " << c.baseVertex << " " << c.instances;
    }
}

// 0xE is GL_PATCHES. While a program used with the patches flag is current, the primitive type
// passed to a draw is replaced, for array and indexed draws alike. Program 6 comes without the
// flag, and the same triangles go out as 0x4 again.
TEST_F(ApiGLESStateTest, ProgramThatDrawsPatchesTurnsEveryDrawIntoPatches)
{
    Start();
    api.UseProgram(5, true);
    api.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
    // The index offset of 8 shows up as ptr in the record, where the offset of 0 in the test above
    // was recorded as null.
    api.DrawElements(kPrimitiveTriangleStrip, 8, 4, 0, 1);
    api.UseProgram(6, false);
    api.DrawArrays(kPrimitiveTriangles, 0, 3, 1);
    // The list begins with the first call after Start, so Start has to leave the call record
    // empty.
    EXPECT_EQ(driver.calls, (Calls{"glUseProgram(0x5)", "glDrawArrays(0xE, 0, 3)", "glDrawElements(0xE, 4, 0x1403, ptr)",
                                   "glUseProgram(0x6)", "glDrawArrays(0x4, 0, 3)"}));
}

TEST_F(ApiGLESStateTest, CullModeAndStencilStateSkipWhatIsAlreadySet)
{
    Start();
    // The reset has already put this mode into the cache, so no call is expected here.
    api.SetCullMode(kCullBack);  // the reset's mode
    api.SetCullMode(kCullFront);
    // Turning culling off disables the capability 0xB44 and leaves the face alone: the cache still
    // remembers front.
    api.SetCullMode(kCullOff);
    // The value 7 adds no call, and the state stays as the line before left it.
    api.SetCullMode(7);
    // Culling is already enabled in the capability cache after the reset.
    EXPECT_EQ(driver.calls, (Calls{"glCullFace(0x404)", "glDisable(0xB44)"}));
    api.SetCullMode(kCullBack);
    // Just the last call is compared, because the face has to change from front to back as well
    // before culling is enabled again.
    EXPECT_EQ(driver.calls.back(), "glEnable(0xB44)");

    DeviceStencilStateGLES stencil;
    stencil.sourceState.stencilEnable = 1;
    stencil.sourceState.readMask = 0x0F;
    stencil.sourceState.writeMask = 0xF0;
    stencil.sourceState.stencilFuncFront = 3;     // equal
    stencil.sourceState.stencilPassOpFront = 2;   // replace
    // The translation turns the source values into GL enumerants before the state is set: function
    // 3 becomes 0x202 (GL_EQUAL) and operation 2 becomes 0x1E01 (GL_REPLACE). The back face is
    // left at its defaults, which come out as 0x207 (GL_ALWAYS) and 0x1E00 (GL_KEEP).
    TranslateGLES::TranslateStencilState(stencil);
    driver.calls.clear();
    api.SetStencilState(&stencil, 7);
    // Same state and same reference: the repeat must add nothing to the list below.
    api.SetStencilState(&stencil, 7);
    EXPECT_EQ(driver.calls, (Calls{"glEnable(0xB90)", "glStencilFuncSeparate(0x404, 0x202, 7, 0xF)",
                                   "glStencilOpSeparate(0x404, 0x1E00, 0x1E00, 0x1E01)",
                                   "glStencilFuncSeparate(0x405, 0x207, 7, 0xF)",
                                   "glStencilOpSeparate(0x405, 0x1E00, 0x1E00, 0x1E00)", "glStencilMask(0xF0)"}));
    driver.calls.clear();
    // The reference value is not part of the state object, so comparing the object alone would
    // miss this change. GL takes the reference together with the function, hence one call for the
    // front and one for the back face.
    api.SetStencilState(&stencil, 8);
    EXPECT_EQ(driver.CallsStartingWith("glStencilFuncSeparate").size(), 2u) << "a new reference is applied";
}

TEST_F(ApiGLESStateTest, VertexAttribIssuesOnlyWhatChanged)
{
    Start();
    // The buffer has to be bound before the pointer call, because glVertexAttribPointer records
    // whatever buffer is bound to GL_ARRAY_BUFFER at that moment.
    api.SetVertexAttrib(2, 9, kVertexAttribNormalized, 4, kVertexFormatUNorm8, 16, 12);
    EXPECT_EQ(driver.calls, (Calls{"glEnableVertexAttribArray(0x2)", "glBindBuffer(0x8892, 0x9)",
                                   "glVertexAttribPointer(0x2, 4, 0x1401, 0x1, 16, ptr)"}));
    driver.calls.clear();
    api.SetVertexAttrib(2, 9, kVertexAttribNormalized, 4, kVertexFormatUNorm8, 16, 12);
    EXPECT_TRUE(driver.calls.empty());
    // Buffer, stride and offset are unchanged, so neither the enable nor the bind is repeated. The
    // integer kind alone demands another entry point: glVertexAttribIPointer hands the values to
    // the shader unconverted and takes no normalized argument.
    api.SetVertexAttrib(2, 9, kVertexAttribInteger, 1, kVertexFormatUInt32, 16, 12);
    EXPECT_EQ(driver.calls, Calls{"glVertexAttribIPointer(0x2, 1, 0x1405, 16, ptr)"});
    driver.calls.clear();
    api.DisableVertexAttrib(2);
    // The attribute is already off, so the second request is skipped.
    api.DisableVertexAttrib(2);
    EXPECT_EQ(driver.calls, Calls{"glDisableVertexAttribArray(0x2)"});
}

TEST_F(ApiGLESStateTest, ResetReachesGLWhateverTheCachesHeld)
{
    caps.gles.featureLevel = 2;
    caps.gles.usesSeamlessCubeMaps = true;
    Start();
    // Blending and program 4 move the caches away from the defaults, so the reset has something to
    // undo in both.
    api.Enable(kCapBlend);
    api.UseProgram(4);
    driver.calls.clear();
    // The reset receives the framebuffer that belongs to the context, here 3, and binds it for
    // drawing, while the read binding goes to 0.
    api.InitState(3, defaultVertexArray);
    const Calls& calls = driver.calls;
    // The check looks for single calls anywhere in the record, so the order of the reset's calls
    // is left open.
    auto has = [&calls](const char* call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(has("glDisable(0xBE2)"));
    EXPECT_TRUE(has("glEnable(0x884F)")) << "seamless cube maps when the capabilities ask";
    EXPECT_TRUE(has("glUseProgram(0x0)"));
    EXPECT_TRUE(has("glBindFramebuffer(0x8CA9, 0x3)")) << "the context's framebuffer for drawing";
    EXPECT_TRUE(has("glBindFramebuffer(0x8CA8, 0x0)"));
    EXPECT_EQ(driver.CallsStartingWith("glBindSampler").size(), 8u) << "one per texture unit";
    EXPECT_EQ(driver.CallsStartingWith("glBindBufferBase(0x8A11").size(), 16u) << "one per uniform slot";
    // This is the same number to which the detection tests see the driver's vertex attribute count
    // clamped.
    EXPECT_EQ(driver.CallsStartingWith("glDisableVertexAttribArray").size(), 11u);
    EXPECT_TRUE(api.IsCaching());
}

// 0x8D40 is GL_FRAMEBUFFER, which covers drawing and reading together. Binding through index 1 has
// to update the cached entry of index 0 too, otherwise the second bind would reach GL once more.
TEST_F(ApiGLESStateTest, SingleFramebufferTargetBindsBothIndicesAtOnce)
{
    caps.gles.hasSeparateReadDrawFramebuffers = false;
    Start();
    api.BindFramebuffer(1, 7);
    api.BindFramebuffer(0, 7);
    EXPECT_EQ(driver.CallsStartingWith("glBindFramebuffer"), Calls{"glBindFramebuffer(0x8D40, 0x7)"});
    EXPECT_EQ(api.GetFramebufferBinding(0), 7u);
}

TEST_F(ApiGLESStateTest, ResetWithOneFramebufferTargetKeepsTheDefaultFramebufferBound)
{
    caps.gles.hasSeparateReadDrawFramebuffers = false;
    Start();
    driver.calls.clear();
    // With separate targets the reset binds 5 for drawing and 0 for reading. Here both would go to
    // the one GL_FRAMEBUFFER target, and a later bind of 0 would replace the context's
    // framebuffer, so a single call with 5 is expected.
    api.InitState(5, defaultVertexArray);
    EXPECT_EQ(driver.CallsStartingWith("glBindFramebuffer"), Calls{"glBindFramebuffer(0x8D40, 0x5)"});
    EXPECT_EQ(api.GetFramebufferBinding(1), 5u);
}

using DeviceStateGLESTest = ScriptedStateFixture;

TEST_F(DeviceStateGLESTest, BuiltinSamplersAreMadeOnceAndOnlyWithCompute)
{
    caps.hasComputeShaders = true;
    Start();
    DeviceStateGLES state(api);
    // The first use of sampler kind 1 creates the sampler object: 33071 (GL_CLAMP_TO_EDGE) for the
    // three wrap directions and 9729 (GL_LINEAR) for both filters. The unit is selected first
    // because glBindTexture acts on the active unit, while glBindSampler names its unit itself.
    state.SetTexture(5, kTexDim2D, 1, 1);
    EXPECT_EQ(driver.calls,
              (Calls{"glActiveTexture(0x84C1)", "glGenSamplers(1, ptr)", "glSamplerParameteri(0x1, 0x2802, 33071)",
                     "glSamplerParameteri(0x1, 0x2803, 33071)", "glSamplerParameteri(0x1, 0x8072, 33071)",
                     "glSamplerParameteri(0x1, 0x2800, 9729)", "glSamplerParameteri(0x1, 0x2801, 9729)",
                     "glBindSampler(0x1, 0x1)", "glBindTexture(0xDE1, 0x5)"}));
    driver.calls.clear();
    // Another unit with the same kind reuses sampler 1, so nothing is generated. The following
    // call keeps the texture and just takes the sampler off the unit.
    state.SetTexture(6, kTexDim2D, 2, 1);
    state.SetTexture(6, kTexDim2D, 2, kSamplerKindNoneGLES);
    EXPECT_EQ(driver.calls, (Calls{"glActiveTexture(0x84C2)", "glBindSampler(0x2, 0x1)", "glBindTexture(0xDE1, 0x6)",
                                   "glBindSampler(0x2, 0x0)"}));
    // Units 1 and 2 were set, yet the count is 3: it is the highest unit plus one, not the number
    // of units touched.
    EXPECT_EQ(state.usedUnitCount, 3);

    caps.hasComputeShaders = false;
    driver.calls.clear();
    state.SetTexture(6, kTexDim2D, 2, 3);
    EXPECT_TRUE(driver.calls.empty()) << "without compute the sampler kind is not applied";
    // The release deletes the sampler made earlier even though the compute capability has been
    // switched off since.
    state.ReleaseBuiltinSamplers();
    EXPECT_EQ(driver.CallsStartingWith("glDeleteSamplers").size(), 1u);
}

TEST_F(DeviceStateGLESTest, ProgramChangesSetTheDirtyBitsAndRebindWhereTheDriverNeedsIt)
{
    caps.gles.hasTessellationShaders = true;
    Start();
    DeviceStateGLES state(api);
    // Cleared by hand so that the bits seen below can come from the program change alone.
    state.dirtyBits = 0;
    state.SetProgram(4, true, 3);
    // An identical request must issue neither the program nor the patch size again.
    state.SetProgram(4, true, 3);
    EXPECT_EQ(driver.calls, (Calls{"glUseProgram(0x4)", "glPatchParameteri(0x8E72, 3)"}));
    EXPECT_EQ(state.dirtyBits, kDeviceStateAllDirtyGLES);

    caps.gles.requiresProgramRebind = true;
    driver.calls.clear();
    // Program 4 is still current. With the rebind flag the change goes through program 0 first, so
    // the driver sees a real switch even though the id stays the same.
    state.SetProgram(4, false, 0);
    EXPECT_EQ(driver.calls, (Calls{"glUseProgram(0x0)", "glUseProgram(0x4)"}));
}

TEST_F(DeviceStateGLESTest, ElementBufferChangesMarkTheVertexInputDirty)
{
    Start();
    DeviceStateGLES state(api);
    // The API object reaches the device state through this global, so the local state has to be
    // registered before the element buffer is touched.
    g_DeviceStateGLES = &state;
    state.dirtyBits = 0;
    api.BindElementArrayBuffer(3);
    EXPECT_EQ(state.dirtyBits, kDeviceStateAllDirtyGLES);
    state.dirtyBits = 0;
    GLuint buffer = 3;
    // GL sets a binding back to 0 when the bound buffer is deleted. The cached binding follows,
    // and that counts as a change of the vertex input just like an explicit bind.
    api.DeleteBuffer(buffer);
    EXPECT_EQ(state.dirtyBits, kDeviceStateAllDirtyGLES) << "the element binding went back to 0";
    // The state is a local object, so the global must be cleared before it goes out of scope or it
    // would dangle into the next test.
    g_DeviceStateGLES = nullptr;
}
