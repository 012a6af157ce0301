// The game's data set as the build writes it (<build>/GameData) read back
// through the serialized-file reader while the script runtime runs: every
// file opens and reads without an error, every script object names a
// shipped script and gets its instance, the objects the scripts find by
// name exist once and active, every button call resolves, the clips decode
// to the tones they were made from, the sprites lie inside their texture,
// the settings the scripts rely on are in the managers, and two builds are
// byte-identical.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "artifacts/generated/game/GameTexts.h"

#include "Runtime/Advertisements/TavixAdsSettings.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/banks/SampleBank.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Audio/SampleBanks/MemoryCodecFile.h"
#include "tests/DataBuilder/DataSetReader.h"
#include "tests/GameData/GameDataTestHost.h"
#include "tests/Support/LogCapture.h"
#include "tools/DataBuilder/Game/GameData.h"
#include "tools/DataBuilder/Game/GameSounds.h"
#include "BuildPaths.h"

namespace
{
namespace fs = std::filesystem;

// File name to the file's whole contents.
typedef std::map<std::string, std::vector<uint8_t>> GameFileSet;

// A file that cannot be opened gives an empty vector rather than an error, so callers notice it
// only through later checks.
std::vector<uint8_t> ReadGameDataFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> GameSceneFiles()
{
    // The names follow the scene index: a count of 3 would give level0, level1 and level2.
    std::vector<std::string> names;
    for (int32_t i = 0; i < GameData::kSceneCount; ++i)
        names.push_back("level" + std::to_string(i));
    return names;
}

// The serialized files of the data set; "globalgamemanagers" only when asked
// (reading it makes managers that take the engine's context slots).
GameFileSet ReadGameFiles(bool managers)
{
    GameFileSet files;
    for (const auto& entry : fs::directory_iterator(TAVIX_GAME_DATA))
    {
        const std::string name = entry.path().filename().string();
        // Only the top folder is walked. Subfolders and the files that are not in the serialized
        // format are passed over, since the reader would try to open whatever lands in the map.
        if (!entry.is_regular_file() || name == "application.info" || name.ends_with(".png") ||
            name.ends_with(".sound"))
            continue;
        // Both sides are booleans. With managers false, level0 passes (false == false) and
        // globalgamemanagers does not; with managers true, only globalgamemanagers does.
        if ((name == "globalgamemanagers") == managers)
            files[name] = ReadGameDataFile(entry.path());
    }
    return files;
}

// Everything but the managers, read once for the suite.
class GameDataSet : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The capture spans both the first read and the
    // repeated read of the script objects, so messages from either end up in s_ReadLog for the
    // test that searches it.
    static void SetUpTestSuite()
    {
        LogCapture capture;
        s_Data = new DataSetReader(ReadGameFiles(false));
        s_Data->ReadAgain(kClassMonoBehaviour);
        s_ReadLog = capture.Stop();
    }

    static void TearDownTestSuite()
    {
        delete s_Data;
        s_Data = nullptr;
    }

    // Goes through the file's object table and keeps the objects that Find returns as a T, in
    // table order. An unknown file gives an empty list, not a failure, so tests that loop over the
    // result also check a count.
    template<class T>
    static std::vector<T*> All(const std::string& file)
    {
        std::vector<T*> objects;
        SerializedFile* serialized = s_Data->GetFile(file);
        if (serialized == nullptr)
            return objects;
        for (const SerializedFile::ObjectInfo& info : serialized->GetObjects())
        {
            if (T* object = s_Data->Find<T>(file, info.pathID))
                objects.push_back(object);
        }
        return objects;
    }

    // Works from each object's own active flag, going up to the root: an active child under an
    // inactive parent counts as inactive. An object without a transform skips the loop and counts
    // as active.
    static bool ActiveInStoredHierarchy(const GameObject& gameObject)
    {
        for (const Transform* t = gameObject.GetTransformPtr(); t != nullptr; t = t->GetParent())
        {
            if (!t->GetGameObject().IsSelfActive())
                return false;
        }
        return true;
    }

    // Shared by every test of the suite, which therefore must not change the objects it reads.
    static DataSetReader* s_Data;
    static std::string s_ReadLog;
};

