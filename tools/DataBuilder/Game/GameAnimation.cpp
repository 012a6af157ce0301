#include "tools/DataBuilder/Game/GameAnimation.h"

#include <map>
#include <vector>

#include "artifacts/generated/game/GameTexts.h"

#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Crc32.h"
#include "tests/Animator/Support/ControllerBuilder.h"
#include "tools/DataBuilder/PlayerDataBuilder.h"

namespace GameAnimation
{
namespace
{
const char* const kLayerName = "Base Layer";

struct ParameterSpec
{
    const char* name;
    uint32_t type;  // kinovar::kValueBool, kValueInt, kValueFloat
};

struct ControllerSpec
{
    const char* name;
    std::vector<const char*> states;  // the first is the default state
    std::vector<ParameterSpec> parameters;
};

// What each animated kind of object is asked for by name (GameTexts): the
// states scripts play, the parameters they set. Every controller starts in
// a resting state of its own.
std::vector<ControllerSpec> ControllerSpecs()
{
    using namespace kinovar;
    return {
        {"hints", {"Hints"}, {{GameTexts::hintStepInteger, kValueInt}}},
        {"help", {"Open", "Closed"}, {{GameTexts::helpStateInteger, kValueInt}, {GameTexts::helpSkippedBool, kValueBool}}},
        {"pause", {"Idle"}, {{GameTexts::pauseHelpShownBool, kValueBool}}},
        {"newbest", {"Idle", GameTexts::newBestState}, {}},
        {"eat", {"Idle", GameTexts::eatState}, {}},
        {"fruit", {"Idle", GameTexts::fruitEatenState}, {}},
        {"warning", {"Idle"}, {{GameTexts::warningBool, kValueBool}}},
        {"defuse", {"Idle"}, {{GameTexts::defusedBool, kValueBool}}},
        {"blast", {"Idle", GameTexts::blastState}, {}},
        {"tinter", {"Idle"}, {{GameTexts::tintVariantInteger, kValueInt}}},
        {"target", {"Idle", GameTexts::passiveTargetState}, {}},
        {"wobble", {"Wobble"}, {}},
        {"spin", {"Spin"}, {}},
    };
}

uint32_t Hash(const std::string& name) { return ComputeCrc32(name.data(), name.size()); }

std::map<std::string, RuntimeAnimatorController*> s_Controllers;

AnimatorController* MakeController(const ControllerSpec& spec)
{
    controller_builder::Controller description;
    controller_builder::StateMachine machine;
    for (const char* name : spec.states)
    {
        controller_builder::State state;
        state.nameID = Hash(name);
        state.pathID = Hash(kLayerName);
        state.fullPathID = Hash(std::string(kLayerName) + "." + name);
        // No motion: the state exists to be played and queried by name.
        state.treeIndices = {-1};
        machine.states.push_back(state);
    }
    description.stateMachines = {machine};
    controller_builder::Layer layer;
    layer.defaultWeight = 1.0f;
    description.layers = {layer};
    for (const ParameterSpec& parameter : spec.parameters)
        description.parameters.push_back({.id = Hash(parameter.name), .type = parameter.type});
    AnimatorController* controller = controller_builder::NewAnimatorController(description, spec.name, 0);
    if (controller == nullptr || controller->GetControllerConstant() == nullptr)
        return nullptr;
    AnimatorController::NameTable& names = controller->GetNameTable();
    names[Hash(kLayerName)] = kLayerName;
    for (const char* name : spec.states)
    {
        names[Hash(name)] = name;
        names[Hash(std::string(kLayerName) + "." + name)] = std::string(kLayerName) + "." + name;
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
        AnimatorController* controller = MakeController(spec);
        if (controller == nullptr)
        {
            ErrorString(("Game data: the animator controller \"" + std::string(spec.name) + "\" cannot be laid out.").c_str());
            ok = false;
            continue;
        }
        builder.Adopt(controller);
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
