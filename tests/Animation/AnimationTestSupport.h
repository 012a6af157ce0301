#pragma once
// A component with one field of each kind the binding tables sort out: a
// float, a float marked not animatable, a bool-flagged UInt8 and an int.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/NamedObject.h"

enum : int32_t
{
    kClassAnimatedProbe = 7,
    kClassAnimationMessageUser = 10,
};
constexpr uint32_t kAnimationTestNotAnimatable = 0x800000;

class AnimatedProbe : public Component
{
    DECLARE_OBJECT_CLASS(AnimatedProbe, Component, ClassID(kClassAnimatedProbe))
public:
    AnimatedProbe(int32_t label, int32_t mode) : Component(label, mode) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    float speed = 0.0f;
    float locked = 0.0f;
    uint8_t flag = 0;
    int32_t count = 0;
};

// An object using motions (as a controller would): it links its user list
// with them and records the messages it receives.
class AnimationMessageUser : public NamedObject
{
    DECLARE_OBJECT_CLASS(AnimationMessageUser, NamedObject, ClassID(kClassAnimationMessageUser))
public:
    AnimationMessageUser(int32_t label, int32_t mode) : NamedObject(label, mode), users(this) {}
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    static void InitializeClass();

    UserList users;
};
AnimationMessageUser* NewMessageUser();

struct AnimationMessageRecorder
{
    static inline std::vector<int32_t> received;
    static void Clear() { received.clear(); }
    static int Count(const MessageIdentifier& message)
    {
        int count = 0;
        for (int32_t id : received)
            count += id == message.messageID ? 1 : 0;
        return count;
    }
};

void RegisterAnimationTestClasses();
