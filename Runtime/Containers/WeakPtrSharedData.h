#pragma once
// WeakPtrSharedData: the reference-counted control block behind weak
// pointers. The object it describes clears the target when it dies; weak
// holders keep the block alive by reference count. The block is freed under
// the label it was created with. The count is atomic; the target pointer
// belongs to its owner's thread.
//
//   auto* data = WeakPtrSharedData::Create<AudioChannelInstance>(kMemAudio, channel);
//   data->AddRef();  ... data->Release();

#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(int32_t memoryLabel) : m_Label(memoryLabel) {}
    int32_t GetMemoryLabel() const { return m_Label; }

    template<class T> class Typed;
    template<class T> static Typed<T>* Create(int32_t memoryLabel, T* target)
    {
        return TAVIX_NEW(Typed<T>, memoryLabel)(memoryLabel, target);
    }

protected:
    ~WeakPtrSharedData() override {}
    void DeleteSelf() override
    {
        const int32_t label = m_Label;
        void* storage = this;
        this->~WeakPtrSharedData();  // virtual: the most derived block's destructor
        OperatorDeleteWithLabel(storage, label);
    }

private:
    int32_t m_Label;
};

// The block of one target type: the owner clears the target when it dies.
template<class T>
class WeakPtrSharedData::Typed : public WeakPtrSharedData
{
public:
    Typed(int32_t memoryLabel, T* target) : WeakPtrSharedData(memoryLabel), m_Target(target) {}
    T* GetTarget() const { return m_Target; }
    void ClearTarget() { m_Target = nullptr; }

private:
    T* m_Target;
};
