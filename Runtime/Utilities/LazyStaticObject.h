#pragma once
// LazyStaticObject: a process-wide object created and destroyed through the
// run-time initialise and clean-up registry, so that it exists only between
// engine start and shutdown and never depends on the order of static
// initialisers.
//
//   static LazyStaticObject<MyTable> s_Table(kMemUtility, 16, "MyTable", "", kRuntimeStaticCreateAtInitialize);
//
// Creation modes: kRuntimeStaticCreateNow builds the object at once (during
// static initialisation); kRuntimeStaticCreateAtInitialize builds it at
// run-time initialisation unless it exists already; kRuntimeStaticCreateOnDemand
// leaves it to the owner (GetOrCreate). In every mode the run-time clean-up
// destroys the object, frees it under its label and resets the pointer.
// Both names are copied, cut at 31 characters (empty when absent). A
// constructor that throws leaves no object and gives its storage back.
//
// Threads: creation and destruction are main-thread operations (start-up,
// first use, shutdown); Get may be called from any thread while it exists.

#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

enum RuntimeStaticCreationMode : int32_t
{
    kRuntimeStaticCreateNow = 0,
    kRuntimeStaticCreateAtInitialize = 1,
    kRuntimeStaticCreateOnDemand = 2,
};

template<class T>
class LazyStaticObject
{
public:
    LazyStaticObject(int32_t label, int32_t alignment, const char* name, const char* areaName,
                  RuntimeStaticCreationMode mode, int32_t order = 0)
        : m_Label(label), m_Alignment(alignment)
    {
        CopyName(m_Name, name);
        CopyName(m_AreaName, areaName);
        if (mode == kRuntimeStaticCreateNow)
            Create();
        RegisterRuntimeInitializeAndCleanup(mode == kRuntimeStaticCreateAtInitialize ? &InitializeCallback : nullptr,
                                            &CleanupCallback, order, this);
    }
    LazyStaticObject(const LazyStaticObject&) = delete;
    LazyStaticObject& operator=(const LazyStaticObject&) = delete;

    // Null until created and after clean-up.
    T* Get() const { return m_Pointer; }
    bool Exists() const { return m_Pointer != nullptr; }
    T* operator->() const { return m_Pointer; }
    T& operator*() const { return *m_Pointer; }

    T* GetOrCreate()
    {
        if (m_Pointer == nullptr)
            Create();
        return m_Pointer;
    }

    void Destroy()
    {
        if (m_Pointer == nullptr)
            return;
        T* object = m_Pointer;
        m_Pointer = nullptr;
        DeleteWithLabel(object, m_Label);
    }

    const char* GetName() const { return m_Name; }
    const char* GetAreaName() const { return m_AreaName; }
    int32_t GetLabel() const { return m_Label; }

private:
    void Create()
    {
        void* storage = OperatorNewWithLabel(sizeof(T), m_Label, m_Alignment, "", __LINE__);
        try
        {
            m_Pointer = new (storage) T();
        }
        catch (...)
        {
            OperatorDeleteWithLabel(storage, m_Label);
            throw;
        }
    }

    static void InitializeCallback(void* self)
    {
        static_cast<LazyStaticObject*>(self)->GetOrCreate();
    }
    static void CleanupCallback(void* self) { static_cast<LazyStaticObject*>(self)->Destroy(); }

    static void CopyName(char (&out)[32], const char* text)
    {
        out[0] = '\0';
        if (text != nullptr)
        {
            std::strncpy(out, text, sizeof(out) - 1);
            out[sizeof(out) - 1] = '\0';
        }
    }

    T* m_Pointer = nullptr;
    int32_t m_Label;
    int32_t m_Alignment;
    char m_Name[32];
    char m_AreaName[32];
};
