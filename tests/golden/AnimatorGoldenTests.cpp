// Animators in the player, on the tool's data set with objects added.
// Driven by a C# script: two Animators more and one script assembly
// (tests/golden/Scripts/AnimatorDriver.cs). The checker is a help panel
// whose Show state switches its sprite to the second entry of its clip
// (none: it disappears) 0.1 s in; the flipped checker is a pause button
// whose state moves it right. The script pauses the game (time scale 0),
// puts both on unscaled time, rebinds the panel, plays Show by name and sets
// its bool and trigger; frame 12 at 64x64 is compared with its golden: the
// panel gone, the button moved while paused.
// Material curves: an Animator whose controller swaps one sprite
// renderer's material, then fades another's material colour, every frame
// of the run read back and its swatches' pixels checked (below).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/MaterialSavedProperties.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/ClipBuilder.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/golden/GoldenImage.h"
#include "tests/golden/GoldenPlayerRun.h"
#include "tools/DataBuilder/LaunchImage.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"
#include "tools/DataBuilder/PlayerDataContent.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

const char* const kAnimatorScriptAssembly = "TavixGoldenScripts.dll";

uint32_t AnimatorGoldenHash(const char* name)
{
    return ComputeCrc32(name, std::strlen(name));
}

template<class T>
std::vector<T*> AnimatorGoldenObjects()
{
    std::vector<InstanceID> ids;
    Object::FindAllDerivedObjectIDs(T::GetClassIDStatic(), ids, true);
    std::vector<T*> objects;
    for (InstanceID id : ids)
        if (T* object = dynamic_object_cast<T>(FindLiveObject(id)))
            objects.push_back(object);
    return objects;
}

GameObject* AnimatorGoldenGameObject(const char* name)
{
    for (GameObject* go : AnimatorGoldenObjects<GameObject>())
        if (std::strcmp(go->GetName(), name) == 0)
            return go;
    return nullptr;
}

GenericBinding AnimatorGoldenBinding(int32_t classID, uint32_t attribute, uint8_t customType, bool pptr)
{
    GenericBinding binding;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}

// A 1 s clip of dense curves at 10 samples per second: values(frame, curve).
template<class Values>
AnimationClip* AnimatorGoldenClip(PlayerDataBuilder& builder, const char* name, uint32_t curves, Values values)
{
    AnimationClip* clip = builder.Produce<AnimationClip>();
    clip->SetName(name);
    kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
    kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
    kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
    muscle.m_Clip.Set(data);
    muscle.m_StopTime = 1.0f;
    clip->SetMuscleClipSize(1);
    kinovar::DenseClip& dense = data->m_DenseClip;
    dense.m_CurveCount = curves;
    dense.m_FrameCount = 11;
    dense.m_SampleRate = 10.0f;
    kinovar::ResizeBlobArray(dense.m_SampleArray, curves * 11, &blocks);
    for (uint32_t f = 0; f < 11; ++f)
        for (uint32_t c = 0; c < curves; ++c)
            dense.m_SampleArray[f * curves + c] = values(f, c);
    return clip;
}

// One machine: Idle (no motion) then the clip's state on the bool.
AnimatorController* AnimatorGoldenController(const char* name, const char* state, const char* flag,
                                             AnimationClip* clip)
{
    namespace cb = controller_builder;
    cb::Controller description;
    for (auto [parameter, type] : {std::pair<const char*, uint32_t>{flag, kinovar::kValueBool}, {"hit", kinovar::kValueTrigger}})
    {
        cb::Parameter entry;
        entry.id = AnimatorGoldenHash(parameter);
        entry.type = type;
        description.parameters.push_back(entry);
    }
    cb::StateMachine machine;
    cb::State idle;
    idle.nameID = idle.pathID = idle.fullPathID = AnimatorGoldenHash("Idle");
    idle.treeIndices = {-1};
    cb::State playing;
    playing.nameID = playing.pathID = playing.fullPathID = AnimatorGoldenHash(state);
    playing.treeIndices = {0};
    cb::BlendNode leaf;
    leaf.clipID = 0;
    leaf.duration = 1.0f;
    playing.trees = {{leaf}};
    cb::Transition toPlaying;
    cb::Condition condition;
    condition.eventID = AnimatorGoldenHash(flag);
    toPlaying.conditions = {condition};
    toPlaying.destination = 1;
    idle.transitions = {toPlaying};
    machine.states = {idle, playing};
    description.stateMachines = {machine};
    description.layers = {cb::Layer{}};
    AnimatorController* controller = cb::NewAnimatorController(description, name, 1);
    controller->GetAnimationClips()[0] = PPtr<AnimationClip>(clip);
    return controller;
}

