// Applying a pass on the recording device: state objects per material
// values, the error shader's programs for a pass that cannot draw, the
// stencil reference, the program-values hash and grab passes.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassApply.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/ShaderTextureServices.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "ShaderAssetTestSupport.h"

namespace
{
// Applies passes against a device that writes its calls to a text log, then checks the log, the
// state records kept per key and the vertex channel bindings that ApplyPass returns. Most tests
// build a shader from text, clear the log, apply a pass with a state key, an optional material
// sheet and a context, and count log lines by prefix. Grab passes run on fake services that count
// calls in a shared record, and failing variants run on a fake GLSL device. The error shader, the
// shader queues and the installed service functions are static state shared between tests, so
// fixtures and tests put them back when they finish.
const std::vector<TestProgram> kApplyTwoPrograms = {TestProgram{}, TestProgram{}};

// The result has one subshader with one pass, which is why FirstPass can take index 0 of both.
// Properties left out of the first argument stay undeclared, and one test depends on that.
std::string PropertyShader(const std::string& properties, const std::string& passState)
{
    return "Shader \"Test/Apply\" { Properties {\n" + properties + "\n}\nSubShader { " +
           CompiledPass(0, 1, passState) + "} }";
}

size_t CountLines(const std::vector<std::string>& log, const std::string& prefix)
{
    // `rfind(prefix, 0)` can match only at position 0, so this is a starts-with test. A prefix
    // such as "SetStencilState(" counts calls with any arguments, while one that goes on to a
    // pointer and ")" pins the exact call.
    return size_t(std::count_if(log.begin(), log.end(),
                                [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

std::string PointerText(const void* pointer)
{
    // A 64-bit address written as "0x" and 16 digits takes 18 characters, so 32 leaves room. The
    // text is compared with the device log, so both must print pointers in the same form.
    char text[32];
    snprintf(text, sizeof(text), "%p", pointer);
    return text;
}

class PassApplyTest : public RecordingDeviceTest
{
protected:
    // The error shader is set through a static function and would carry over into later tests,
    // where a pass that cannot draw would then behave differently.
    ~PassApplyTest() override { Shader::SetErrorShader(nullptr); }

    // Needs a shader that parsed and kept at least one subshader and pass, as nothing is checked
    // on the way down.
    Tessary::Pass& FirstPass(const Shader& shader) { return *shader.GetParsedShader()->GetSubShader(0).GetPass(0); }

    // The material's state key over the shader's render-state names, with
    // the records of every pass made for it, as a material does.
    uint32_t MaterialKey(const Shader& shader, const ShaderPropertySheet& material)
    {
        Tessary::Shader& runtime = *shader.GetParsedShader();
        ShaderPropertySheet& global = GetDefaultPassContext().properties;
        // The key is taken over the names used by the whole shader, not by a single pass, so one
        // key serves each pass of the material.
        const uint32_t key = Tessary::Shader::UpdateRenderStateKey(runtime.GetUsedPropertyNames(), &material, &global);
        // Makes the records ahead of drawing. ApplyPass with this key then finds them ready, which
        // the test of material values checks by counting no "Create" lines.
        runtime.CreateStatesForKey(key, &material, &global);
        return key;
    }

    // Handed to ApplyPass by the tests, which change its property values, stencil switch and
    // caller states. GoogleTest builds a new fixture for each test, so such changes do not carry
    // over.
    ShaderPassContext context;
};
}

TEST_F(PassApplyTest, MaterialValuesSelectTheirOwnStateObjects)
{
    // Both names used by the pass state are declared as Float properties, so their values can be
    // keyed per material before any draw.
    ShaderAssetPtr shader = MakeShaderAsset(
        PropertyShader("_Write (\"Write\", Float) = 1\n _Op (\"Op\", Float) = 0", "ZWrite [_Write] BlendOp [_Op]"),
        kApplyTwoPrograms);
    ASSERT_TRUE(shader->IsSupported());
    Tessary::Pass& pass = FirstPass(*shader);
    const int32_t write = InternShaderPropertyName("_Write");
    const int32_t op = InternShaderPropertyName("_Op");

    ShaderPropertySheet off(kMemShader), on(kMemShader);
    off.SetFloat(write, false, 0.0f);
    // Both sheets hold the same out-of-range operation, so `_Write` alone makes the two keys
    // differ.
    off.SetFloat(op, false, 40.0f);
    on.SetFloat(write, false, 1.0f);
    on.SetFloat(op, false, 40.0f);
    const uint32_t offKey = MaterialKey(*shader, off);
    const uint32_t onKey = MaterialKey(*shader, on);
    ASSERT_NE(offKey, onKey);

    // Drops the calls logged while the shader and both sets of records were made, so the counts
    // below cover one ApplyPass.
    device.ClearLog();
    pass.ApplyPass(offKey, &off, context, shader.get(), 0);
    // The records are looked up after both keys have been created. An unknown key would give the
    // record of key 0 instead, and the checks would then compare the wrong objects.
    const Tessary::StateObjectRecord& offRecord = pass.GetState().FindStateObjects(offKey);
    const Tessary::StateObjectRecord& onRecord = pass.GetState().FindStateObjects(onKey);
    EXPECT_EQ(offRecord.depth.depthWrite, 0);
    EXPECT_EQ(onRecord.depth.depthWrite, 1);
    // A blend operation past the last one is clamped to it.
    EXPECT_EQ(offRecord.blend.blendOp, 35);
    EXPECT_EQ(CountLines(device.GetLog(), "SetDepthState(" + PointerText(offRecord.depthState) + ")"), 1u);
    EXPECT_EQ(CountLines(device.GetLog(), "SetBlendState(" + PointerText(offRecord.blendState) + ")"), 1u);

    device.ClearLog();
    pass.ApplyPass(onKey, &on, context, shader.get(), 0);
    // Depth write is part of the depth state, so the values 0 and 1 cannot share one device
    // object.
    EXPECT_NE(offRecord.depthState, onRecord.depthState);
    EXPECT_EQ(CountLines(device.GetLog(), "SetDepthState(" + PointerText(onRecord.depthState) + ")"), 1u);
    // Nothing new is made when a pass is applied with a known key.
    EXPECT_EQ(CountLines(device.GetLog(), "Create"), 0u);
}

TEST_F(PassApplyTest, StateReadingUndeclaredPropertiesIsEvaluatedPerDraw)
{
    // "_Cull" is no float property of the shader: its value can only be
    // known when the pass is applied.
    ShaderAssetPtr shader = MakeShaderAsset(PropertyShader("", "Cull [_Cull]"), kApplyTwoPrograms);
    Tessary::Pass& pass = FirstPass(*shader);
    // This flag separates the pass from those whose records are made ahead per material. The key
    // passed to ApplyPass below is 0 and cannot carry the value of `_Cull`.
    ASSERT_TRUE(pass.GetState().NeedsEvaluation());
    const int32_t cull = InternShaderPropertyName("_Cull");
    // The draw has no material, so the context's own sheet is the source of the value.
    context.properties.SetFloat(cull, false, 1.0f);

    pass.ApplyPass(0, nullptr, context, shader.get(), 0);
    const Tessary::PassState& state = pass.GetState();
    const int32_t* names = state.GetReferencedNames().data();
    // Repeats the key computation that the apply has to make for itself: the referenced names, no
    // material, and the context's values.
    const uint32_t key = Tessary::ComputeStateKey(names, state.GetReferencedNames().size(), nullptr, &context.properties);
    // Comparing the record's own key matters, because a lookup that misses returns the record of
    // key 0. Equality shows that the apply really made a record for this key.
    EXPECT_EQ(state.FindStateObjects(key).key, key);
    EXPECT_EQ(state.FindStateObjects(key).raster.cullMode, 1);
}

TEST_F(PassApplyTest, StencilReferenceGoesWithTheStateOrAlone)
{
    ShaderAssetPtr shader = MakeShaderAsset(PropertyShader("_Ref (\"Ref\", Float) = 3", "Stencil { Ref [_Ref] }"),
                                            kApplyTwoPrograms);
    Tessary::Pass& pass = FirstPass(*shader);
    ShaderPropertySheet material(kMemShader);
    // The material's 5.7 wins over the declared default of 3 and reaches the device as 5: the
    // fraction is dropped, not rounded up to 6.
    material.SetFloat(InternShaderPropertyName("_Ref"), false, 5.7f);

    device.ClearLog();
    pass.ApplyPass(0, &material, context, shader.get(), 0);
    // The record of key 0 is enough although the reference comes from a property, because the
    // reference is an argument of the set call. One state object can therefore serve different
    // reference values.
    const void* stencil = pass.GetState().FindStateObjects(0).stencilState;
    EXPECT_EQ(CountLines(device.GetLog(), "SetStencilState(" + PointerText(stencil) + ", 5)"), 1u);

    // With the pass's stencil state switched off, the reference must still reach the device, so it
    // goes out through a call of its own.
    context.applyPassStencil = false;
    device.ClearLog();
    pass.ApplyPass(0, &material, context, shader.get(), 0);
    EXPECT_EQ(CountLines(device.GetLog(), "SetStencilState("), 0u);
    EXPECT_EQ(CountLines(device.GetLog(), "SetGlobalStencilRefBits(5)"), 1u);
}

TEST_F(PassApplyTest, StatesTheCallerSetsItselfAreLeftToIt)
{
    ShaderAssetPtr shader = MakeShaderAsset(PropertyShader("_Ref (\"Ref\", Float) = 3", "Stencil { Ref [_Ref] }"),
                                            kApplyTwoPrograms);
    Tessary::Pass& pass = FirstPass(*shader);
    // The order matters: `expected` in each case below is read with the same index as this list.
    const std::vector<std::string> stateCalls = {"SetBlendState(", "SetDepthState(", "SetRasterState(",
                                                 "SetStencilState(", "SetGlobalStencilRefBits("};
    struct Case
    {
        // Flags for the states that the caller has set on the device itself and that the pass must
        // not overwrite.
        uint32_t callerStates;
        bool applyPassStencil;
        std::vector<size_t> expected;  // per state call above
    };
    // The first row sets the four states, with the reference inside the stencil call. The second
    // leaves depth and raster to the caller and, without the pass stencil, sends the reference
    // alone. In the third the caller owns the stencil, so neither stencil call is made even though
    // `applyPassStencil` is true. The fourth shows the same for the lone reference:
    // `applyPassStencil` is false as in the second row, yet nothing is sent.
    const Case cases[] = {
        {0, true, {1, 1, 1, 1, 0}},
        {kPassCallerDepth | kPassCallerRaster, false, {1, 0, 0, 0, 1}},
        {kPassCallerBlend | kPassCallerStencil, true, {0, 1, 1, 0, 0}},
        {kPassCallerAllStates, false, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        context.callerStates = c.callerStates;
        context.applyPassStencil = c.applyPassStencil;
        device.ClearLog();
        // Channels come back even when the caller owns all the states, because they belong to the
        // bound vertex program and not to the state.
        const VertexChannelBindings* channels = pass.ApplyPass(0, nullptr, context, shader.get(), 0);
        EXPECT_NE(channels, nullptr) << c.callerStates;
        // The programs are bound whatever the caller sets.
        EXPECT_EQ(CountLines(device.GetLog(), "SetShadersThreadable("), 1u) << c.callerStates;
        for (size_t i = 0; i < stateCalls.size(); ++i)
            EXPECT_EQ(CountLines(device.GetLog(), stateCalls[i]), c.expected[i]) << c.callerStates << " " << stateCalls[i];
    }
    context.callerStates = 0;
    context.applyPassStencil = true;
}

TEST_F(PassApplyTest, APassWithoutVariantsDrawsWithTheErrorShaderAndQueuesItsShader)
{
    // Held in a local for the whole test, since the static setting below takes a plain pointer.
    ShaderAssetPtr errorShader = MakeShaderAsset(ShaderText("Hidden/Error", {CompiledPass(0, 1)}), kApplyTwoPrograms);
    Shader::SetErrorShader(errorShader.get());
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Broken", {CompiledPass(0, 1)}), kApplyTwoPrograms);

    // A pass whose vertex program has no variant at all.
    Tessary::Pass* broken = Tessary::Pass::Create(Tessary::kPassNormal);
    // Converted from an empty parser state, so the missing vertex variant is what makes the pass
    // unsupported. The pass is built by hand and is not part of the shader's tree, so the test
    // releases it itself at the end.
    broken->GetState().Convert(Tessary::ParserShaderState(), Tessary::ShaderTagMap(), shader->GetParsedShader()->GetUsedPropertyNames());
    broken->GetState().AttachProgram(kShaderVertex, Tessary::Program::Create(kShaderVertex, -1));
    ASSERT_TRUE(broken->GetState().IsUnsupported());

    device.ClearLog();
    // The shader passed here is the one that owns the failure: its instance ID is what lands in
    // the queue, not that of the error shader.
    const VertexChannelBindings* channels = broken->ApplyPass(0, nullptr, context, shader.get(), 0);
    const Tessary::PassState& errorState = FirstPass(*errorShader).GetState();
    Tessary::SubProgram* errorVertex = errorState.GetProgram(kShaderVertex)->GetVariant(0);
    Tessary::SubProgram* errorFragment = errorState.GetProgram(kShaderFragment)->GetVariant(0);
    // The caller must lay out vertices for the program that is really bound, so the channels are
    // those of the error shader's vertex variant.
    EXPECT_EQ(channels, &errorVertex->GetChannels());
    // The space after the second pointer ends that address, so a longer one with the same start
    // does not match. The rest of the log line is left open.
    const std::string bound = "SetShadersThreadable(" + PointerText(errorVertex->GetGpuProgram()) + " " +
                              PointerText(errorFragment->GetGpuProgram()) + " ";
    EXPECT_EQ(CountLines(device.GetLog(), bound), 1u);
    // The pass was already unsupported when it was applied, which puts the shader in this queue
    // and leaves the changed queue empty. A pass that loses its last variant during the apply goes
    // to the changed queue instead.
    ASSERT_EQ(Shader::GetUnsupportedQueue().size(), 1u);
    EXPECT_EQ(Shader::GetUnsupportedQueue()[0], shader->GetInstanceID());
    EXPECT_TRUE(Shader::GetChangedQueue().empty());
    broken->Release();
    // Runs while the queued shader still exists. The queues are shared, and other tests check
    // their exact contents.
    Shader::ProcessDirtyShaders();
}

TEST_F(PassApplyTest, ValuesHashFollowsTheValuesTheProgramsRead)
{
    ShaderAssetPtr shader = MakeShaderAsset(ShaderText("Test/Hash", {CompiledPass(0, 1)}), kApplyTwoPrograms);
    Tessary::Pass& pass = FirstPass(*shader);
    // The programs read "_Tint" (added to the variant's parameters here).
    const int32_t tint = InternShaderPropertyName("_Tint");
    // Looked up with the empty keyword set, the same set given to ComputeValuesHash below, so the
    // parameter is added to the variant that the hash looks at.
    Tessary::SubProgram* vertex = pass.GetState().GetProgram(kShaderVertex)->FindVariant(ShaderKeywordSet(), nullptr, nullptr);
    ASSERT_NE(vertex, nullptr);
    // Ties the hash to `_Tint`. Without a parameter of that name the colour change below would
    // count as an unread property, like `_Unread`.
    vertex->GetParameters().AddVectorParam(0, 0, 4, "_Tint");

    ShaderPropertySheet material(kMemShader);
    material.SetVector(tint, Vector4f(1, 0, 0, 1), false);
    const uint32_t red = ShaderPrograms::ComputeValuesHash(pass, ShaderKeywordSet(), &material, nullptr, shader.get());
    // The same inputs must give the same hash; otherwise the inequality below would prove nothing.
    EXPECT_EQ(red, ShaderPrograms::ComputeValuesHash(pass, ShaderKeywordSet(), &material, nullptr, shader.get()));
    material.SetVector(tint, Vector4f(0, 1, 0, 1), false);
    EXPECT_NE(red, ShaderPrograms::ComputeValuesHash(pass, ShaderKeywordSet(), &material, nullptr, shader.get()));
    // An unread property does not change it.
    const uint32_t green = ShaderPrograms::ComputeValuesHash(pass, ShaderKeywordSet(), &material, nullptr, shader.get());
    material.SetFloat(InternShaderPropertyName("_Unread"), false, 3.0f);
    EXPECT_EQ(green, ShaderPrograms::ComputeValuesHash(pass, ShaderKeywordSet(), &material, nullptr, shader.get()));
}

// --- Grab passes ------------------------------------------------------------------------

namespace
{
// Links the fakes with the tests: the fakes write the counters and the last size, while
// `hasCamera` goes the other way and decides what FakeCamera answers.
struct GrabRecord
{
    int32_t taken = 0;
    int32_t released = 0;
    int32_t grabs = 0;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
    bool hasCamera = true;
};
// Global because the services are plain function pointers, which cannot carry a fixture with them.
GrabRecord s_Grab;
// A non-null address with no object behind it. The fakes ignore their texture arguments, so it is
// never read through here.
Texture* const kFakeTexture = reinterpret_cast<Texture*>(uintptr_t(0x1000));

bool FakeCamera(GrabPassCamera* camera)
{
    // The fractions tell rounding apart from its alternatives: 99.6 gives 100 where truncation
    // would give 99, and 50.2 gives 50 where rounding up would give 51.
    camera->viewportWidth = 99.6f;
    camera->viewportHeight = 50.2f;
    camera->renderX = 0.4f;
    camera->renderY = 1.6f;
    camera->renderWidth = 99.6f;
    camera->renderHeight = 50.2f;
    return s_Grab.hasCamera;
}
// Answers false and leaves both sizes unwritten, so the expected texture size comes from the
// camera's viewport.
bool NoRenderTexture(int32_t*, int32_t*) { return false; }
// Checks the fixed part of each request and records the size, which the tests compare later. A
// wrong argument fails whichever test is running.
Texture* TakeTexture(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t antiAliasing,
                     const char* name)
{
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(format, 7);
    EXPECT_EQ(antiAliasing, 1);
    EXPECT_STREQ(name, "GrabPass Temp");
    s_Grab.lastWidth = width;
    s_Grab.lastHeight = height;
    ++s_Grab.taken;
    return kFakeTexture;
}
void ReleaseTexture(Texture*) { ++s_Grab.released; }
void Grab(Texture*, int32_t, int32_t, int32_t, int32_t) { ++s_Grab.grabs; }
void TextureInfo(const Texture&, ShaderTextureInfo& info)
{
    // An arbitrary ID that the named grab test finds again in the context's sheet, which shows
    // that the texture was stored under its property name.
    info.textureID = 77;
    info.dimension = kTexDim2D;
}

class GrabPassTest : public RecordingDeviceTest
{
protected:
    GrabPassTest()
    {
        // Clears what an earlier test counted, since the record outlives the fixture.
        s_Grab = GrabRecord();
        Seam<GrabPassSeams>() = GrabPassSeams{&FakeCamera, &NoRenderTexture, &TakeTexture, &ReleaseTexture, &Grab};
        // The services are handed over by address, and `kTextures` is a member of this fixture. It
        // is already built when the constructor body runs, and the destructor must withdraw it
        // before the member goes.
        SetShaderTextureServices(&kTextures);
    }
    ~GrabPassTest() override
    {
        // Must come before the seams are emptied: giving the textures back goes through the
        // ReleaseTexture fake.
        ReleaseGrabTextures();
        Seam<GrabPassSeams>() = GrabPassSeams{};
        SetShaderTextureServices(nullptr);
        for (Tessary::Pass* pass : passes)
            pass->Release();
    }
    // A null name leaves the pass unnamed, which selects the shared `_GrabTexture` and a new grab
    // at each apply. The fixture keeps the pass and releases it in its destructor.
    Tessary::Pass& GrabPass(const char* name)
    {
        Tessary::Pass* pass = Tessary::Pass::Create(Tessary::kPassGrab);
        if (name != nullptr)
            pass->SetGrabTextureName(InternShaderPropertyName(name));
        passes.push_back(pass);
        return *pass;
    }

    const ShaderTextureServices kTextures{&TextureInfo, nullptr, nullptr};
    std::vector<Tessary::Pass*> passes;
    ShaderPassContext context;
};
}

TEST_F(GrabPassTest, ANamedGrabFillsItsTextureOncePerFrame)
{
    Tessary::Pass& first = GrabPass("_Behind");
    Tessary::Pass& second = GrabPass("_Behind");
    // A grab pass binds no programs, so there are no vertex channels to return. The shader can be
    // null here for the same kind of pass.
    EXPECT_EQ(first.ApplyPass(0, nullptr, context, nullptr, 0), nullptr);
    // A different pass object with the same name: the once-per-frame rule goes by the texture name
    // and not by the pass.
    second.ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ(s_Grab.grabs, 1);
    EXPECT_EQ(s_Grab.taken, 1);
    // The viewport's size, each side rounded.
    EXPECT_EQ(s_Grab.lastWidth, 100);
    EXPECT_EQ(s_Grab.lastHeight, 50);
    // A negative offset means that the sheet lacks the property, so it is checked before the
    // record is read.
    const int32_t offset = context.properties.FindPropertyOffset(InternShaderPropertyName("_Behind"));
    ASSERT_GE(offset, 0);
    EXPECT_EQ(context.properties.GetTextureRecord(offset).textureID, 77);

    // The next frame grabs again.
    ReleaseGrabTextures();
    EXPECT_EQ(s_Grab.released, 1);
    // The name was already grabbed once, so a count of 2 shows that releasing the textures also
    // forgets which names are filled.
    first.ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ(s_Grab.grabs, 2);
}

TEST_F(GrabPassTest, AnUnnamedGrabGrabsEveryTime)
{
    Tessary::Pass& pass = GrabPass(nullptr);
    pass.ApplyPass(0, nullptr, context, nullptr, 0);
    pass.ApplyPass(0, nullptr, context, nullptr, 0);
    // Same pass, same context and no release in between, yet two grabs. A named pass would have
    // stopped at 1.
    EXPECT_EQ(s_Grab.grabs, 2);
    // The earlier shared texture went back to the pool.
    EXPECT_EQ(s_Grab.released, 1);
    EXPECT_GE(context.properties.FindPropertyOffset(InternShaderPropertyName("_GrabTexture")), 0);

    // Without a camera nothing happens.
    s_Grab.hasCamera = false;
    pass.ApplyPass(0, nullptr, context, nullptr, 0);
    EXPECT_EQ(s_Grab.grabs, 2);
}

// --- Variants that fail on the device ---------------------------------------------------

namespace
{
// Runs on the fake GLSL device, where the program text decides whether a variant works: the tests
// below use "plain" for one that does and texts starting with "unsupported" for ones that do not.
class FailingVariantApplyTest : public FakeGlslDeviceTest
{
protected:
    ~FailingVariantApplyTest() override { Shader::SetErrorShader(nullptr); }
    ShaderPassContext context;
};

// A pass whose vertex program has a plain variant and a {KW_A} variant
// with the given text, and a plain fragment program.
ShaderAssetPtr KeywordShader(const char* keywordVariantText, const char* plainText)
{
    // Program indices refer to positions in the list passed to MakeShaderAsset below: 0 is the
    // fragment program, 1 the plain vertex variant and 2 the KW_A variant. The two must be changed
    // together.
    const std::string pass = "Pass { Program \"vp\" {\n"
                             "SubProgram \"gles\" { GpuProgramIndex 1 }\n"
                             "SubProgram \"gles\" { Keywords { \"KW_A\" } GpuProgramIndex 2 }\n"
                             "} Program \"fp\" { SubProgram \"gles\" { GpuProgramIndex 0 } } }";
    return MakeShaderAsset(ShaderText("Test/Failing", {pass}),
                           {TestProgram{}, TestProgram{{}, plainText}, TestProgram{{"KW_A"}, keywordVariantText}});
}
}

TEST_F(FailingVariantApplyTest, AFailingVariantIsRetriedWithAnother)
{
    ShaderAssetPtr shader = KeywordShader("unsupported", "plain");
    Tessary::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).GetPass(0);
    // Makes the failing KW_A variant the best match, so it is tried first.
    context.keywords = ShaderKeywordSet::FromString("KW_A");
    const VertexChannelBindings* channels = pass.ApplyPass(0, nullptr, context, shader.get(), 0);
    Tessary::Program& vertex = *pass.GetState().GetProgram(kShaderVertex);
    // Variant 0 is the plain one, listed first in the program. Its channels show that the apply
    // fell back to it within the same call.
    EXPECT_EQ(channels, &vertex.GetVariant(0)->GetChannels());
    EXPECT_FALSE(pass.GetState().IsUnsupported());
    // The failed keyword set is remembered on the pass state, while the pass itself stays usable
    // and its shader is not queued.
    EXPECT_FALSE(pass.GetState().GetFailingKeywords().empty());
    EXPECT_TRUE(Shader::GetChangedQueue().empty());
}

TEST_F(FailingVariantApplyTest, APassLeftWithoutWorkingVariantsQueuesItsShaderAsChanged)
{
    ShaderAssetPtr errorShader = MakeShaderAsset(ShaderText("Hidden/Error", {CompiledPass(0, 1)}),
                                                 {TestProgram{}, TestProgram{}});
    Shader::SetErrorShader(errorShader.get());
    // Both vertex variants fail here, so the retry that saves the pass in the test above has
    // nothing left to try.
    ShaderAssetPtr shader = KeywordShader("unsupported", "unsupported too");
    Tessary::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).GetPass(0);
    context.keywords = ShaderKeywordSet::FromString("KW_A");
    const VertexChannelBindings* channels = pass.ApplyPass(0, nullptr, context, shader.get(), 0);
    Tessary::SubProgram* errorVertex =
        errorShader->GetParsedShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex)->GetVariant(0);
    EXPECT_EQ(channels, &errorVertex->GetChannels());
    // The pass becomes unsupported during the apply itself, which is why its shader is queued as
    // changed. The same call still draws, with the error shader's channels.
    EXPECT_TRUE(pass.GetState().IsUnsupported());
    ASSERT_EQ(Shader::GetChangedQueue().size(), 1u);
    EXPECT_EQ(Shader::GetChangedQueue()[0], shader->GetInstanceID());
    Shader::ProcessDirtyShaders();
}

namespace
{
// Warm-up draws are recognised by their use of the dynamic vertex buffer, whatever the device
// logged for state.
size_t CountDynamicDraws(const RecordingGfxDevice& device)
{
    return size_t(std::count_if(device.GetDraws().begin(), device.GetDraws().end(),
                                [](const RecordedDraw& draw) { return draw.dynamicVBO; }));
}
}

// The shader code's warm-up functions: each variant applies the pass of its
// pass type (the light mode) and draws once; a type no pass serves draws
// nothing, and the global keywords are put back.
TEST_F(PassApplyTest, TheVariantWarmUpAppliesTheShadersOwnPasses)
{
    // Starts from an empty set, so the functions under test are the ones that
    // InstallShaderServices provides.
    Seam<ShaderWarmUpFunctions>() = ShaderWarmUpFunctions{};
    InstallShaderServices();
    ShaderAssetPtr shader = MakeShaderAsset(
        ShaderText("Test/WarmUp", {CompiledPass(0, 1) + CompiledPass(0, 1, "Tags { \"LightMode\"=\"ForwardBase\" }")}),
        kTwoPrograms);
    ASSERT_TRUE(shader->IsSupported());
    const ShaderKeywordSet before = GetDefaultPassContext().keywords;
    ShaderVariantCollection collection;
    // Three variants for two passes: the untagged pass serves the Always type, the tagged one
    // serves ForwardBase, and no pass serves ShadowCaster. That gives the two draws expected
    // below.
    collection.AddVariant(shader->GetInstanceID(), ShaderKeywordSet::FromString("KW_A"), kLightModeAlways);
    collection.AddVariant(shader->GetInstanceID(), ShaderKeywordSet(), kLightModeForwardBase);
    collection.AddVariant(shader->GetInstanceID(), ShaderKeywordSet(), kLightModeShadowCaster);
    device.ClearLog();

    collection.WarmUp();
    EXPECT_EQ(CountDynamicDraws(device), 2u);
    EXPECT_EQ(CountLines(device.GetLog(), "SetBlendState"), 2u) << "each drawn variant applied its pass";
    // One variant was warmed with KW_A, so this fails if the warm-up leaves its own keywords in
    // the default context.
    EXPECT_EQ(GetDefaultPassContext().keywords, before);
    Seam<ShaderWarmUpFunctions>() = ShaderWarmUpFunctions{};
}
