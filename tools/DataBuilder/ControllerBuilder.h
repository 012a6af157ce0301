#pragma once
// Controllers described in plain values and laid out as a controller
// constant, for tests, benchmarks, fuzz seeds and the data builder: a
// description's records take the constant's defaults; LayOutController
// places them in an allocator (parameters get their "m_Index" in the
// default array of their type, in order), NewAnimatorController makes an
// AnimatorController holding the result, and WriteAnimatorController
// streams one through the binary write.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Math/Vector2.h"

class AnimatorController;

namespace controller_builder
{
struct Condition
{
    uint32_t mode = kinovar::kConditionIf;
    uint32_t eventID = 0;
    float threshold = 0.0f;
    float exitTime = 0.0f;
};

struct Transition
{
    std::vector<Condition> conditions{};
    uint32_t destination = 0;
    uint32_t fullPathID = 0;
    uint32_t id = 0;
    uint32_t userID = 0;
    float duration = 0.0f;
    float offset = 0.0f;
    float exitTime = 0.9f;
    bool hasExitTime = false;
    bool hasFixedDuration = false;
    int32_t interruptionSource = kinovar::kInterruptionNone;
    bool orderedInterruption = true;
    bool canTransitionToSelf = false;
};

struct BlendNode
{
    uint32_t blendType = kinovar::kBlendSimple1D;
    uint32_t eventID = kinovar::kNoBlendEvent;
    uint32_t eventYID = kinovar::kNoBlendEvent;
    std::vector<uint32_t> children{};
    std::vector<float> thresholds{};
    std::vector<Vector2f> positions{};
    std::vector<float> magnitudes{};
    std::vector<Vector2f> pairVectors{};
    std::vector<float> pairAverageMagnitudeInverses{};
    std::vector<std::vector<uint32_t>> neighbours{};
    std::vector<uint32_t> directEventIDs{};
    bool normalizedBlendValues = false;
    uint32_t clipID = kinovar::kNoClip;
    float duration = 0.0f;
    float cycleOffset = 0.0f;
    bool mirror = false;
};

struct State
{
    std::vector<Transition> transitions{};
    std::vector<int32_t> treeIndices{};
    std::vector<std::vector<BlendNode>> trees{};
    uint32_t nameID = 0;
    uint32_t pathID = 0;
    uint32_t fullPathID = 0;
    uint32_t tagID = 0;
    uint32_t speedParamID = 0;
    uint32_t mirrorParamID = 0;
    uint32_t cycleOffsetParamID = 0;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    bool ikOnFeet = true;
    bool writeDefaultValues = true;
    bool loop = false;
    bool mirror = false;
};

struct SelectorTransition
{
    uint32_t destination = 0;
    std::vector<Condition> conditions{};
};

struct Selector
{
    std::vector<SelectorTransition> transitions{};
    uint32_t fullPathID = 0;
    bool isEntry = false;
};

struct StateMachine
{
    std::vector<State> states{};
    std::vector<Transition> anyStateTransitions{};
    std::vector<Selector> selectors{};
    uint32_t defaultState = 0;
    uint32_t motionSetCount = 1;
};

struct Layer
{
    uint32_t stateMachine = 0;
    uint32_t motionSet = 0;
    kinovar::HumanPoseMask bodyMask{};
    std::vector<std::pair<uint32_t, float>> skeletonMask{};
    uint32_t binding = 0;
    int32_t blendingMode = kinovar::kLayerBlendingOverride;
    float defaultWeight = 0.0f;
    bool ikPass = true;
    bool syncedLayerAffectsTiming = false;
};

// A value and its default (the field of its type is used).
struct Parameter
{
    uint32_t id = 0;
    uint32_t type = kinovar::kValueFloat;
    uint32_t typeID = 0;
    bool boolDefault = false;
    int32_t intDefault = 0;
    float floatDefault = 0.0f;
    kinovar::float4 vectorDefault{};
};

struct Controller
{
    std::vector<Layer> layers{};
    std::vector<StateMachine> stateMachines{};
    std::vector<Parameter> parameters{};
};

// The constant, or null when the allocator refused.
kinovar::ControllerConstant* LayOutController(const Controller& description, kinovar::memory::Allocator& allocator);

// A new controller (a run-time object; the caller destroys it) holding the
// laid-out description, named name, with clipCount null clip references.
AnimatorController* NewAnimatorController(const Controller& description, const char* name = "Controller",
                                          uint32_t clipCount = 0);
// The controller's stored form (the binary write of its object).
std::vector<uint8_t> WriteAnimatorController(AnimatorController& controller);

// One machine with count states in a ring: state i has two transitions,
// to i + 1 and i + 2 (mod count), each on a float parameter above a
// threshold; two float parameters.
Controller MakeRingController(uint32_t stateCount);
}
