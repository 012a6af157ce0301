/*
 * Defines an engine class with fields of mixed kinds and the start-up that makes it known to the
 * class system. InitializeSerializedFileFuzzing has to run before the first NewFuzzObject, which
 * looks the class up by its ID. Instances then go through the class's Transfer when they are read
 * or written.
 */
#pragma once
// The engine class and start-up shared by the serialized-file fuzzer and
// its seed writer. Include from exactly one source file per program.

#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

enum : int32_t { kClassFuzzObject = 7 };

class FuzzObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(FuzzObject, EditorExtension, ClassID(kClassFuzzObject))
public:
    FuzzObject(int32_t memoryLabel, int32_t creationMode) : EditorExtension(memoryLabel, creationMode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base class's fields come first in the stored layout, ahead of the version and the
        // fields set here.
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Count);
        TRANSFER(m_Long);
        TRANSFER(m_Name);
        TRANSFER(m_Values);
        TRANSFER(m_Table);
        TRANSFER(m_Ref);
    }

    bool m_Flag = false;
    int32_t m_Count = 0;
    int64_t m_Long = 0;
    std::string m_Name;
    std::vector<float> m_Values;
    std::map<std::string, int32_t> m_Table;
    PPtr<Object> m_Ref;
};
IMPLEMENT_OBJECT_CLASS(FuzzObject, false)

inline void InitializeSerializedFileFuzzing()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the work starts, so a second call returns at once and nothing is registered
    // twice.
    s_Done = true;
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    // Has to come before RegisterAllClasses, so that the fuzz class is on the list when the
    // classes are registered and is then initialised with the others.
    AddClassRegistrationCallbacks(ClassID(kClassFuzzObject), &FuzzObject::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
}

inline FuzzObject* NewFuzzObject()
{
    // The cast holds because kClassFuzzObject is the ID that FuzzObject is declared with. The
    // caller owns the result and frees it with Object::DestroySingleObject.
    return static_cast<FuzzObject*>(
        Object::Produce(ClassID(kClassFuzzObject), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}