bool AddGoldenAnimators(PlayerDataBuilder& builder)
{
    GameObject* help = AnimatorGoldenGameObject("Checker");
    GameObject* pause = AnimatorGoldenGameObject("Checker Flipped");
    if (help == nullptr || pause == nullptr)
        return false;
    const int32_t sprite = help->QueryComponent<SpriteRenderer>()->GetSpriteID();
    AnimationClip* show = AnimatorGoldenClip(builder, "Help Show", 1, [](uint32_t f, uint32_t) { return f >= 1 ? 1.0f : 0.0f; });
    show->GetGenericBindings().push_back(AnimatorGoldenBinding(kClassSpriteRenderer, 0, kSpriteRendererSpriteBinding, true));
    show->GetPPtrCurveMapping().push_back(PPtr<Object>::FromInstanceID(sprite));
    show->GetPPtrCurveMapping().push_back(PPtr<Object>());
    const Vector3f base = pause->GetTransform().GetLocalPosition();
    AnimationClip* move = AnimatorGoldenClip(builder, "Pause Move", 3, [base](uint32_t f, uint32_t c) {
        return c == 0 ? base.x + 0.3f * float(f) : c == 1 ? base.y : base.z;
    });
    move->GetGenericBindings().push_back(AnimatorGoldenBinding(kClassTransform, 1, 0, false));
    const std::string assets = PlayerData::kFirstSharedAssetsFile;
    bool ok = builder.Place(assets, show) != 0 && builder.Place(assets, move) != 0;
    for (auto [go, controller] : {std::pair<GameObject*, AnimatorController*>{help, AnimatorGoldenController("Help", "Show", "show", show)},
                                  {pause, AnimatorGoldenController("Pause", "Move", "paused", move)}})
    {
        builder.Adopt(controller);
        ok = ok && builder.Place(assets, controller) != 0;
        Animator* animator = static_cast<Animator*>(builder.AddComponent(go, kClassAnimator));
        ok = ok && animator != nullptr;
        if (animator != nullptr)
            animator->SetRuntimeAnimatorController(controller);
    }
    return ok;
}

// ---- Material curves in the frame ----
// Two swatches of the checker sprite, alone in the frame (the other two
// sprites inactive): on the left the checker itself, drawn with material A
// (the sprite shader tinted pure red), and as its child on the right a
// second sprite renderer drawn with material B (tinted pure blue). The
// checker's Animator plays Swap (1 s: the checker's material A, then B from
// 0.5 s) and at its end Fade (1 s: the child's "material._Color" keyed
// (0, 0, 1) with its alpha from 1 to 0, into the child's property block).
// Each renderer is animated in one kind only: an Animator writes every
// property it binds in every state, and a colour bound on the swapped
// renderer would hold its bind-time value (material A's) in the block over
// the material B brings. Fade writes no default values, so the checker
// keeps material B. The colour is keyed whole, as an editor keys a colour:
// a block that lacks the property starts it at (0, 0, 0, 0), so an alpha
// keyed alone would fade a black swatch.
const ColorRGBAf kSwatchA(1.0f, 0.0f, 0.0f, 1.0f);
const ColorRGBAf kSwatchB(0.0f, 0.0f, 1.0f, 1.0f);
constexpr float kSwatchSwapTime = 0.5f;
constexpr float kSwatchFadeStart = 1.0f;
constexpr float kSwatchFadeLength = 1.0f;
const char* const kFadeSwatchName = "Fade Swatch";

