#pragma once
// The animator suite's fixtures: an object that plays a controller (as an
// Animator would: it links its user list with the controller's) and records
// the "OnDidModifyAnimatorController" notices it gets, with the controller
// constant it finds while handling each.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/GameObject/NamedObject.h"

class RuntimeAnimatorController;

enum : int32_t
{
    kClassControllerUser = 7,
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

void RegisterAnimatorTestClasses();
