#pragma once
// The build's class list: the 77 engine classes of this build (Object, their
// root, registers itself as the base of EditorExtension and GameManager),
// each with its class ID, name, base, abstract flag and the start-up
// callbacks it may supply. Class IDs, names and bases are part of the
// serialized-file format and never change.
//
// RegisterClassList runs each area's Register<Area>Classes (the classes
// whose code that area holds, with their start-up callbacks), then adds the
// classes no area holds yet as placeholders: instances of a small class that
// answers the class's ID and derives, in C++, from the C++ type of its
// registered base (a class listed under NamedObject is a NamedObject), so
// dynamic_object_cast and the registry always agree. Placeholder behaviours
// join no manager.
//
// Giving a class its own code: declare it with DECLARE_OBJECT_CLASS (its C++
// base the class's listed base), add it to its area's Register<Area>Classes
// with AddClassRegistration<T>(...) (ClassRegistration.h), and in
// ClassList.cpp turn its row from PLACEHOLDER to AREA and include its header.
// A new area also gets its Register<Area>Classes call there and a link in
// this folder's CMakeLists.txt.
//
// Main thread, at start-up, before RegisterAllClasses.

#include <cstdint>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

class Object;

struct ClassListEntry
{
    ClassID classID;
    ClassID baseClassID;
    const char* name;
    bool isAbstract;
    // No area holds the class's code yet.
    bool isPlaceholder;
    // The start-up callbacks beside register the class may supply
    // (ClassCallbackKinds); an area class supplying another is logged.
    int32_t callbacks;
};

// Adds the registration callbacks of every listed class. A listed class that
// its area did not register, or an area class missing from the list, is
// logged as an error.
void RegisterClassList();

// The listed classes, in list order (77).
const ClassListEntry* GetClassList(int32_t& count);

// True when the object is an instance of the C++ type the list gives the
// class (for Object itself: always); for tests that check every class's C++
// base against the registry.
bool IsInstanceOfListedType(const Object& object, ClassID classID);
