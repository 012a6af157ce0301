/*
 * Holds the start-up callbacks of each class in a vector indexed by class ID and runs them in
 * ascending ID order, one kind per pass. Classes must be added before RegisterAllClasses, which
 * calls the register callbacks and then builds the derived-from matrix from the type records. The
 * later passes share one helper, and cleanup ends by freeing the table; an add after that starts
 * an empty one.
 */
#include "Runtime/BaseClasses/ClassRegistration.h"

#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
struct ClassRegistrationCallbacks
{
    ClassRegistrationFunction registerClass;
    ClassRegistrationFunction initializeClass;
    ClassRegistrationFunction postInitializeClass;
    ClassRegistrationFunction cleanupClass;
};

typedef std::vector<ClassRegistrationCallbacks, StlAllocator<ClassRegistrationCallbacks, kMemBaseObject>>
    ClassRegistrationTable;

ClassRegistrationTable* s_Table;

ClassRegistrationTable& GetTable()
{
    if (s_Table == nullptr)
        s_Table = TAVIX_NEW(ClassRegistrationTable, kMemBaseObject)();
    return *s_Table;
}

// Reads s_Table directly rather than through GetTable, so a pass with no classes added does not
// create a table.
void CallEach(ClassRegistrationFunction ClassRegistrationCallbacks::*member)
{
    if (s_Table == nullptr)
        return;
    for (size_t i = 0; i < s_Table->size(); ++i)
    {
        ClassRegistrationFunction function = (*s_Table)[i].*member;
        if (function != nullptr)
            function();
    }
}
}

void AddClassRegistrationCallbacks(ClassID classID, ClassRegistrationFunction registerClass,
                                   ClassRegistrationFunction initializeClass,
                                   ClassRegistrationFunction postInitializeClass,
                                   ClassRegistrationFunction cleanupClass)
{
    if (classID < 0)
    {
        ErrorString("A class cannot be registered under a negative class ID.");
        return;
    }
    ClassRegistrationTable& table = GetTable();
    // The table only grows: ID 5 added to an empty table makes 6 slots, with 0 to 4 holding four
    // nulls, which reads as not added.
    if (table.size() < size_t(classID) + 1)
        table.resize(size_t(classID) + 1, ClassRegistrationCallbacks{nullptr, nullptr, nullptr, nullptr});
    ClassRegistrationCallbacks& entry = table[classID];
    // One non-null callback is enough to mark a slot as taken; a slot holding four nulls still
    // counts as free.
    if (entry.registerClass != nullptr || entry.initializeClass != nullptr ||
        entry.postInitializeClass != nullptr || entry.cleanupClass != nullptr)
    {
        char buffer[512];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        LogMessage(buffer, 0, "", __LINE__, kLogReportBug | kLogFatal | kLogError, 0);
    }
    entry = ClassRegistrationCallbacks{registerClass, initializeClass, postInitializeClass, cleanupClass};
}

bool HasClassRegistrationCallbacks(ClassID classID)
{
    if (s_Table == nullptr || classID < 0 || size_t(classID) >= s_Table->size())
        return false;
    const ClassRegistrationCallbacks& entry = (*s_Table)[classID];
    return entry.registerClass != nullptr || entry.initializeClass != nullptr ||
           entry.postInitializeClass != nullptr || entry.cleanupClass != nullptr;
}

// An ID that was never added also gives 0, so use HasClassRegistrationCallbacks to tell the cases
// apart. A class with initialise and clean-up callbacks gives 1 | 4 = 5.
int32_t GetClassRegistrationCallbackKinds(ClassID classID)
{
    if (s_Table == nullptr || classID < 0 || size_t(classID) >= s_Table->size())
        return kClassCallbacksRegisterOnly;
    const ClassRegistrationCallbacks& entry = (*s_Table)[classID];
    return (entry.initializeClass != nullptr ? kClassCallbackInitialize : 0) |
           (entry.postInitializeClass != nullptr ? kClassCallbackPostInitialize : 0) |
           (entry.cleanupClass != nullptr ? kClassCallbackCleanup : 0);
}

void RegisterAllClasses()
{
    // The bound is re-read after every call: a register callback may add entries.
    for (size_t i = 0; s_Table != nullptr && i < s_Table->size(); ++i)
    {
        // The pointer is copied out before the call, since an add from inside the callback can
        // move the vector's storage. Slots run by ID, not by inheritance, yet a type record looks
        // up its base on creation, so a base with a higher ID must be registered by then.
        ClassRegistrationFunction function = (*s_Table)[i].registerClass;
        if (function != nullptr)
            function();
    }
    Object::CalculateDerivedFromMatrix();
}

void InitializeAllClasses()
{
    CallEach(&ClassRegistrationCallbacks::initializeClass);
}

void PostInitializeAllClasses()
{
    CallEach(&ClassRegistrationCallbacks::postInitializeClass);
}

void CleanupAllClasses()
{
    if (s_Table == nullptr)
        return;
    CallEach(&ClassRegistrationCallbacks::cleanupClass);
    TAVIX_DELETE(s_Table, kMemBaseObject);
    s_Table = nullptr;
}
