/*
 * Supplies the sample data for the transfer and type tree tests. AllKinds passes its fields
 * through one templated Transfer, so the same code writes, reads or describes the layout depending
 * on the transfer object. Sample fills an instance and operator== compares it after a round trip.
 * SwapStreamByTree turns written bytes into the opposite byte order so that the swapping readers
 * have input.
 */
#pragma once
// A class with one field of every value kind the transfer protocol knows.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Files/StreamedResource.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferUtility.h"

// The string makes the stored size vary from element to element, so a vector of these cannot be
// handled as one fixed-size block.
struct InnerStruct
{
    float x = 0;
    std::string label;

    static const char* GetTypeString() { return "InnerStruct"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(label);
    }
    bool operator==(const InnerStruct& o) const { return x == o.x && label == o.label; }
};

// A new field has to be added to Transfer, Sample and operator== together, and to the node table
// in TypeTreeTests.cpp, which also addresses later nodes by number.
struct AllKinds
{
    bool m_Bool = false;
    int8_t m_SInt8 = 0;
    uint8_t m_UInt8 = 0;
    int16_t m_SInt16 = 0;
    uint16_t m_UInt16 = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    int64_t m_SInt64 = 0;
    uint64_t m_UInt64 = 0;
    float m_Float = 0;
    double m_Double = 0;
    std::string m_String;
    std::vector<int32_t> m_IntArray;
    std::vector<InnerStruct> m_Structs;
    std::map<std::string, int32_t> m_Map;
    std::set<int16_t> m_Set;
    std::pair<int32_t, float> m_Pair{0, 0.0f};
    std::vector<uint8_t> m_Blob;
    StreamingInfo m_StreamData;
    StreamedResource m_Resource;
    PPtr<Object> m_Ref;
    std::vector<PPtr<Object>> m_Refs;

    static const char* GetTypeString() { return "AllKinds"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This version ends up on the root node of the generated tree, where the layout test
        // expects 2.
        transfer.SetVersion(2);
        TRANSFER(m_Bool);
        transfer.Align();
        TRANSFER(m_SInt8);
        TRANSFER(m_UInt8);
        TRANSFER(m_SInt16);
        TRANSFER(m_UInt16);
        // The four small fields take bytes 4 to 9, so this moves the stream from 10 to 12 and
        // m_Int starts on a multiple of four.
        transfer.Align();
        TRANSFER(m_Int);
        TRANSFER(m_UInt);
        TRANSFER(m_SInt64);
        TRANSFER(m_UInt64);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
        TRANSFER(m_String);
        TRANSFER(m_IntArray);
        TRANSFER(m_Structs);
        TRANSFER(m_Map);
        TRANSFER(m_Set);
        // Three 2-byte elements after a 4-byte count end at 10 bytes, so two bytes of padding are
        // needed before the pair.
        transfer.Align();
        TRANSFER(m_Pair);
        // When writing, this holds the size to store; when reading, the call below replaces it
        // with the stored one.
        int32_t blobSize = static_cast<int32_t>(m_Blob.size());
        transfer.TransferTypelessDataSize(blobSize, "m_Blob");
        // The vector must have its final size before the bytes are transferred, since data() is
        // handed over as the destination.
        if constexpr (TransferFunction::kIsReading)
            m_Blob.resize(static_cast<size_t>(blobSize));
        transfer.TransferTypelessDataBytes(blobSize, m_Blob.data());
        TRANSFER(m_StreamData);
        TRANSFER(m_Resource);
        TRANSFER(m_Ref);
        transfer.Transfer(m_Refs, "m_Refs", kStrongPPtrMask);
    }

    // Unsigned values lie above the signed range of their width (250, 65000, 4000000000), so a
    // mix-up of signedness changes the result. The labels have lengths 3, 0 and 6, which need one,
    // zero and two bytes of padding.
    static AllKinds Sample()
    {
        AllKinds a;
        a.m_Bool = true;
        a.m_SInt8 = -5;
        a.m_UInt8 = 250;
        a.m_SInt16 = -30000;
        a.m_UInt16 = 65000;
        a.m_Int = -123456789;
        a.m_UInt = 4000000000u;
        a.m_SInt64 = -1234567890123456789ll;
        a.m_UInt64 = 0xFEDCBA9876543210ull;
        a.m_Float = 3.25f;
        a.m_Double = -2.5e100;
        a.m_String = "hello";
        a.m_IntArray = {1, -2, 3, 0x01020304};
        a.m_Structs = {{1.5f, "one"}, {-2.0f, ""}, {0.25f, "three!"}};
        a.m_Map = {{"alpha", 1}, {"beta", -2}};
        a.m_Set = {7, -3, 100};
        a.m_Pair = {42, 0.5f};
        a.m_Blob = {1, 2, 3, 4, 5, 6, 7};
        a.m_StreamData.offset = 1024;
        a.m_StreamData.size = 77;
        a.m_StreamData.path = "archive:/CAB-1/CAB-1.resS";
        // Both halves of the 64-bit values count.
        a.m_Resource = {"sharedassets0.resource", 0x123456789Aull, 0x1000000077ull};
        a.m_Ref = PPtr<Object>::FromInstanceID(-20);
        a.m_Refs = {PPtr<Object>::FromInstanceID(-2), PPtr<Object>::FromInstanceID(0), PPtr<Object>::FromInstanceID(-4000)};
        return a;
    }

    bool operator==(const AllKinds& o) const
    {
        return m_Bool == o.m_Bool && m_SInt8 == o.m_SInt8 && m_UInt8 == o.m_UInt8 && m_SInt16 == o.m_SInt16 &&
               m_UInt16 == o.m_UInt16 && m_Int == o.m_Int && m_UInt == o.m_UInt && m_SInt64 == o.m_SInt64 &&
               m_UInt64 == o.m_UInt64 && m_Float == o.m_Float && m_Double == o.m_Double && m_String == o.m_String &&
               m_IntArray == o.m_IntArray && m_Structs == o.m_Structs && m_Map == o.m_Map && m_Set == o.m_Set &&
               m_Pair == o.m_Pair && m_Blob == o.m_Blob && m_StreamData.offset == o.m_StreamData.offset &&
               m_StreamData.size == o.m_StreamData.size && m_StreamData.path == o.m_StreamData.path &&
               m_Resource == o.m_Resource &&
               m_Ref == o.m_Ref && m_Refs == o.m_Refs;
    }
};

// Rewrites a native-order stream into the other byte order, guided by the
// type tree of its layout (every scalar and every array count reversed).
size_t SwapStreamByTree(std::vector<uint8_t>& bytes, TypeTreeIterator node, size_t position);
