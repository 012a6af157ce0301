#pragma once
// The build's class list: one AddClassRegistrationCallbacks call for each of
// the 77 classes other than Object (Object registers itself as the root).
//
// Each entry points to the class's own registration function. A class whose
// own code has not been written yet is registered from the class table below
// with its ID, name, base and abstract flag; concrete ones get a stand-in
// instance class (derived from the nearest base that exists in code) so they
// can be produced, reported by class ID and found in the registry.
//
// Giving a class its own code: declare it with DECLARE_OBJECT_CLASS (its C++
// base the nearest class that exists), change its kind in the list in
// GeneratedClassList.cpp to Own and add its TAVIX_OWN_FACTORY_ and
// TAVIX_OWN_REGISTER_ lines there; add its initialise / post-initialise /
// clean-up callbacks (message handlers are registered from the initialise
// callback) in RegisterGeneratedClassList.

#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"

class Object;

struct BuiltinClassInfo
{
    ClassID classID;
    ClassID baseClassID;
    const char* name;
    bool isAbstract;
};

// Calls AddClassRegistrationCallbacks for every class of the build.
void RegisterGeneratedClassList();

// The registered classes of this build in ascending ID order (78 with Object).
const BuiltinClassInfo* GetBuiltinClassTable(int32_t& count);

// Registers a class from the table, its bases first.
void RegisterBuiltinClassFromTable(ClassID classID);
