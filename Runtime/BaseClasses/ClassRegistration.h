#pragma once
// The class-registration table and the four start-up passes over it.
//
// Order at start-up (main thread): the build's class list
// (Runtime/Player/ClassList/ClassList.h) has every area add its classes'
// callbacks -> RegisterAllClasses (type records and the derived-from matrix;
// the registry is read-only afterwards) -> ... -> InitializeAllClasses; when
// graphics start PostInitializeAllClasses; at shutdown CleanupAllClasses.
//
// An area adds each class whose code it holds with one line in its
// Register<Area>Classes function (Runtime/<Area>/<Area>Classes.cpp):
//     AddClassRegistration<Behaviour>(&Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass);

#include "Runtime/BaseClasses/ClassIDs.h"

typedef void (*ClassRegistrationFunction)();

// Stores the four callbacks (any may be null) at the class ID. A second call
// for an ID that already holds a callback logs
// "ClassID: %d is already registered. ClassID's have to be unique" and the
// later callbacks win.
void AddClassRegistrationCallbacks(ClassID classID, ClassRegistrationFunction registerClass,
                                   ClassRegistrationFunction initializeClass,
                                   ClassRegistrationFunction postInitializeClass,
                                   ClassRegistrationFunction cleanupClass);

// The class's registration function (DECLARE_OBJECT_CLASS) under its class
// ID, with its initialise / post-initialise / clean-up callbacks.
template<class T>
void AddClassRegistration(ClassRegistrationFunction initializeClass = nullptr,
                          ClassRegistrationFunction postInitializeClass = nullptr,
                          ClassRegistrationFunction cleanupClass = nullptr)
{
    AddClassRegistrationCallbacks(T::GetClassIDStatic(), &T::RegisterClass, initializeClass, postInitializeClass,
                                  cleanupClass);
}

// True when callbacks were added for the class ID.
bool HasClassRegistrationCallbacks(ClassID classID);

// Which of the three start-up callbacks beside register a class supplies.
enum ClassCallbackKinds : int32_t
{
    kClassCallbacksRegisterOnly = 0,
    kClassCallbackInitialize = 1,
    kClassCallbackPostInitialize = 2,
    kClassCallbackCleanup = 4,
};
// The kinds added for the class ID (0 when none).
int32_t GetClassRegistrationCallbackKinds(ClassID classID);

void RegisterAllClasses();
void InitializeAllClasses();
void PostInitializeAllClasses();
// Calls every clean-up callback in ascending ID order, then frees the table.
void CleanupAllClasses();
