#pragma once
// Declaration helpers for classes derived from Object.
//
// In the class body:
//     class Foo : public Bar
//     {
//         DECLARE_OBJECT_CLASS(Foo, Bar, kClassFoo)
//     public:
//         Foo(int32_t label, int32_t mode);
//         template<class TransferFunction> void Transfer(TransferFunction& transfer); // only with fields
//     };
// In the .cpp:
//     IMPLEMENT_OBJECT_CLASS(Foo, false)   // false: concrete, true: abstract
//
// DECLARE_OBJECT_CLASS gives the class its constant class ID, the override of
// GetClassIDVirtual, the six transfer entries and its registration function;
// IMPLEMENT_OBJECT_CLASS defines them. The registration function registers
// the base class first when the base has no type record yet, so every base is
// registered before its subclasses whatever order the calls come in.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectRootTransfer.h"

#define DECLARE_OBJECT_SERIALIZE()                                          \
public:                                                                    \
    void VirtualRedirectTransfer(BinaryWrite& transfer) override;          \
    void VirtualRedirectTransfer(BinaryRead& transfer) override;           \
    void VirtualRedirectTransfer(ReferenceRemap& transfer) override;       \
    void VirtualRedirectTransfer(TypeTreeGenerate& transfer) override;     \
    void VirtualRedirectTransfer(BinaryReadSwapped& transfer) override;    \
    void VirtualRedirectTransfer(VersionedRead& transfer) override;

// Every entry calls the class's transfer body for its kind; the type-tree and
// versioned-read entries open the root "Base", typed with the object's class
// name, around it (ObjectRootTransfer.h).
#define IMPLEMENT_OBJECT_SERIALIZE(TYPE)                                                                 \
    void TYPE::VirtualRedirectTransfer(BinaryWrite& transfer) { Transfer(transfer); }                    \
    void TYPE::VirtualRedirectTransfer(BinaryRead& transfer) { Transfer(transfer); }                     \
    void TYPE::VirtualRedirectTransfer(ReferenceRemap& transfer) { Transfer(transfer); }                 \
    void TYPE::VirtualRedirectTransfer(TypeTreeGenerate& transfer)                                       \
    {                                                                                                    \
        TransferTypeTreeRoot(*this, GetClassName(), transfer, [this](TypeTreeGenerate& t) { Transfer(t); }); \
    }                                                                                                    \
    void TYPE::VirtualRedirectTransfer(BinaryReadSwapped& transfer) { Transfer(transfer); }              \
    void TYPE::VirtualRedirectTransfer(VersionedRead& transfer)                                          \
    {                                                                                                    \
        TransferVersionedRoot(*this, GetClassName(), transfer, [this](VersionedRead& t) { Transfer(t); }); \
    }

#define DECLARE_OBJECT_CLASS(TYPE, PARENT, CLASSID)                          \
public:                                                                     \
    typedef PARENT Super;                                                   \
    static constexpr ClassID GetClassIDStatic() { return CLASSID; }        \
    static const char* GetClassStringStatic() { return #TYPE; }            \
    ClassID GetClassIDVirtual() const override { return CLASSID; }         \
    static void RegisterClass();                                           \
    static Object* ProduceInstance(int32_t memoryLabel, int32_t creationMode); \
    DECLARE_OBJECT_SERIALIZE()

// Abstract classes keep a factory that produces nothing.
template<class T, bool kIsAbstract>
struct ObjectProducer
{
    static Object* Produce(int32_t memoryLabel, int32_t creationMode)
    {
        return TAVIX_NEW(T, memoryLabel)(memoryLabel, creationMode);
    }
};
template<class T>
struct ObjectProducer<T, true>
{
    static Object* Produce(int32_t, int32_t) { return nullptr; }
};

#define IMPLEMENT_OBJECT_FACTORY(TYPE, IS_ABSTRACT)                                      \
    Object* TYPE::ProduceInstance(int32_t memoryLabel, int32_t creationMode)             \
    {                                                                                    \
        return ObjectProducer<TYPE, (IS_ABSTRACT)>::Produce(memoryLabel, creationMode);  \
    }

#define IMPLEMENT_OBJECT_CLASS(TYPE, IS_ABSTRACT)                                        \
    void TYPE::RegisterClass()                                                           \
    {                                                                                    \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)                 \
            Super::RegisterClass();                                                      \
        Object::RegisterClass(GetClassIDStatic(), Super::GetClassIDStatic(), #TYPE,      \
                              int32_t(sizeof(TYPE)), &TYPE::ProduceInstance, (IS_ABSTRACT)); \
    }                                                                                    \
    IMPLEMENT_OBJECT_FACTORY(TYPE, IS_ABSTRACT)                                          \
    IMPLEMENT_OBJECT_SERIALIZE(TYPE)