DataSetReader* GameDataSet::s_Data = nullptr;
std::string GameDataSet::s_ReadLog;
}

TEST_F(GameDataSet, EveryFileOpensAndReadsWithoutAnError)
{
    ASSERT_TRUE(s_Data->AllOpened());
    for (const std::string& scene : GameSceneFiles())
        EXPECT_NE(nullptr, s_Data->GetFile(scene)) << scene;
    // Leaving out the first letter lets one search match both "Error" and "error".
    EXPECT_EQ(std::string::npos, s_ReadLog.find("rror")) << s_ReadLog;
}

TEST_F(GameDataSet, EveryScriptObjectNamesAShippedScriptAndGetsItsInstance)
{
    const std::vector<std::string>& shipped = GameData::GetGameAssemblyNames();
    size_t behaviours = 0;
    for (const std::string& file : GameSceneFiles())
    {
        for (MonoBehaviour* behaviour : All<MonoBehaviour>(file))
        {
            ++behaviours;
            // The reference is an instance ID, looked up among the live objects. The cast turns an
            // object of another class into null, and the assertion stops the test there because
            // the lines below dereference the script.
            const MonoScript* script =
                dynamic_object_cast<MonoScript>(FindLiveObject(behaviour->GetScriptReference()));
            ASSERT_NE(nullptr, script) << file << ": " << behaviour->GetName();
            EXPECT_NE(shipped.end(), std::find(shipped.begin(), shipped.end(), script->GetAssemblyName()))
                << script->GetAssemblyName();
            EXPECT_NE(nullptr, FindScriptingClass(script->GetAssemblyName().c_str(), script->GetNameSpace().c_str(),
                                                  script->GetClassNameString().c_str()))
                << script->GetScriptFullClassName();
            EXPECT_NE(nullptr, behaviour->GetInstance()) << file << ": " << script->GetScriptFullClassName();
        }
    }
    // Keeps the loops from passing over nothing, as they would if the scenes held no script
    // objects.
    EXPECT_GT(behaviours, 100u);
}

// The names GameObject.Find looks up at a scene's start: each names exactly
// one object of the scene, and it is active there (Find sees no other).
TEST_F(GameDataSet, EveryNameTheScriptsFindNamesOneActiveObject)
{
    for (const std::string& file : GameSceneFiles())
    {
        // These names are expected in every scene; the home holder is added below for every scene
        // but level0.
        std::vector<const char*> names = {GameTexts::gameFlowObjectName, GameTexts::cameraObjectName,
                                          GameTexts::carrierHolderName, GameTexts::steeringObjectName};
        if (file != "level0")
            names.push_back(GameTexts::homeHolderName);
        // Grouping by name makes duplicates visible: two objects of one name give a list of two,
        // which fails the check for exactly one.
        std::map<std::string, std::vector<GameObject*>> byName;
        for (GameObject* gameObject : All<GameObject>(file))
            byName[gameObject->GetName()].push_back(gameObject);
        for (const char* name : names)
        {
            // Indexing adds an empty list for a name the scene lacks, so a missing object shows up
            // as size 0. Such empty lists add nothing to the character count below.
            const std::vector<GameObject*>& found = byName[name];
            ASSERT_EQ(1u, found.size()) << file << ": " << name;
            EXPECT_TRUE(ActiveInStoredHierarchy(*found[0])) << file << ": " << name;
        }
        // Characters are found by their name's markers: the scene has none of
        // its own but the tutorial's two.
        size_t characters = 0;
        for (const auto& [name, objects] : byName)
        {
            // The marker may stand anywhere in the name, and objects sharing a name are counted
            // one by one.
            if (name.find(GameTexts::playerMarker) != std::string::npos)
                characters += objects.size();
        }
        EXPECT_EQ(file == "level0" ? 2u : 0u, characters) << file;
    }
}

