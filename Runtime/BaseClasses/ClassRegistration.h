#pragma once
// The class-registration table and the four start-up passes over it.
//
// Order at start-up (main thread): the generated class list calls
// AddClassRegistrationCallbacks for every class -> RegisterAllClasses (type
// records and the derived-from matrix; the registry is read-only afterwards)
// -> ... -> InitializeAllClasses; when graphics start PostInitializeAllClasses;
// at shutdown CleanupAllClasses.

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

void RegisterAllClasses();
void InitializeAllClasses();
void PostInitializeAllClasses();
// Calls every clean-up callback in ascending ID order, then frees the table.
void CleanupAllClasses();
