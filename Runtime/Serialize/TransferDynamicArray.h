#pragma once
// AlignedArray wraps an array stored as a "vector" whose bytes end with
// padding to a multiple of 4 (the align flag sits on its "Array" node), as
// byte arrays are stored.

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/SerializeTraits.h"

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