// Objects the scripts make from prefabs and then find by their clones'
// names: the restart marker and the persistent sound object.
TEST_F(GameDataSet, ThePrefabsFoundAsClonesCarryTheirNamesAndKeepThemselvesAlive)
{
    // Keyed by the name a clone will get: a root called "Marker" is stored under "Marker(Clone)".
    // Only roots count, because the suffix goes to the object that is cloned and not to its
    // children.
    std::map<std::string, GameObject*> roots;
    for (GameObject* gameObject : All<GameObject>(GameData::kResourcesFile))
    {
        if (gameObject->GetTransform().GetParent() == nullptr)
            roots[std::string(gameObject->GetName()) + "(Clone)"] = gameObject;
    }
    for (const char* clone : {GameTexts::restartMarkerName, GameTexts::persistentSoundName})
    {
        // In a map this count is 0 or 1, so it only tells whether the prefab exists. It has to
        // come before the indexing below, which would otherwise insert a null pointer that the
        // loop then dereferences.
        ASSERT_EQ(1u, roots.count(clone)) << clone;
        bool keepsAlive = false;
        GameObject* prefab = roots[clone];
        for (int32_t i = 0; i < prefab->GetComponentCount(); ++i)
        {
            // Components that are not script objects cast to null and are skipped; one KeepAlive
            // anywhere on the root is enough.
            MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(&prefab->GetComponentAtIndex(i));
            keepsAlive |= behaviour != nullptr && behaviour->GetScriptClassName() == "KeepAlive";
        }
        EXPECT_TRUE(keepsAlive) << clone;
    }
}

TEST_F(GameDataSet, EveryButtonCallNamesAPublicMethodTakingItsArgument)
{
    ScriptingClass* checks = FindScriptingClass("TavixGameDataChecks.dll", "", "GameDataChecks");
    ScriptingClass* gameObjectClass = GetGameDataTestScripts()->ClassIDToScriptingClass(kClassGameObject);
    ASSERT_NE(nullptr, checks);
    // Serves only to look the method up. Each scene then gets an invocation of its own from
    // check.method, so arguments do not carry over from one scene to the next.
    ScriptingInvocation check(checks, "CheckButtonCalls");
    ASSERT_NE(nullptr, check.method);
    size_t buttons = 0;
    for (const std::string& file : GameSceneFiles())
    {
        std::vector<GameObject*> objects = All<GameObject>(file);
        // The wrapper call takes an array of Object pointers. An array of GameObject pointers
        // cannot be passed as one, so each pointer is converted into a new vector, which must
        // outlive the call.
        std::vector<Object*> asObjects(objects.begin(), objects.end());
        // The std::string on the right makes this compare characters; two plain C strings would
        // compare addresses.
        for (GameObject* gameObject : objects)
            buttons += gameObject->GetName() == std::string("PlayButton") ? 1 : 0;
        ScriptingInvocation invocation(check.method);
        invocation.Arguments().AddArray(reinterpret_cast<ScriptingObjectPtr>(CreateScriptingArrayOfWrappers(gameObjectClass, asObjects.data(),
                                                                       int32_t(asObjects.size()))));
        ScriptingObject* result = invocation.Invoke();
        // Checked before the conversion below, which treats the result as a script string.
        ASSERT_NE(nullptr, result) << file;
        EXPECT_EQ("", ScriptingStringToUTF8(reinterpret_cast<ScriptingString*>(result))) << file;
    }
    // The total over all scenes has to equal the number of scenes, which also shows that the loop
    // had buttons to look at.
    EXPECT_EQ(size_t(GameData::kSceneCount), buttons);
}

// The builder hands each Animator its controller by the stored names, so
// every animated object plays one whose names the scripts use.
TEST_F(GameDataSet, EveryAnimatorHoldsItsController)
{
    size_t animators = 0;
    for (const std::string& file : GameSceneFiles())
    {
        for (Animator* animator : All<Animator>(file))
        {
            ++animators;
            const AnimatorController* controller =
                dynamic_object_cast<AnimatorController>(animator->GetRuntimeAnimatorController());
            ASSERT_NE(nullptr, controller) << file << ": " << animator->GetGameObject().GetName();
            // The transition test below dereferences this constant without a check of its own.
            EXPECT_NE(nullptr, controller->GetControllerConstant()) << controller->GetName();
        }
    }
    // Ensures that the scenes did hold Animators, since the checks above run only for those found.
    EXPECT_GT(animators, 20u);
}

