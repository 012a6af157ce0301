/*
 * Starts the engine once for the animation tests and runs them inside it. The setup object carries
 * the hooks: the class list is registered and the module created in one step, the two test classes
 * are added in another, and the module is destroyed after the tests. The message user's handlers
 * append to one static list, which the tests clear and count themselves.
 */
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Support/TestEngine.h"

IMPLEMENT_OBJECT_CLASS(AnimationMessageUser, false)

void AnimationMessageUser::InitializeClass()
{
    // One handler serves both messages and ignores the receiving object, so the list mixes the IDs
    // of all users in order of arrival.
    auto record = [](void*, int32_t messageID, MessageData&) { AnimationMessageRecorder::received.push_back(messageID); };
    RegisterMessageHandler(kClassAnimationMessageUser, kDidModifyMotion, record, kMessageNoParameter);
    RegisterMessageHandler(kClassAnimationMessageUser, kDidDeleteMotion, record, kMessageNoParameter);
}

AnimationMessageUser* NewMessageUser()
{
    return static_cast<AnimationMessageUser*>(
        Object::Produce(kClassAnimationMessageUser, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

void RegisterAnimationTestClasses()
{
    AddClassRegistration<AnimatedProbe>();
    AddClassRegistration<AnimationMessageUser>(&AnimationMessageUser::InitializeClass);
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.serializationTables = true;
    // The player creates the modules before the classes initialise.
    setup.registerClassList = [] {
        RegisterClassList();
        CreateAnimationModule();
    };
    setup.registerTestClasses = &RegisterAnimationTestClasses;
    setup.afterTests = &DestroyAnimationModule;
    return RunTestsInEngine(argc, argv, setup);
}
