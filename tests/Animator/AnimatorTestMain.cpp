#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Animator/AnimatorTestSupport.h"
#include "tests/Support/TestEngine.h"

IMPLEMENT_OBJECT_CLASS(ControllerUser, false)

void ControllerUser::InitializeClass()
{
    auto record = [](void* receiver, int32_t, MessageData&) {
        ControllerUser* user = static_cast<ControllerUser*>(receiver);
        ++user->notices;
        user->hadConstant.push_back(user->controller != nullptr && user->controller->GetControllerConstant() != nullptr);
    };
    RegisterMessageHandler(kClassControllerUser, kDidModifyAnimatorController, record, kMessageNoParameter);
}

ControllerUser* NewControllerUser(RuntimeAnimatorController* controller)
{
    ControllerUser* user = static_cast<ControllerUser*>(
        Object::Produce(kClassControllerUser, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    user->controller = controller;
    controller->GetUserList().AddUser(user->users);
    return user;
}

void RegisterAnimatorTestClasses()
{
    AddClassRegistration<ControllerUser>(&ControllerUser::InitializeClass);
}

int main(int argc, char** argv)
{
    TestEngineSetup setup;
    setup.mainThread = true;
    setup.serializationTables = true;
    setup.registerTestClasses = &RegisterAnimatorTestClasses;
    return RunTestsInEngine(argc, argv, setup);
}