// What the scripts ask of each controller: the transitions each parameter
// value takes ("*": from any state), and the states that show something,
// whose clips must move the objects that play them.
namespace
{
// One expected condition: in the named controller, a transition from one state to another must
// test this parameter with exactly this mode and threshold. For the If and IfNot modes the tables
// give threshold 0, and that is compared as well.
struct ScriptedTransition
{
    const char* controller;
    const char* from;
    const char* parameter;
    uint32_t mode;
    float threshold;
    const char* to;
};

// A state whose clip must have a length above zero and bindings that resolve on every object
// playing it.
struct MovingState
{
    const char* controller;
    const char* state;
};

// States are stored by name hash, so the name is hashed for the comparison. index is an output: it
// ends as the state's position, which is what transitions store as their destination. When nothing
// matches it equals the count and the result is null.
const kinovar::StateConstant* FindState(const kinovar::StateMachineConstant& machine, const char* name, uint32_t& index)
{
    for (index = 0; index < machine.m_StateConstantArray.count; ++index)
        if (machine.m_StateConstantArray[index]->m_NameID == ComputeNameHash(name))
            return machine.m_StateConstantArray[index].Get();
    return nullptr;
}

// Whether a transition of the list leads to the state on the condition.
bool TakesTransition(const kinovar::BlobArray<kinovar::OffsetPtr<kinovar::TransitionConstant>>& transitions, uint32_t to,
                     const ScriptedTransition& row)
{
    for (const kinovar::OffsetPtr<kinovar::TransitionConstant>& transition : transitions)
    {
        // Destinations are positions in the state array, so to must come from FindState on the
        // same state machine.
        if (transition->m_DestinationState != to)
            continue;
        // One matching condition is enough; further conditions on the same transition are not
        // looked at. The float comparison can be exact because the expected thresholds are small
        // whole numbers.
        for (const kinovar::OffsetPtr<kinovar::ConditionConstant>& condition : transition->m_ConditionConstantArray)
            if (condition->m_EventID == ComputeNameHash(row.parameter) && condition->m_ConditionMode == row.mode &&
                condition->m_EventThreshold == row.threshold)
                return true;
    }
    return false;
}

// The transform below root at the hashed path (0: root itself).
const Transform* FindBelow(const Transform& root, uint32_t path, uint32_t state = BeginHashState())
{
    // state carries the hash of the names passed on the way down, so no path string is built. For
    // a path "A/B" the search extends the starting state with A, then with B, and compares at each
    // level. Path 0 matches only while the state is still the starting one, which is at the root.
    if (EndHashState(state) == path || (path == 0 && state == BeginHashState()))
        return &root;
    // Depth first: the first transform with a matching path wins, so of two siblings with the same
    // name the earlier one is returned.
    for (const Transform* child : root.GetChildren())
        if (const Transform* found = FindBelow(*child, path, AppendPathHash(state, child->GetGameObject().GetName())))
            return found;
    return nullptr;
}
}

