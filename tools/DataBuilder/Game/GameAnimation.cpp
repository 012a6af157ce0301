#include "tools/DataBuilder/Game/GameAnimation.h"

#include <map>
#include <vector>

#include "artifacts/generated/game/GameTexts.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Crc32.h"
#include "tools/DataBuilder/ClipBuilder.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace GameAnimation
{
namespace
{
namespace cb = controller_builder;
using clip_builder::FloatKey;
using clip_builder::VectorKey;

const char* const kLayerName = "Base Layer";

// Where the help panel waits while closed: above the 640-unit-high canvas,
// its 300-unit height clear of the top edge.
const float kHelpAwayY = 700.0f;
const float kHelpSlideSeconds = 0.3f;

struct ParameterSpec
{
    const char* name;
    uint32_t type;  // kinovar::kValueBool, kValueInt, kValueFloat
};

struct StateSpec
{
    const char* name;
    // The clip the state plays; none keeps the object as the scene built it.
    bool hasClip = false;
    clip_builder::Clip clip{};
};

// A transition from a state (kAnyState: from any other state) to another,
// taken when all its conditions hold.
struct TransitionSpec
{
    int32_t from;
    uint32_t to;
    std::vector<cb::Condition> conditions;
};
const int32_t kAnyState = -1;

struct ControllerSpec
{
    const char* name;
    std::vector<StateSpec> states;  // the first is the default state
    std::vector<ParameterSpec> parameters;
    std::vector<TransitionSpec> transitions;
};

uint32_t Hash(const std::string& name) { return ComputeCrc32(name.data(), name.size()); }

cb::Condition When(uint32_t mode, const char* parameter, float threshold = 0.0f)
{
    cb::Condition condition;
    condition.mode = mode;
    condition.eventID = Hash(parameter);
    condition.threshold = threshold;
    return condition;
}

StateSpec Still(const char* name) { return {name}; }

StateSpec Playing(const char* name, clip_builder::Clip clip)
{
    if (clip.name == "Clip")
        clip.name = name;
    return {name, true, std::move(clip)};
}

VectorKey V(float time, float x, float y, float z = 0.0f) { return {time, Vector3f(x, y, z)}; }
VectorKey Uniform(float time, float scale) { return {time, Vector3f(scale, scale, 1.0f)}; }

// A clip moving one object; loop repeats it.
clip_builder::Clip Moves(const char* name, std::vector<clip_builder::VectorProperty> positions, bool loop = false)
{
    clip_builder::Clip clip;
    clip.name = name;
    clip.positions = std::move(positions);
    clip.loop = loop;
    return clip;
}

clip_builder::Clip Scales(const char* name, std::vector<VectorKey> keys, bool loop = false)
{
    clip_builder::Clip clip;
    clip.name = name;
    clip.scales = {clip_builder::Scale("", std::move(keys))};
    clip.loop = loop;
    return clip;
}

// A hint arrow nudged along the way it points and back, over and over.
clip_builder::VectorProperty Nudge(const char* hint, float x, float y, float dx, float dy)
{
    return clip_builder::Position(hint, {V(0.0f, x, y), V(0.4f, x + dx, y + dy), V(0.8f, x, y)});
}

// The help panel: in from above when it opens (the level's start too), out
// above the screen when it is closed or skipped, its OK button inactive
// while it is away so that nothing confirms it twice.
clip_builder::Clip HelpSlide(const char* name, bool in)
{
    clip_builder::Clip clip;
    clip.name = name;
    const float from = in ? kHelpAwayY : 0.0f;
    const float to = in ? 0.0f : kHelpAwayY;
    clip.positions = {clip_builder::Position("", {V(0.0f, 0.0f, from), V(kHelpSlideSeconds, 0.0f, to)})};
    clip.floats = {in ? clip_builder::Active("OkButton", {{0.0f, 1.0f}})
                      : clip_builder::Active("OkButton", {{0.0f, 1.0f}, {kHelpSlideSeconds, 0.0f}})};
    return clip;
}

// A burst: grows and fades out once.
clip_builder::Clip Burst(const char* name, float fromScale, float toScale, float alpha, float seconds)
{
    clip_builder::Clip clip;
    clip.name = name;
    clip.scales = {clip_builder::Scale("", {Uniform(0.0f, fromScale), Uniform(seconds, toScale)})};
    clip.floats = clip_builder::SpriteColour("", {0.0f, seconds}, {{1, 1, 1, alpha}, {1, 1, 1, 0}});
    return clip;
}

clip_builder::Clip Hidden(const char* name)
{
    clip_builder::Clip clip;
    clip.name = name;
    clip.floats = clip_builder::SpriteColour("", {0.0f}, {{1, 1, 1, 0}});
    return clip;
}

// What each animated kind of object is asked for by name (GameTexts): the
// states scripts play, the parameters they set, and the transitions those
// parameters take. Every controller starts in its first state.
std::vector<ControllerSpec> ControllerSpecs()
{
    using namespace kinovar;
    const char* step = GameTexts::hintStepInteger;
    const char* help = GameTexts::helpStateInteger;
    const char* skipped = GameTexts::helpSkippedBool;
    const char* shown = GameTexts::pauseHelpShownBool;
    const char* variant = GameTexts::tintVariantInteger;
    return {
        // The tutorial's hints: each step's arrows nudge the way they point
        // (the steps past 2 keep step 2's integer, whose state nudges the
        // last arrow too).
        {"hints",
         {Playing("Step0", Moves("Hints Step 0", {Nudge("HintZeroA", -2.6f, 0.0f, -0.25f, 0.0f),
                                                  Nudge("HintZeroB", 2.6f, 0.0f, 0.25f, 0.0f)}, true)),
          Playing("Step1", Moves("Hints Step 1", {Nudge("HintOneA", 0.0f, -1.6f, 0.0f, -0.25f),
                                                  Nudge("HintOneB", 0.0f, 1.6f, 0.0f, 0.25f)}, true)),
          Playing("Step2", Moves("Hints Step 2", {Nudge("HintTwo", -2.6f, 0.0f, -0.25f, 0.0f),
                                                  Nudge("HintThree", 2.6f, 0.0f, 0.25f, 0.0f)}, true))},
         {{step, kValueInt}},
         {{kAnyState, 1, {When(kConditionEquals, step, 1)}}, {kAnyState, 2, {When(kConditionEquals, step, 2)}}}},
        // The level's help panel: 2 opens it, 1 closes it, and the skip
        // bool takes it away at the start (unless it was opened since).
        {"help",
         {Playing("Open", HelpSlide("Help Open", true)), Playing("Closed", HelpSlide("Help Closed", false))},
         {{help, kValueInt}, {skipped, kValueBool}},
         {{0, 1, {When(kConditionEquals, help, 1)}},
          {0, 1, {When(kConditionIf, skipped), When(kConditionNotEqual, help, 2)}},
          {1, 0, {When(kConditionEquals, help, 2)}}}},
        // The pause button follows the help: it shrinks away while the help
        // shows again and grows back when it closes.
        {"pause",
         {Playing("Shown", Scales("Pause Shown", {Uniform(0.0f, 0.0f), Uniform(0.2f, 1.0f)})),
          Playing("Hidden", Scales("Pause Hidden", {Uniform(0.0f, 1.0f), Uniform(0.2f, 0.0f)}))},
         {{shown, kValueBool}},
         {{0, 1, {When(kConditionIf, shown)}}, {1, 0, {When(kConditionIfNot, shown)}}}},
        // The new-best banner: hidden until a round passes the best, then it
        // pops in, stays a moment and goes, once.
        {"newbest",
         {Playing("Idle", Scales("New Best Idle", {Uniform(0.0f, 0.0f)})),
          Playing(GameTexts::newBestState, Scales("New Best", {Uniform(0.0f, 0.0f), Uniform(0.15f, 1.3f),
                                                               Uniform(0.3f, 1.0f), Uniform(1.5f, 1.0f),
                                                               Uniform(1.8f, 0.0f)}))},
         {},
         {}},
        // The eat effect bursts and fades once.
        {"eat", {Still("Idle"), Playing(GameTexts::eatState, Burst("Eat", 0.4f, 1.4f, 0.7f, 0.3f))}, {}, {}},
        // The fruit's own look is the script's (it hides the sprite, fades it
        // back in): its eaten state moves nothing.
        {"fruit", {Still("Idle"), Still(GameTexts::fruitEatenState)}, {}, {}},
        // The charm's warning pulses while its bool is set.
        {"warning",
         {Still("Idle"), Playing("Warning", Scales("Warning", {Uniform(0.0f, 1.0f), Uniform(0.2f, 1.6f),
                                                              Uniform(0.4f, 1.0f)}, true))},
         {{GameTexts::warningBool, kValueBool}},
         {{0, 1, {When(kConditionIf, GameTexts::warningBool)}}, {1, 0, {When(kConditionIfNot, GameTexts::warningBool)}}}},
        // The bomb's presence is hidden by the script before its bool is
        // set: the defused state moves nothing.
        {"defuse",
         {Still("Idle"), Still("Defused")},
         {{GameTexts::defusedBool, kValueBool}},
         {{0, 1, {When(kConditionIf, GameTexts::defusedBool)}}}},
        // The blast is unseen until a bomb goes off, then bursts once.
        {"blast",
         {Playing("Idle", Hidden("Blast Idle")), Playing(GameTexts::blastState, Burst("Blast", 0.6f, 2.2f, 0.8f, 0.4f))},
         {},
         {}},
        // The tinter's three variants: each beats at its own pace.
        {"tinter",
         {Playing("Variant0", Scales("Tinter 0", {Uniform(0.0f, 2.0f), Uniform(0.5f, 2.3f), Uniform(1.0f, 2.0f)}, true)),
          Playing("Variant1", Scales("Tinter 1", {Uniform(0.0f, 2.0f), Uniform(0.3f, 2.3f), Uniform(0.6f, 2.0f)}, true)),
          Playing("Variant2", Scales("Tinter 2", {Uniform(0.0f, 2.0f), Uniform(0.7f, 2.3f), Uniform(1.4f, 2.0f)}, true))},
         {{variant, kValueInt}},
         {{kAnyState, 0, {When(kConditionEquals, variant, 0)}},
          {kAnyState, 1, {When(kConditionEquals, variant, 1)}},
          {kAnyState, 2, {When(kConditionEquals, variant, 2)}}}},
        // The passive target pops when touched, once.
        {"target",
         {Still("Idle"), Playing(GameTexts::passiveTargetState, Scales("Touched", {Uniform(0.0f, 1.0f), Uniform(0.15f, 1.5f),
                                                                                   Uniform(0.3f, 1.0f)}))},
         {},
         {}},
        // The wobblers' turned part breathes; the turn is the script's.
        {"wobble",
         {Playing("Wobble", [] {
             clip_builder::Clip clip;
             clip.name = "Wobble";
             clip.scales = {clip_builder::Scale("TurnPart", {Uniform(0.0f, 1.0f), Uniform(0.5f, 1.15f), Uniform(1.0f, 1.0f)})};
             clip.loop = true;
             return clip;
         }())},
         {},
         {}},
        // Spinners and the final level's banner pulse; their turn is the
        // scripts'.
        {"spin",
         {Playing("Spin", Scales("Spin", {Uniform(0.0f, 1.0f), Uniform(0.4f, 1.1f), Uniform(0.8f, 1.0f)}, true))},
         {},
         {}},
    };
}

std::map<std::string, RuntimeAnimatorController*> s_Controllers;

cb::Transition MakeTransition(const TransitionSpec& spec, const ControllerSpec& controller)
{
    cb::Transition transition;
    transition.conditions = spec.conditions;
    transition.destination = spec.to;
    transition.fullPathID = Hash(std::string(kLayerName) + "." + controller.states[spec.to].name);
    transition.id = uint32_t(&spec - controller.transitions.data()) + 1;
    return transition;
}

AnimatorController* MakeController(const ControllerSpec& spec, PlayerDataBuilder& builder, const std::string& fileName)
{
    cb::Controller description;
    cb::StateMachine machine;
    std::vector<AnimationClip*> clips;
    for (const StateSpec& stateSpec : spec.states)
    {
        cb::State state;
        state.nameID = Hash(stateSpec.name);
        state.pathID = Hash(kLayerName);
        state.fullPathID = Hash(std::string(kLayerName) + "." + stateSpec.name);
        if (!stateSpec.hasClip)
        {
            // No motion: the state exists to be played and queried by name.
            state.treeIndices = {-1};
        }
        else
        {
            AnimationClip* clip = clip_builder::NewAnimationClip(stateSpec.clip);
            if (clip == nullptr)
                return nullptr;
            builder.Adopt(clip);
            if (builder.Place(fileName, clip) == 0)
                return nullptr;
            cb::BlendNode leaf;
            leaf.clipID = uint32_t(clips.size());
            leaf.duration = clip_builder::ClipLength(stateSpec.clip);
            state.treeIndices = {0};
            state.trees = {{leaf}};
            state.loop = stateSpec.clip.loop;
            clips.push_back(clip);
        }
        machine.states.push_back(state);
    }
    for (const TransitionSpec& transition : spec.transitions)
    {
        if (transition.from == kAnyState)
            machine.anyStateTransitions.push_back(MakeTransition(transition, spec));
        else
            machine.states[size_t(transition.from)].transitions.push_back(MakeTransition(transition, spec));
    }
    description.stateMachines = {machine};
    cb::Layer layer;
    layer.defaultWeight = 1.0f;
    description.layers = {layer};
    for (const ParameterSpec& parameter : spec.parameters)
        description.parameters.push_back({.id = Hash(parameter.name), .type = parameter.type});
    AnimatorController* controller = cb::NewAnimatorController(description, spec.name, uint32_t(clips.size()));
    if (controller == nullptr)
        return nullptr;
    builder.Adopt(controller);
    if (controller->GetControllerConstant() == nullptr)
        return nullptr;
    for (size_t i = 0; i < clips.size(); ++i)
        controller->GetAnimationClips()[i] = PPtr<AnimationClip>(clips[i]);
    AnimatorController::NameTable& names = controller->GetNameTable();
    names[Hash(kLayerName)] = kLayerName;
    for (const StateSpec& state : spec.states)
    {
        names[Hash(state.name)] = state.name;
        names[Hash(std::string(kLayerName) + "." + state.name)] = std::string(kLayerName) + "." + state.name;
    }
    for (const ParameterSpec& parameter : spec.parameters)
        names[Hash(parameter.name)] = parameter.name;
    return controller;
}
}

bool AddAnimation(PlayerDataBuilder& builder, const std::string& fileName)
{
    ForgetAnimation();
    bool ok = true;
    for (const ControllerSpec& spec : ControllerSpecs())
    {
        AnimatorController* controller = MakeController(spec, builder, fileName);
        if (controller == nullptr)
        {
            ErrorString(("Game data: the animator controller \"" + std::string(spec.name) + "\" cannot be laid out.").c_str());
            ok = false;
            continue;
        }
        ok &= builder.Place(fileName, controller) != 0;
        s_Controllers[spec.name] = controller;
    }
    return ok;
}

RuntimeAnimatorController* FindController(const std::string& name)
{
    auto it = s_Controllers.find(name);
    return it != s_Controllers.end() ? it->second : nullptr;
}

void ForgetAnimation() { s_Controllers.clear(); }
}
