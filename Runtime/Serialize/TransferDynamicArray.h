#pragma once
// Growable arrays in the stored form of a "vector": a 32-bit count, then the
// elements. AlignedArray wraps one whose bytes end with padding to a multiple
// of 4 (the align flag sits on its "Array" node), as byte arrays are stored.

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The container face the array transfers use: a resize that takes exactly
// the room the stored count needs, value-initialising new elements.
template<class T>
struct DynamicArrayView
{
    typedef T value_type;
    dynamic_array<T>& array;

    size_t size() const { return array.size(); }
    T* data() { return array.data(); }
    T* begin() { return array.begin(); }
    T* end() { return array.end(); }
    void resize(size_t count)
    {
        if (count > array.capacity())
            array.reserve(count);
        array.resize_initialized(count);
    }
};

template<class T>
struct SerializeTraits<dynamic_array<T>>
{
    typedef dynamic_array<T> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        DynamicArrayView<T> view{data};
        transfer.TransferSTLStyleArray(view);
    }
};

template<class Container>
struct AlignedArray
{
    Container& data;
};

template<class Container>
struct SerializeTraits<AlignedArray<Container>>
{
    typedef AlignedArray<Container> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& array, TransferFunction& transfer)
    {
        if constexpr (requires { array.data.resize_initialized(size_t(0)); })
        {
            DynamicArrayView<typename Container::value_type> view{array.data};
            transfer.TransferSTLStyleArray(view);
        }
        else
            transfer.TransferSTLStyleArray(array.data);
        transfer.Align();
    }
};

// Transfers a byte array (or any array) with its trailing padding.
template<class TransferFunction, class Container>
void TransferAlignedArray(TransferFunction& transfer, Container& data, const char* name, uint32_t metaFlags = 0)
{
    AlignedArray<Container> array{data};
    transfer.Transfer(array, name, metaFlags);
}