TEST_F(GameDataSet, EachControllerTakesTheTransitionsAndPlaysTheClipsItsScriptsAskFor)
{
    using namespace kinovar;
    // Rows may share a pair of states. Open goes to Closed on three separate conditions, namely
    // the state integer equal to 1, the skipped flag set, and the integer not equal to 2, and each
    // must be found on its own.
    const ScriptedTransition transitions[] = {
        {"help", "Open", GameTexts::helpStateInteger, kConditionEquals, 1, "Closed"},
        {"help", "Open", GameTexts::helpSkippedBool, kConditionIf, 0, "Closed"},
        {"help", "Open", GameTexts::helpStateInteger, kConditionNotEqual, 2, "Closed"},
        {"help", "Closed", GameTexts::helpStateInteger, kConditionEquals, 2, "Open"},
        {"pause", "Shown", GameTexts::pauseHelpShownBool, kConditionIf, 0, "Hidden"},
        {"pause", "Hidden", GameTexts::pauseHelpShownBool, kConditionIfNot, 0, "Shown"},
        {"hints", "*", GameTexts::hintStepInteger, kConditionEquals, 1, "Step1"},
        {"hints", "*", GameTexts::hintStepInteger, kConditionEquals, 2, "Step2"},
        {"warning", "Idle", GameTexts::warningBool, kConditionIf, 0, "Warning"},
        {"warning", "Warning", GameTexts::warningBool, kConditionIfNot, 0, "Idle"},
        {"defuse", "Idle", GameTexts::defusedBool, kConditionIf, 0, "Defused"},
        {"tinter", "*", GameTexts::tintVariantInteger, kConditionEquals, 0, "Variant0"},
        {"tinter", "*", GameTexts::tintVariantInteger, kConditionEquals, 1, "Variant1"},
        {"tinter", "*", GameTexts::tintVariantInteger, kConditionEquals, 2, "Variant2"},
    };
    const MovingState moving[] = {
        {"help", "Open"}, {"help", "Closed"}, {"pause", "Shown"}, {"pause", "Hidden"},
        {"hints", "Step0"}, {"hints", "Step1"}, {"hints", "Step2"}, {"newbest", GameTexts::newBestState},
        {"eat", GameTexts::eatState}, {"blast", GameTexts::blastState}, {"warning", "Warning"},
        {"tinter", "Variant1"}, {"target", GameTexts::passiveTargetState}, {"wobble", "Wobble"}, {"spin", "Spin"},
    };
    // Every Animator of the scenes and the resources, by controller.
    std::map<std::string, std::vector<Animator*>> players;
    // The resources file is included because prefabs carry Animators too, and a controller used
    // only by them would otherwise have no player here.
    std::vector<std::string> files = GameSceneFiles();
    files.push_back("resources.assets");
    // Groups the Animators by their controller's name. Those without a controller are left out
    // here; for the scenes, the test above already reports them.
    for (const std::string& file : files)
        for (Animator* animator : All<Animator>(file))
            if (const RuntimeAnimatorController* controller = animator->GetRuntimeAnimatorController())
                players[controller->GetName()].push_back(animator);

    for (const ScriptedTransition& row : transitions)
    {
        SCOPED_TRACE(std::string(row.controller) + ": " + row.from + " -> " + row.to + " on " + row.parameter);
        // Indexing with a name that no Animator uses adds an empty list, which fails here before
        // element 0 is read.
        ASSERT_FALSE(players[row.controller].empty());
        const AnimatorController* controller =
            dynamic_object_cast<AnimatorController>(players[row.controller][0]->GetRuntimeAnimatorController());
        ASSERT_NE(nullptr, controller);
        // Only the first state machine is examined, so the states named in the tables must be in
        // it.
        const StateMachineConstant& machine = *controller->GetControllerConstant()->m_StateMachineArray[0];
        uint32_t to = 0, from = 0;
        // Sets to, the destination that both branches compare with. For the row from help's Open
        // to Closed, to becomes the position of Closed, and the transitions stored on Open are
        // then searched for it.
        ASSERT_NE(nullptr, FindState(machine, row.to, to));
        if (std::string(row.from) == "*")
        {
            // Transitions from any state are stored on the machine itself and not on a state, so
            // there is no source state to look up.
            EXPECT_TRUE(TakesTransition(machine.m_AnyStateTransitionConstantArray, to, row));
        }
        else
        {
            const StateConstant* state = FindState(machine, row.from, from);
            ASSERT_NE(nullptr, state);
            EXPECT_TRUE(TakesTransition(state->m_TransitionConstantArray, to, row));
        }
    }

    for (const MovingState& row : moving)
    {
        SCOPED_TRACE(std::string(row.controller) + "." + row.state);
        ASSERT_FALSE(players[row.controller].empty());
        AnimatorController* controller =
            dynamic_object_cast<AnimatorController>(players[row.controller][0]->GetRuntimeAnimatorController());
        ASSERT_NE(nullptr, controller);
        const StateMachineConstant& machine = *controller->GetControllerConstant()->m_StateMachineArray[0];
        uint32_t index = 0;
        const StateConstant* state = FindState(machine, row.state, index);
        ASSERT_NE(nullptr, state);
        // A single blend tree is required, so that the first node read below is the state's one
        // source of motion.
        ASSERT_EQ(1u, state->m_BlendTreeConstantArray.count);
        // The clip ID is used as an index into the controller's clip list, which is why the range
        // is checked before the lookup.
        const uint32_t clipIndex = state->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID;
        ASSERT_LT(clipIndex, controller->GetAnimationClips().size());
        AnimationClip* clip = controller->GetAnimationClips()[clipIndex];
        ASSERT_NE(nullptr, clip);
        EXPECT_GT(clip->GetLength(), 0.0f);
        // Without bindings the loop below would have nothing to check, and a clip that moves
        // nothing would pass.
        ASSERT_FALSE(clip->GetGenericBindings().empty());
        // Each property the clip animates is there on every object that
        // plays it: the path below the animated object and its component.
        for (Animator* animator : players[row.controller])
        {
            GameObject& root = animator->GetGameObject();
            for (const GenericBinding& binding : clip->GetGenericBindings())
            {
                // Looked up again for each player, as the same clip may run on objects with
                // different children.
                const Transform* target = FindBelow(root.GetTransform(), binding.path);
                ASSERT_NE(nullptr, target) << root.GetName() << " has nothing at the path of " << clip->GetName();
                // A transform that was found proves that both it and its game object exist, so
                // only other component classes need a query.
                if (binding.classID != kClassGameObject && binding.classID != kClassTransform)
                {
                    EXPECT_NE(nullptr, target->GetGameObject().QueryComponent(binding.classID))
                        << root.GetName() << ": " << clip->GetName() << " animates a component it lacks";
                }
            }
        }
    }
}

