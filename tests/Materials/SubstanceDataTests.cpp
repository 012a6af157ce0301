// Linked graphs and package data: the last reference releases the handle and
// frees owned bytes only, the package's store of linked graphs, and the
// linker's identifier callback on a state.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/Materials/ProceduralTestSupport.h"

TEST_F(ProceduralTest, TheLastReferenceReleasesTheHandleAndFreesOnlyOwnedBytes)
{
    const uint8_t graph[5] = {1, 2, 3, 4, 5};
    SubstancePackageData* package = SubstancePackageData::Create();
    EXPECT_FALSE(package->HasLinkedData("Wood"));
    // An empty graph is refused and leaves no entry behind, so the same name can be stored right
    // after.
    EXPECT_FALSE(package->StoreLinkedData("Wood", graph, 0));
    ASSERT_TRUE(package->StoreLinkedData("Wood", graph, sizeof(graph)));
    size_t size = 0;
    const uint8_t* stored = package->GetLinkedData("Wood", &size);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(5u, size);
    EXPECT_EQ(0, std::memcmp(stored, graph, size));
    // Stored graphs start on a 32-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(stored) % 32);
    EXPECT_EQ(nullptr, package->GetLinkedData("Stone", &size));
    // A miss also resets the size, so the 5 from the earlier lookup does not survive.
    EXPECT_EQ(0u, size);

    // A graph of the package's store outlives the linked data using it.
    SubstanceLinkedData* shared = SubstanceLinkedData::Create();
    shared->UsePackageData(stored, size);
    // An arbitrary non-null value; the recording system logs the release without touching the
    // pointer.
    shared->engineHandle = reinterpret_cast<void*>(0x10);
    shared->Retain();
    shared->Release();
    // Create gives one reference and Retain a second, so the first Release only brings the count
    // back to one.
    EXPECT_TRUE(system.calls.empty());
    shared->Release();
    // The data is unregistered before its engine handle is released, and the package's bytes stay
    // readable afterwards.
    EXPECT_EQ((std::vector<std::string>{"UnregisterLinked", "ReleaseHandle"}), system.calls);
    EXPECT_EQ(3, package->GetLinkedData("Wood")[2]);

    system.calls.clear();
    SubstanceLinkedData* own = SubstanceLinkedData::Create();
    ASSERT_TRUE(own->CopyData(graph, sizeof(graph)));
    EXPECT_FALSE(own->IsPackageOwned());
    EXPECT_NE(graph, own->GetData());
    own->Release();
    // No engine handle was set on this one, so unregistering is the only call.
    EXPECT_EQ((std::vector<std::string>{"UnregisterLinked"}), system.calls);
    package->Release();
}

TEST_F(ProceduralTest, TheIdentifierCallbackRenumbersOutputsAlphaSourcesAndTheFirstMatchingInput)
{
    ProceduralMaterialState state;
    state.outputs.resize(2);
    // The upper 32 bits hold the identifier that is matched and the lower 32 the linked one:
    // matching 7 with 70 turns 7:1 into 7:70.
    state.outputs[0].substanceTextureUID = uint64_t(7) << 32 | 1;
    state.outputs[1].substanceTextureUID = uint64_t(8) << 32;
    // Matched apart from the output's own identifier, so this alpha source changes while output 8
    // does not.
    state.outputs[1].alphaSourceUID = uint64_t(7) << 32;
    state.inputs.resize(2);
    state.inputs[0].internalIdentifier = 30;
    // A deliberate duplicate: only the first input with identifier 30 receives 300.
    state.inputs[1].internalIdentifier = 30;

    ApplySubstanceLinkedIdentifier(state, 0, 7, 70);
    EXPECT_EQ(uint64_t(7) << 32 | 70, state.outputs[0].substanceTextureUID);
    EXPECT_EQ(uint64_t(8) << 32, state.outputs[1].substanceTextureUID);
    EXPECT_EQ(uint64_t(7) << 32 | 70, state.outputs[1].alphaSourceUID);
    ApplySubstanceLinkedIdentifier(state, 1, 30, 300);
    EXPECT_EQ(300u, state.inputs[0].linkedIdentifier);
    EXPECT_EQ(0u, state.inputs[1].linkedIdentifier);
    // Kind 0 addresses outputs and kind 1 inputs; kind 2 changes nothing, even though output 8
    // would match.
    ApplySubstanceLinkedIdentifier(state, 2, 8, 80);
    EXPECT_EQ(uint64_t(8) << 32, state.outputs[1].substanceTextureUID);
}
