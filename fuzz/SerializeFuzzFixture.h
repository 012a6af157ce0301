/*
 * Two structs list their fields in templated Transfer methods, so one definition serves each
 * transfer class passed in, and the order of the calls is the stored layout. FuzzFixture holds a
 * vector of FuzzInner, whose own Transfer handles each element, and Sample gives every field of
 * the outer struct a fixed value.
 */
#pragma once
// A class with fields of every value kind, for the serialization fuzzers.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferUtility.h"

struct FuzzInner
{
    float x = 0;
    std::string label;
    std::vector<int16_t> values;
    static const char* GetTypeString() { return "FuzzInner"; }
    template<class T> void Transfer(T& transfer)
    {
        TRANSFER(x);
        TRANSFER(label);
        TRANSFER(values);
        // Values has 2-byte elements, so an odd count can leave the position unaligned for the
        // next FuzzInner in m_Inners.
        transfer.Align();
    }
};

struct FuzzFixture
{
    bool m_Bool = false;
    uint8_t m_Byte = 0;
    int64_t m_Long = 0;
    double m_Double = 0;
    std::string m_Name;
    std::vector<int32_t> m_Ints;
    std::vector<FuzzInner> m_Inners;
    std::vector<std::vector<uint8_t>> m_Nested;
    std::map<std::string, float> m_Map;
    std::set<uint32_t> m_Set;
    std::vector<uint8_t> m_Blob;
    StreamingInfo m_Stream;
    PPtr<Object> m_Ref;

    static const char* GetTypeString() { return "FuzzFixture"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Bool);
        TRANSFER(m_Byte);
        // The bool and the byte take one byte each, so the position has to be realigned before the
        // 8-byte m_Long.
        transfer.Align();
        TRANSFER(m_Long);
        TRANSFER(m_Double);
        TRANSFER(m_Name);
        TRANSFER(m_Ints);
        TRANSFER(m_Inners);
        TRANSFER(m_Nested);
        TRANSFER(m_Map);
        TRANSFER(m_Set);
        // When writing, size is the blob's real length. When reading, the next call replaces it
        // with the stored count, and the vector must be resized before data() is taken, or the
        // bytes would have no room.
        int32_t size = static_cast<int32_t>(m_Blob.size());
        transfer.TransferTypelessDataSize(size, "m_Blob");
        if constexpr (T::kIsReading)
            m_Blob.resize(static_cast<size_t>(size));
        transfer.TransferTypelessDataBytes(size, m_Blob.data());
        TRANSFER(m_Stream);
        TRANSFER(m_Ref);
    }

    static FuzzFixture Sample()
    {
        FuzzFixture f;
        f.m_Bool = true;
        f.m_Byte = 200;
        f.m_Long = -5;
        f.m_Double = 0.125;
        f.m_Name = "fuzz";
        f.m_Ints = {1, 2, 3};
        // Labels of 1 and 5 characters, and the rows of 1 and 5 bytes below, end off a 4-byte
        // boundary, and the second element has an empty array.
        f.m_Inners = {{1.0f, "a", {1, 2}}, {2.0f, "bcdef", {}}};
        f.m_Nested = {{1}, {2, 3, 4, 5, 6}};
        f.m_Map = {{"k", 1.5f}};
        f.m_Set = {9, 8};
        f.m_Blob = {1, 2, 3};
        f.m_Stream.offset = 4;
        f.m_Stream.size = 5;
        f.m_Stream.path = "p";
        f.m_Ref = PPtr<Object>::FromInstanceID(-2);
        return f;
    }
};