TEST_F(GameDataSet, EveryClipsBankOpensAndDecodesToItsTone)
{
    // Every clip's bank lies in this one file; each clip stores the offset and size of its own
    // part.
    const std::vector<uint8_t> banks = ReadGameDataFile(fs::path(TAVIX_GAME_DATA) / GameSounds::kBankFile);
    std::vector<AudioClip*> clips = All<AudioClip>(GameData::kSharedAssetsFile);
    // Equal counts, together with finding every tone by name below, leave no clip without a tone
    // as long as the tone names differ.
    ASSERT_EQ(GameSounds::GetTones().size(), clips.size());
    for (const GameSounds::Tone& tone : GameSounds::GetTones())
    {
        auto clip = std::find_if(clips.begin(), clips.end(),
                                 [&](AudioClip* c) { return std::string(c->GetName()) == tone.name; });
        ASSERT_NE(clips.end(), clip) << tone.name;
        const AudioClip& c = **clip;
        EXPECT_EQ(GameSounds::kBankFile, c.m_Resource.m_Source);
        // Has to hold before the slice is taken, because iterators moved past the end of the
        // vector are undefined.
        ASSERT_LE(c.m_Resource.m_Offset + c.m_Resource.m_Size, banks.size()) << tone.name;
        // The codec gets a copy of this clip's bytes alone, so its position 0 is the start of the
        // clip's bank and not of the whole file.
        MemoryCodecFile file(std::vector<unsigned char>(banks.begin() + long(c.m_Resource.m_Offset),
                                                        banks.begin() + long(c.m_Resource.m_Offset + c.m_Resource.m_Size)));
        ASSERT_EQ(FMOD_OK, SampleBanks::SampleBankCodec()->open(&file.state, FMOD_SOFTWARE, nullptr)) << tone.name;
        FMOD_CODEC_WAVEFORMAT format{};
        ASSERT_EQ(FMOD_OK, SampleBanks::SampleBankCodec()->getwaveformat(&file.state, 0, &format));
        EXPECT_EQ(44100, format.frequency);
        EXPECT_EQ(1, format.channels);
        // The reference is generated again from the tone's description and compared sample by
        // sample, so the encoding has to be lossless; a difference of 1 in a single sample fails.
        const std::vector<int16_t> expected = GameSounds::Synthesise(tone);
        std::vector<int16_t> decoded(expected.size());
        unsigned int got = 0;
        // Puts the codec at the first sample before the single read that takes the whole tone.
        ASSERT_EQ(FMOD_OK, SampleBanks::SampleBankCodec()->setposition(&file.state, 0, 0, FMOD_TIMEUNIT_PCM));
        // The length is in bytes, two for each 16-bit mono sample: one second at 44100 Hz would be
        // 88200 bytes. got must match that too, since a short read would leave zeros at the end of
        // the buffer.
        ASSERT_EQ(FMOD_OK, SampleBanks::SampleBankCodec()->read(&file.state, decoded.data(), unsigned(decoded.size() * 2), &got));
        EXPECT_EQ(expected.size() * 2, got) << tone.name;
        EXPECT_EQ(expected, decoded) << tone.name;
        SampleBanks::SampleBankCodec()->close(&file.state);
    }
}