Material* AddSwatchMaterial(PlayerDataBuilder& builder, Shader* shader, const char* name, const ColorRGBAf& colour)
{
    Material* material = builder.Produce<Material>();
    if (material == nullptr)
        return nullptr;
    material->SetName(name);
    material->SetShader(shader);
    material->SetCustomRenderQueue(-1);
    TavixPropertySheet& saved = material->GetSavedProperties();
    saved.m_TexEnvs[FastPropertyName{InternShaderPropertyName("_MainTex")}] = TavixTexEnv();
    saved.m_Colors[FastPropertyName{InternShaderPropertyName("_Color")}] = SavedColor(colour);
    return builder.Place(PlayerData::kFirstSharedAssetsFile, material) != 0 ? material : nullptr;
}

AnimatorController* SwatchController()
{
    namespace cb = controller_builder;
    cb::StateMachine machine;
    for (auto [name, clip] : {std::pair<const char*, uint32_t>{"Swap", 0}, {"Fade", 1}})
    {
        cb::State state;
        state.nameID = state.pathID = state.fullPathID = AnimatorGoldenHash(name);
        state.treeIndices = {0};
        cb::BlendNode leaf;
        leaf.clipID = clip;
        leaf.duration = 1.0f;
        state.trees = {{leaf}};
        state.writeDefaultValues = clip == 0;
        machine.states.push_back(state);
    }
    cb::Transition atEnd;
    atEnd.destination = 1;
    atEnd.hasExitTime = true;
    atEnd.exitTime = 1.0f;
    machine.states[0].transitions = {atEnd};
    cb::Controller description;
    description.stateMachines = {machine};
    cb::Layer layer;
    layer.defaultWeight = 1.0f;
    description.layers = {layer};
    return cb::NewAnimatorController(description, "Swatches", 2);
}

bool AddMaterialSwatches(PlayerDataBuilder& builder)
{
    namespace cl = clip_builder;
    GameObject* swap = AnimatorGoldenGameObject("Checker");
    GameObject* flipped = AnimatorGoldenGameObject("Checker Flipped");
    GameObject* tinted = AnimatorGoldenGameObject("Checker Tinted");
    Material* sprites = dynamic_object_cast<Material>(
        builder.FindPlaced(PlayerData::kBuiltinResourcesFile, PlayerData::kSpritesDefaultMaterialIdentifier));
    if (swap == nullptr || flipped == nullptr || tinted == nullptr || sprites == nullptr)
        return false;
    flipped->Deactivate();
    tinted->Deactivate();
    GameObject* fade = builder.AddGameObject(PlayerData::kFirstSceneFile, kFadeSwatchName, swap);
    SpriteRenderer* swapRenderer = swap->QueryComponent<SpriteRenderer>();
    SpriteRenderer* fadeRenderer =
        fade != nullptr ? static_cast<SpriteRenderer*>(builder.AddComponent(fade, kClassSpriteRenderer)) : nullptr;
    Material* a = AddSwatchMaterial(builder, sprites->GetShader(), "Swatch A", kSwatchA);
    Material* b = AddSwatchMaterial(builder, sprites->GetShader(), "Swatch B", kSwatchB);
    if (swapRenderer == nullptr || fadeRenderer == nullptr || a == nullptr || b == nullptr)
        return false;
    swap->GetTransform().SetPosition(Vector3f(-0.8f, 0.0f, 5.0f));
    swap->GetTransform().SetLocalScale(Vector3f(1.4f, 1.4f, 1.0f));
    fade->GetTransform().SetLocalPosition(Vector3f(1.6f / 1.4f, 0.0f, 0.0f));
    swapRenderer->SetMaterial(PPtr<Material>(a), 0);
    fadeRenderer->SetSprite(swapRenderer->GetSpriteID());
    fadeRenderer->SetMaterial(PPtr<Material>(b), 0);
    fade->Activate();

    cl::Clip swapClip;
    swapClip.name = "Swatch Swap";
    swapClip.objects = {cl::Material("", kClassSpriteRenderer, 0,
                                     {{0.0f, a->GetInstanceID()}, {kSwatchSwapTime, b->GetInstanceID()},
                                      {kSwatchFadeStart, b->GetInstanceID()}})};
    cl::Clip fadeClip;
    fadeClip.name = "Swatch Fade";
    const char* const channels[] = {"_Color.r", "_Color.g", "_Color.b", "_Color.a"};
    for (int32_t c = 0; c < 4; ++c)
    {
        const float value = c == 3 ? 1.0f : (&kSwatchB.r)[c];
        const float end = c == 3 ? 0.0f : value;
        fadeClip.floats.push_back(cl::MaterialProperty(kFadeSwatchName, kClassSpriteRenderer, channels[c],
                                                       {{0.0f, value}, {kSwatchFadeLength, end}}));
    }
    AnimationClip* swapping = cl::NewAnimationClip(swapClip);
    AnimationClip* fading = cl::NewAnimationClip(fadeClip);
    AnimatorController* controller = SwatchController();
    if (swapping == nullptr || fading == nullptr || controller == nullptr)
        return false;
    const std::string assets = PlayerData::kFirstSharedAssetsFile;
    for (Object* object : std::initializer_list<Object*>{swapping, fading, controller})
    {
        builder.Adopt(object);
        if (builder.Place(assets, object) == 0)
            return false;
    }
    controller->GetAnimationClips()[0] = PPtr<AnimationClip>(swapping);
    controller->GetAnimationClips()[1] = PPtr<AnimationClip>(fading);
    Animator* animator = static_cast<Animator*>(builder.AddComponent(swap, kClassAnimator));
    if (animator == nullptr)
        return false;
    animator->SetRuntimeAnimatorController(controller);
    return true;
}

