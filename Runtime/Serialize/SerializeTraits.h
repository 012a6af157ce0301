#pragma once
// How each kind of value is transferred: its stored type name, whether it is
// a basic (scalar) type, the fewest bytes one stored element takes (used to
// reject corrupt counts before allocating), and the routine that hands it to
// a transfer context. One routine serves all six transfer kinds.
//
// Classes with data provide
//     static const char* GetTypeString();
//     template<class TransferFunction> void Transfer(TransferFunction&);
// and need nothing here; value types below the serialization layer may also
// declare static constexpr kMinimumStoredSize (size_t) and kMightContainPPtr
// (bool) to tighten the defaults. Containers, strings, pairs and scalars are
// below.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TransferFlags.h"

template<class T, class Enable = void>
struct SerializeTraits
{
    static const char* GetTypeString(const T*) { return T::GetTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    // Whether a stored field of another type name may be read as this type
    // (references and streamed-data locators).
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr()
    {
        if constexpr (requires { T::kMightContainPPtr; })
            return T::kMightContainPPtr;
        else
            return true;
    }
    // A stored structure takes at least one byte: a field with no stored
    // bytes at all would carry nothing to read.
    static constexpr size_t MinimumStoredSize()
    {
        if constexpr (requires { T::kMinimumStoredSize; })
            return T::kMinimumStoredSize;
        else
            return 1;
    }
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

#define TAVIX_BASIC_SERIALIZE_TRAITS(type, name)                                                 \
    template<> struct SerializeTraits<type>                                                      \
    {                                                                                            \
        static const char* GetTypeString(const type*) { return name; }                           \
        static constexpr bool IsBasicType() { return true; }                                     \
        static constexpr bool AcceptsAnyStoredType() { return false; }                           \
        static constexpr bool MightContainPPtr() { return false; }                               \
        static constexpr size_t MinimumStoredSize() { return sizeof(type); }                     \
        template<class TransferFunction>                                                         \
        static void Transfer(type& data, TransferFunction& transfer) { transfer.TransferBasicData(data); } \
    };

TAVIX_BASIC_SERIALIZE_TRAITS(bool, "bool")
TAVIX_BASIC_SERIALIZE_TRAITS(char, "char")
TAVIX_BASIC_SERIALIZE_TRAITS(signed char, "SInt8")
TAVIX_BASIC_SERIALIZE_TRAITS(unsigned char, "UInt8")
TAVIX_BASIC_SERIALIZE_TRAITS(short, "SInt16")
TAVIX_BASIC_SERIALIZE_TRAITS(unsigned short, "UInt16")
TAVIX_BASIC_SERIALIZE_TRAITS(int, "int")
TAVIX_BASIC_SERIALIZE_TRAITS(unsigned int, "unsigned int")
TAVIX_BASIC_SERIALIZE_TRAITS(long, "SInt64")
TAVIX_BASIC_SERIALIZE_TRAITS(unsigned long, "UInt64")
TAVIX_BASIC_SERIALIZE_TRAITS(long long, "SInt64")
TAVIX_BASIC_SERIALIZE_TRAITS(unsigned long long, "UInt64")
TAVIX_BASIC_SERIALIZE_TRAITS(float, "float")
TAVIX_BASIC_SERIALIZE_TRAITS(double, "double")
#undef TAVIX_BASIC_SERIALIZE_TRAITS

// Whether a run of these elements may be copied as one block of bytes.
template<class T>
constexpr bool IsBlockTransferable()
{
    return SerializeTraits<T>::IsBasicType() && !std::is_same_v<T, bool>;
}

// Records whose stored bytes are their memory bytes in native order (no
// padding, no references) declare kStoredAsInMemory in their traits (or as
// a member of the record itself): a
// native binary read copies a run of them as one block. A swapped read
// still goes element by element, each scalar reversed on its own.
template<class T>
constexpr bool IsStoredAsInMemory()
{
    if constexpr (requires { SerializeTraits<T>::kStoredAsInMemory; })
        return SerializeTraits<T>::kStoredAsInMemory;
    else if constexpr (requires { T::kStoredAsInMemory; })
        return T::kStoredAsInMemory;
    else
        return IsBlockTransferable<T>();
}

// string: an "Array" of "char" (meta flags kHideInEditorMask), then Align.
template<class Traits, class Alloc>
struct SerializeTraits<std::basic_string<char, Traits, Alloc>>
{
    typedef std::basic_string<char, Traits, Alloc> value_type;
    static const char* GetTypeString(const value_type*) { return "string"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

template<class T, class Alloc>
struct SerializeTraits<std::vector<T, Alloc>>
{
    typedef std::vector<T, Alloc> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<T>::MightContainPPtr(); }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

// dynamic_array: stored exactly like a vector.
template<class T>
class dynamic_array;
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
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

template<class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    typedef std::pair<First, Second> value_type;
    static const char* GetTypeString(const value_type*) { return "pair"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<std::remove_const_t<First>>::MightContainPPtr() || SerializeTraits<Second>::MightContainPPtr();
    }
    static constexpr size_t MinimumStoredSize()
    {
        return SerializeTraits<std::remove_const_t<First>>::MinimumStoredSize() + SerializeTraits<Second>::MinimumStoredSize();
    }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// map and multimap: an "Array" of "pair" elements, key then value.
template<class Key, class Value, class Compare, class Alloc>
struct SerializeTraits<std::map<Key, Value, Compare, Alloc>>
{
    typedef std::map<Key, Value, Compare, Alloc> value_type;
    static const char* GetTypeString(const value_type*) { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<std::pair<Key, Value>>::MightContainPPtr(); }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

template<class Key, class Value, class Compare, class Alloc>
struct SerializeTraits<std::multimap<Key, Value, Compare, Alloc>>
{
    typedef std::multimap<Key, Value, Compare, Alloc> value_type;
    static const char* GetTypeString(const value_type*) { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<std::pair<Key, Value>>::MightContainPPtr(); }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

template<class Key, class Compare, class Alloc>
struct SerializeTraits<std::set<Key, Compare, Alloc>>
{
    typedef std::set<Key, Compare, Alloc> value_type;
    static const char* GetTypeString(const value_type*) { return "set"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AcceptsAnyStoredType() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<Key>::MightContainPPtr(); }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleSet(data); }
};

// Containers that carry a memory label and may own no storage yet take the
// reading context's label before they are resized.
template<class Container>
inline void PrepareContainerForRead(Container& container, int32_t memoryLabel)
{
    if constexpr (requires { container.owns_data(); container.set_memory_label(memoryLabel); })
    {
        if (!container.owns_data())
            container.set_memory_label(memoryLabel);
    }
    (void)container;
    (void)memoryLabel;
}

template<class T>
struct IsStandardVector : std::false_type {};
template<class T, class Alloc>
struct IsStandardVector<std::vector<T, Alloc>> : std::true_type {};

// Sizes a container to a count read from a file, leaving no spare
// capacity: growable arrays resize to exactly the count themselves; a
// standard vector whose size changes grows in place only into exactly its
// capacity, otherwise it is rebuilt at exactly the count (the elements it
// keeps moved over, new ones default-constructed).
template<class Container>
inline void ResizeForRead(Container& container, size_t count)
{
    if constexpr (IsStandardVector<Container>::value)
    {
        if (count == container.size())
            return;
        if (count == container.capacity())
        {
            container.resize(count);
            return;
        }
        Container exact(container.get_allocator());
        exact.reserve(count);
        const size_t kept = count < container.size() ? count : container.size();
        exact.insert(exact.end(), std::make_move_iterator(container.begin()),
                     std::make_move_iterator(container.begin() + static_cast<std::ptrdiff_t>(kept)));
        exact.resize(count);
        container.swap(exact);
    }
    else
        container.resize(count);
}

template<class Container>
constexpr bool IsContiguousContainer()
{
    return requires(Container& c) { c.data(); c.resize(size_t(0)); };
}