TEST_F(GameDataSet, EverySpriteLiesInsideItsTexture)
{
    std::vector<Sprite*> sprites = All<Sprite>(GameData::kSharedAssetsFile);
    // Guards against an empty or nearly empty list, for which the loop would pass unnoticed.
    ASSERT_GT(sprites.size(), 40u);
    for (Sprite* sprite : sprites)
    {
        // The sprite holds a reference, not the texture itself, so its instance ID is looked up
        // among the live objects; null means the texture was not loaded or is of another class.
        const Texture2D* texture = dynamic_object_cast<Texture2D>(FindLiveObject(
            sprite->GetRenderData().texture.GetInstanceID()));
        ASSERT_NE(nullptr, texture) << sprite->GetName();
        const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
        // Both rectangles are tested, the sprite's own and the one in its render data. Touching
        // the edge is allowed: in a texture 64 wide, x 48 with width 16 ends at 64 and passes,
        // while width 17 fails.
        for (const Rectf& r : {sprite->GetRect(), sprite->GetRenderData().textureRect})
        {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= w &&
                        r.y + r.height <= h)
                << sprite->GetName();
        }
    }
}

TEST(GameData, TheScenesAndBanksStaySmall)
{
    // The limits are exclusive: 1u << 20 is 1048576 bytes for each scene, and 200u << 10 is 204800
    // bytes for the bank file.
    for (const std::string& scene : GameSceneFiles())
        EXPECT_LT(fs::file_size(fs::path(TAVIX_GAME_DATA) / scene), 1u << 20) << scene;
    EXPECT_LT(fs::file_size(fs::path(TAVIX_GAME_DATA) / GameSounds::kBankFile), 200u << 10);
}

// The managers' file on its own: what it makes takes the context's slots,
// which are given back afterwards.
TEST(GameData, TheManagersCarryTheGamesSettings)
{
    MonoManager* scripts = GetGameDataTestScripts();
    // Taken before the read, which replaces what the slot holds.
    Object* tagsBefore = GetManagerFromContext(ManagerContext::kTagManager);
    {
        // The inner block ends the reader's life before the slots are set again, so nothing its
        // destructor does can disturb the restored managers.
        DataSetReader data(ReadGameFiles(true));
        ASSERT_TRUE(data.AllOpened());
        const char* const file = "globalgamemanagers";
        // Managers are stored in the order of their context slots, with path IDs starting at 1:
        // slot 0 has ID 1, hence the + 1 here and in the lookups below.
        const TagManager* tags = data.Find<TagManager>(file, ManagerContext::kTagManager + 1);
        ASSERT_NE(nullptr, tags);
        // StringToTag answers -1 for a tag it does not know.
        for (const char* tag : {GameTexts::redTag, GameTexts::yellowTag, GameTexts::wildcardTag,
                                GameTexts::fallerIgnoreTag})
            EXPECT_NE(-1, tags->StringToTag(tag)) << tag;
        const Physics2DSettings* physics = data.Find<Physics2DSettings>(file, ManagerContext::kPhysics2DSettings + 1);
        ASSERT_NE(nullptr, physics);
        EXPECT_EQ(Vector2f(0.0f, 0.0f), physics->GetGravity());
        const BuildSettings* build = data.Find<BuildSettings>(file, ManagerContext::kBuildSettings + 1);
        ASSERT_NE(nullptr, build);
        ASSERT_EQ(GameData::kSceneCount, build->GetSceneCount());
        // Index 0 corresponds to level0, the scene that the other tests treat as the tutorial.
        EXPECT_EQ(0, build->GetSceneIndexByName(GameTexts::tutorialSceneName));
        const TavixAdsSettings* ads = data.Find<TavixAdsSettings>(file, ManagerContext::kTavixAdsSettings + 1);
        ASSERT_NE(nullptr, ads);
        EXPECT_TRUE(ads->m_Enabled);
        EXPECT_EQ(GameTexts::adGameId, ads->m_IosGameId);
        const MonoManager* stored = data.Find<MonoManager>(file, ManagerContext::kMonoManager + 1);
        ASSERT_NE(nullptr, stored);
        // Compares the order of the names as well as the names themselves.
        EXPECT_EQ(GameData::GetGameAssemblyNames(), stored->m_AssemblyNames);
        const ResourceManager* resources = data.Find<ResourceManager>(file, ManagerContext::kResourceManager + 1);
        ASSERT_NE(nullptr, resources);
        std::vector<std::string> paths = {GameTexts::eatEffect, GameTexts::firstSceneEatEffect, GameTexts::saveKeyAsset};
        // One count serves both lists, so the second must have at least as many entries as the
        // first.
        for (size_t i = 0; i < GameTexts::firstCharacterResourcesCount; ++i)
        {
            paths.push_back(GameTexts::firstCharacterResources[i]);
            paths.push_back(GameTexts::secondCharacterResources[i]);
        }
        for (const std::string& path : paths)
        {
            // The range is a pair of iterators over the entries for this path. A distance of 0
            // means the path is missing and 2 or more that it is ambiguous; a load by path needs
            // exactly one.
            const ResourceManager::range found = resources->GetPathRange(path);
            EXPECT_EQ(1, std::distance(found.first, found.second)) << path;
        }
    }
    SetManagerPtrInContext(ManagerContext::kMonoManager, scripts);
    SetManagerPtrInContext(ManagerContext::kTagManager, tagsBefore);
}

