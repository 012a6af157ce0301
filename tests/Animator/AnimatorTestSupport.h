#pragma once
// The animator suite's fixtures: an object that plays a controller (as an
// Animator would: it links its user list with the controller's) and records
// the "OnDidModifyAnimatorController" notices it gets, with the controller
// constant it finds while handling each.
#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/NamedObject.h"

class RuntimeAnimatorController;

enum : int32_t
{
    kClassControllerUser = 7,
    kClassAnimatedCounter = 10,
    kClassIKRecorder = 11,
};

class ControllerUser : public NamedObject
{
    DECLARE_OBJECT_CLASS(ControllerUser, NamedObject, ClassID(kClassControllerUser))
public:
    ControllerUser(int32_t label, int32_t mode) : NamedObject(label, mode), users(this) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    static void InitializeClass();

    UserList users;
    RuntimeAnimatorController* controller = nullptr;
    int notices = 0;
    // What GetControllerConstant answered in each notice.
    std::vector<bool> hadConstant;
};
ControllerUser* NewControllerUser(RuntimeAnimatorController* controller);

// A component with two animatable floats ("m_Speed", "m_Weight") that counts
// the after-load calls animation writes make (mode 16).
class AnimatedCounter : public Component
{
    DECLARE_OBJECT_CLASS(AnimatedCounter, Component, ClassID(kClassAnimatedCounter))
public:
    AnimatedCounter(int32_t label, int32_t mode) : Component(label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void AwakeFromLoad(int32_t awakeMode) override
    {
        Super::AwakeFromLoad(awakeMode);
        animationAwakes += awakeMode == kAnimationAwakeFromLoad ? 1 : 0;
    }

    float speed = 0.0f;
    float weight = 0.0f;
    int animationAwakes = 0;
};

// A component that handles "OnAnimatorIK" and records the layer of each
// call, with how many poses its Animator had written by then.
class IKRecorder : public Component
{
    DECLARE_OBJECT_CLASS(IKRecorder, Component, ClassID(kClassIKRecorder))
public:
    IKRecorder(int32_t label, int32_t mode) : Component(label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    static void InitializeClass();

    std::vector<int32_t> layers;
    // Called after recording, with the layer (a test's IK goals).
    std::function<void(int32_t)> onIK;
};

void RegisterAnimatorTestClasses();