// The tool's data set with the content added (in a child process, whose
// objects die with it); with scripts, the script assembly and its start-up
// method join it.
bool BuildAnimatorDataSet(const std::string& dataFolder, bool (*addContent)(PlayerDataBuilder&), bool scripts)
{
    const pid_t child = fork();
    if (child == 0)
    {
        bool ok = mkdir(dataFolder.c_str(), 0755) == 0;
        if (ok)
        {
            PlayerDataBuilder builder;
            ok = PlayerData::AddPlayerData(builder) && addContent(builder);
            std::vector<RuntimeInitializeOnLoadManager*> methods = AnimatorGoldenObjects<RuntimeInitializeOnLoadManager>();
            std::vector<MonoManager*> managers = AnimatorGoldenObjects<MonoManager>();
            ok = ok && !methods.empty() && !managers.empty();
            if (ok && scripts)
            {
                managers[0]->m_AssemblyNames.push_back(kAnimatorScriptAssembly);
                methods[0]->m_AssemblyNames = {kAnimatorScriptAssembly};
                methods[0]->m_NamespaceNames = {"TavixGoldenScripts"};
                methods[0]->m_ClassInfos = {{0, 0, "AnimatorStartup", 1, 0, false}};
                methods[0]->m_ClassMethodInfos = {{0, "AddAnimatorDriver", 0}};
                methods[0]->m_AfterMethodExecutionOrders = {0};
            }
            std::error_code error;
            ok = ok && builder.WriteAll(dataFolder) && PlayerData::WriteApplicationInfo(builder, dataFolder) &&
                 PlayerData::WriteLaunchImage(dataFolder) &&
                 PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, dataFolder) &&
                 (!scripts || fs::copy_file(TAVIX_GOLDEN_SCRIPTS_ASSEMBLY,
                                            fs::path(dataFolder) / PlayerData::kManagedFolder / kAnimatorScriptAssembly,
                                            error));
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct AnimatorShot
{
    int status = -1;
    std::string output;
    GoldenImage image;
};

AnimatorShot RunAnimatorPlayer(const fs::path& folder, int32_t frames = 12, const char* screen = "screen=64x64",
                               const std::vector<std::string>& extra = {})
{
    const fs::path shot = folder / "shot.png";
    const fs::path outputFile = folder / "output.txt";
    std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", folder.string(), "-headless",
                                        "-frames", std::to_string(frames), "-deviceProfile", screen,
                                        "-screenshot", shot.string()};
    command.insert(command.end(), extra.begin(), extra.end());
    const pid_t child = fork();
    if (child == 0)
    {
        const int fd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        SetGoldenPlayerEnvironment(folder);
        putenv(const_cast<char*>(TAVIX_PLAYER_LEAK_OPTIONS));
        std::vector<char*> argv;
        for (std::string& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    AnimatorShot run;
    waitpid(child, &run.status, 0);
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    ReadGoldenPNG(shot.string(), run.image);
    return run;
}

std::string AnimatorOutputLine(const std::string& output, const std::string& label)
{
    const size_t at = output.find(label);
    if (at == std::string::npos)
        return "";
    const size_t begin = at + label.size();
    return output.substr(begin, output.find('\n', begin) - begin);
}
} // namespace

TEST(AnimatorGolden, AScriptShowsTheHelpPanelAndMovesThePauseButtonWhilePaused)
{
    char pattern[] = "/tmp/tavix_animator_golden_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    ASSERT_TRUE(BuildAnimatorDataSet((folder / "Data").string(), &AddGoldenAnimators, true));
    ASSERT_TRUE(PrepareGoldenPlayerFolders(folder));
    const AnimatorShot run = RunAnimatorPlayer(folder);
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    EXPECT_EQ("", GoldenGLErrorLines(run.output));
    const GoldenSource source{AnimatorOutputLine(run.output, "Renderer: "), AnimatorOutputLine(run.output, "Version:  "),
                              "tools/run.sh -headless -frames 12 -deviceProfile screen=64x64 -screenshot <file> "
                              "(data set with two Animators and TavixGoldenScripts.dll, "
                              "tests/golden/AnimatorGoldenTests.cpp)"};
    ASSERT_TRUE(GoldenRendererIsLlvmpipe(source)) << run.output;
    ASSERT_EQ(64, run.image.width) << run.output;
    EXPECT_TRUE(MatchesGolden("animator", "help_and_pause", run.image, source));
}

namespace
{
// The frame is 128 x 128: the swatches are 31 pixels wide, their middles
// at x 46 (the swapped one) and 82 (the faded one), y 64. The middle 11 x
// 11 pixels of each are checked: well inside it, from both colours of the
// checker.
constexpr int32_t kSwatchFrame = 128;
constexpr int32_t kSwapSwatchX = 46;
constexpr int32_t kFadeSwatchX = 82;
constexpr int32_t kSwatchMiddle = 5;
// The player's frames on the headless clock (its default frame rate), and
// the frames shot: every one to 0.4 s past the fade's end.
constexpr float kSwatchFrameRate = 30.0f;
constexpr int32_t kSwatchShotFrames = 72;

template<class Check>
bool EverySwatchPixel(const GoldenImage& frame, int32_t middleX, Check check)
{
    for (int32_t y = kSwatchFrame / 2 - kSwatchMiddle; y <= kSwatchFrame / 2 + kSwatchMiddle; ++y)
        for (int32_t x = middleX - kSwatchMiddle; x <= middleX + kSwatchMiddle; ++x)
            if (!check(&frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4]))
                return false;
    return true;
}

// Drawn opaque in a material's pure tint: the channels the tint has none of
// are black, the others the checker's (30 and up).
bool SwatchShowsTint(const GoldenImage& frame, int32_t middleX, const ColorRGBAf& tint)
{
    return EverySwatchPixel(frame, middleX, [&](const uint8_t* p) {
        for (int32_t c = 0; c < 3; ++c)
            if ((&tint.r)[c] > 0.5f ? p[c] < 25 : p[c] > 3)
                return false;
        return true;
    });
}

// The faded swatch's alpha seen through its blend with the background:
// tinted pure blue, its green is the background's times (1 - alpha), and
// its blue the checker's (40 and up) times alpha over the background's
// share. -1 when the middle's pixels disagree by more than a few steps of
// the background's green, or one lacks the tint's blue.
float SwatchAlpha(const GoldenImage& frame)
{
    uint8_t background[4];
    PlayerData::GetMainCameraBackground(background);
    float low = 1.0f, high = 0.0f;
    const bool blue = EverySwatchPixel(frame, kFadeSwatchX, [&](const uint8_t* p) {
        const float alpha = 1.0f - float(p[1]) / float(background[1]);
        low = std::min(low, alpha);
        high = std::max(high, alpha);
        return float(p[2]) + 2.0f >= (1.0f - alpha) * float(background[2]) + alpha * 40.0f;
    });
    return blue && high - low <= 0.03f ? 0.5f * (low + high) : -1.0f;
}
} // namespace

// The player plays the swatches' controller from its first frame; every
// frame is shot.
// Swap's material curve shows material A's red on the left swatch, then
// B's blue; Fade's colour curves take the right swatch from B's blue to
// the background, its alpha down at each shot along the clip's line, while
// the left one keeps B. Frames within 0.1 s of a key's time are not checked
// against it: the first frame's time is the player's.
TEST(AnimatorGolden, MaterialCurvesSwapASpritesMaterialAndFadeAnotherInTheFrame)
{
    char pattern[] = "/tmp/tavix_animator_material_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    ASSERT_TRUE(BuildAnimatorDataSet((folder / "Data").string(), &AddMaterialSwatches, false));
    ASSERT_TRUE(PrepareGoldenPlayerFolders(folder));
    const fs::path input = folder / "swatches.input";
    const fs::path shots = folder / "shots";
    fs::create_directories(shots);
    std::vector<int32_t> shotFrames;
    {
        std::ofstream out(input);
        for (int32_t frame = 1; frame <= kSwatchShotFrames; ++frame)
        {
            shotFrames.push_back(frame);
            // Due half a frame before the frame's tick: that tick's frame is shot.
            out << "at " << (float(frame) - 0.5f) / kSwatchFrameRate << " shot f" << frame << "\n";
        }
    }
    const AnimatorShot run = RunAnimatorPlayer(folder, kSwatchShotFrames + 3, "screen=128x128",
                                               {"-input", input.string(), "-shots", shots.string()});
    std::vector<GoldenImage> frames(shotFrames.size());
    for (size_t i = 0; i < shotFrames.size(); ++i)
        ReadGoldenPNG((shots / ("f" + std::to_string(shotFrames[i]) + ".png")).string(), frames[i]);
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output;
    EXPECT_EQ("", GoldenGLErrorLines(run.output));

    const float fadeEnd = kSwatchFadeStart + kSwatchFadeLength;
    float previousAlpha = 2.0f;
    for (size_t i = 0; i < shotFrames.size(); ++i)
    {
        const float t = float(shotFrames[i]) / kSwatchFrameRate;
        SCOPED_TRACE(testing::Message() << "the frame at " << t << " s");
        ASSERT_EQ(kSwatchFrame, frames[i].width);
        if (t < kSwatchSwapTime - 0.1f)
        {
            EXPECT_TRUE(SwatchShowsTint(frames[i], kSwapSwatchX, kSwatchA));
        }
        else if (t > kSwatchSwapTime + 0.1f)
        {
            EXPECT_TRUE(SwatchShowsTint(frames[i], kSwapSwatchX, kSwatchB));
        }
        if (t < kSwatchFadeStart - 0.1f)
        {
            EXPECT_TRUE(SwatchShowsTint(frames[i], kFadeSwatchX, kSwatchB));
        }
        else if (t > kSwatchFadeStart + 0.1f && t < fadeEnd - 0.1f)
        {
            const float alpha = SwatchAlpha(frames[i]);
            EXPECT_NEAR(1.0f - (t - kSwatchFadeStart) / kSwatchFadeLength, alpha, 0.1f);
            EXPECT_LT(alpha, previousAlpha);
            previousAlpha = alpha;
        }
        else if (t > fadeEnd + 0.1f)
        {
            // Clear: the background's own colour.
            EXPECT_FLOAT_EQ(0.0f, SwatchAlpha(frames[i]));
        }
    }
}
