#pragma once
// The build's class list: one AddClassRegistrationCallbacks call for each of
// the 77 classes other than Object (Object registers itself as the root).
//
// Each entry points to the class's own registration function. A class whose
// own code has not been written yet is registered from the class table below
// with its ID, name, base and abstract flag; concrete ones get a stand-in
// instance class (derived from the nearest base that exists in code) so they
// can be produced, reported by class ID and found in the registry.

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
