/*
 * Starts the animator test program and gives the engine its three test classes. main fills a setup
 * for RunTestsInEngine whose hooks register the player's classes, fill the seams and create the
 * animation module, register the test classes, and destroy the module after the tests. The test
 * classes' message handlers write what they see into the receiving object, where a test reads it
 * back.
 */
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Director/Animator/AnimatorSkinningJob.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Animator/AnimatorTestSupport.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "tests/Support/TestEngine.h"

IMPLEMENT_OBJECT_CLASS(ControllerUser, false)
IMPLEMENT_OBJECT_CLASS(AnimatedCounter, false)
IMPLEMENT_OBJECT_CLASS(IKRecorder, false)

template<class TransferFunction>
void AnimatedCounter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(speed, "m_Speed");
    transfer.Transfer(weight, "m_Weight");
}

void ControllerUser::InitializeClass()
{
    auto record = [](void* receiver, int32_t, MessageData&) {
        ControllerUser* user = static_cast<ControllerUser*>(receiver);
        ++user->notices;
        // Both the controller and its constant are checked, so a notice that comes while either is
        // null records false. hadConstant grows by one entry with each count in notices.
        user->hadConstant.push_back(user->controller != nullptr && user->controller->GetControllerConstant() != nullptr);
    };
    RegisterMessageHandler(kClassControllerUser, kDidModifyAnimatorController, record, kMessageNoParameter);
}

void IKRecorder::InitializeClass()
{
    auto record = [](void* receiver, int32_t, MessageData& data) {
        IKRecorder* recorder = static_cast<IKRecorder*>(receiver);
        // The layer is stored before onIK runs, so the callback already finds it at the back of
        // layers. An empty onIK is skipped, since calling an empty std::function throws.
        recorder->layers.push_back(data.GetInt());
        if (recorder->onIK)
            recorder->onIK(data.GetInt());
    };
    RegisterMessageHandler(kClassIKRecorder, kAnimatorIK, record, kMessageIntParameter);
}

ControllerUser* NewControllerUser(RuntimeAnimatorController* controller)
{
    ControllerUser* user = static_cast<ControllerUser*>(
        Object::Produce(kClassControllerUser, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // The controller must not be null, as it is dereferenced to link the two user lists. The
    // pointer is set first, so a notice arriving through that link finds it.
    user->controller = controller;
    controller->GetUserList().AddUser(user->users);
    return user;
}

void RegisterAnimatorTestClasses()
{
    AddClassRegistration<ControllerUser>(&ControllerUser::InitializeClass);
    AddClassRegistration<AnimatedCounter>();
    AddClassRegistration<IKRecorder>(&IKRecorder::InitializeClass);
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterAnimatorTestClasses;
    // The player creates the modules before the classes initialise (the
    // sprite renderer registers its bindings with the animation module).
    setup.registerClassList = [] {
        RegisterClassList();
        // What the player's start-up gives the module before it is made:
        // the skinning job and the meshes' bind poses.
        Seam<AnimatorSeams>().animatorSkinningJob = &AnimatorSkinningJob;
        Seam<SkinnedMeshRendererFunctions>().getBindPoses = &GetMeshBindPoses;
        CreateAnimationModule();
    };
    setup.afterTests = &DestroyAnimationModule;
    return RunTestsInEngine(argc, argv, setup);
}
