// Animators in the player driven by a C# script: the tool's data set with
// two Animators more and one script assembly (tests/golden/Scripts/
// AnimatorDriver.cs). The checker is a help panel whose Show state switches
// its sprite to the second entry of its clip (none: it disappears) 0.1 s in;
// the flipped checker is a pause button whose state moves it right. The
// script pauses the game (time scale 0), puts both on unscaled time, rebinds
// the panel, plays Show by name and sets its bool and trigger; frame 12 at
// 64x64 is compared with its golden: the panel gone, the button moved while
// paused.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"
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

bool BuildAnimatorDataSet(const std::string& dataFolder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        bool ok = mkdir(dataFolder.c_str(), 0755) == 0;
        if (ok)
        {
            PlayerDataBuilder builder;
            ok = PlayerData::AddPlayerData(builder) && AddGoldenAnimators(builder);
            std::vector<RuntimeInitializeOnLoadManager*> methods = AnimatorGoldenObjects<RuntimeInitializeOnLoadManager>();
            std::vector<MonoManager*> scripts = AnimatorGoldenObjects<MonoManager>();
            ok = ok && !methods.empty() && !scripts.empty();
            if (ok)
            {
                scripts[0]->m_AssemblyNames.push_back(kAnimatorScriptAssembly);
                methods[0]->m_AssemblyNames = {kAnimatorScriptAssembly};
                methods[0]->m_NamespaceNames = {"TavixGoldenScripts"};
                methods[0]->m_ClassInfos = {{0, 0, "AnimatorStartup", 1, 0, false}};
                methods[0]->m_ClassMethodInfos = {{0, "AddAnimatorDriver", 0}};
                methods[0]->m_AfterMethodExecutionOrders = {0};
                std::error_code error;
                ok = builder.WriteAll(dataFolder) && PlayerData::WriteApplicationInfo(builder, dataFolder) &&
                     PlayerData::WriteLaunchImage(dataFolder) &&
                     PlayerData::CopyScriptAssemblies(TAVIX_ASSEMBLY_FOLDER, dataFolder) &&
                     fs::copy_file(TAVIX_GOLDEN_SCRIPTS_ASSEMBLY,
                                   fs::path(dataFolder) / PlayerData::kManagedFolder / kAnimatorScriptAssembly, error);
            }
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

AnimatorShot RunAnimatorPlayer(const fs::path& folder)
{
    const fs::path shot = folder / "shot.png";
    const fs::path outputFile = folder / "output.txt";
    std::vector<std::string> command = {TAVIX_PLAYER_PROGRAM, "-applicationFolder", folder.string(), "-headless",
                                        "-frames", "12", "-deviceProfile", "screen=64x64", "-screenshot", shot.string()};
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
    ASSERT_TRUE(BuildAnimatorDataSet((folder / "Data").string()));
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