TEST_F(GameDataSet, TheSaveKeyIsTheBuildSetting)
{
    const TextAsset* key = nullptr;
    for (TextAsset* asset : All<TextAsset>(GameData::kResourcesFile))
    {
        // The exact class ID keeps out classes derived from TextAsset, which All would also
        // return.
        if (asset->GetClassID() == kClassTextAsset && std::string(asset->GetName()) == GameTexts::saveKeyAsset)
            key = asset;
    }
    ASSERT_NE(nullptr, key);
    // Both strings are built in full for the comparison; passing the size keeps any zero byte
    // inside the stored text from cutting it short.
    EXPECT_EQ(std::string(TAVIX_SAVE_KEY_SETTING), std::string(key->GetScript().c_str(), key->GetScript().size()));
}

namespace
{
// Runs the builder as a separate process, so each build starts without state from this one. True
// only when the child was started, ended by itself and returned 0.
bool BuildGameDataInto(const fs::path& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const std::string target = folder.string();
        execl(TAVIX_BUILD_PLAYER_DATA, TAVIX_BUILD_PLAYER_DATA, target.c_str(), "--game", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output copied
        // from the test process, which would otherwise run or print twice.
        _exit(127);
    }
    int status = 0;
    // A failed fork gives -1 and stops at the first test, so status is not read. A child killed by
    // a signal fails WIFEXITED.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes every regular file, subfolders included, unlike ReadGameFiles. Keys are relative to the
// folder, so that the same file has the same key in both builds.
std::map<std::string, std::vector<uint8_t>> AllGameFilesUnder(const fs::path& folder)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadGameDataFile(entry.path());
    }
    return files;
}
}

TEST(GameData, TwoBuildsAreByteIdentical)
{
    // A writable array, because mkdtemp replaces the X characters in place; root is read from it
    // only after that call.
    char pattern[] = "/tmp/tavix_game_data_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const fs::path root = pattern;
    // The second build is skipped when the first fails.
    const bool built = BuildGameDataInto(root / "a") && BuildGameDataInto(root / "b");
    std::map<std::string, std::vector<uint8_t>> a, b;
    if (built)
    {
        a = AllGameFilesUnder(root / "a");
        b = AllGameFilesUnder(root / "b");
    }
    // Everything needed is in memory by now. Removing the folder before the assertions means that
    // a failing one, which leaves the test at once, does not leave the files behind.
    fs::remove_all(root);
    ASSERT_TRUE(built);
    // Two builds that wrote almost nothing would also be identical, so a minimum number of files
    // is required.
    ASSERT_GT(a.size(), 10u);
    // With equal counts, finding each name of a in b is enough to show that b has no extra file.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a)
    {
        ASSERT_EQ(1u, b.count(name)) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the
        // contents of both vectors.
        EXPECT_TRUE(bytes == b[name]) << name << " differs between two builds";
    }
}
