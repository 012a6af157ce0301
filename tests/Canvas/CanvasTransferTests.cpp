/*
 * Writes canvases and canvas groups to bytes and reads them back as plain binary, with swapped
 * byte order, and by matching fields against a type tree. Write makes the bytes, GenerateTypeTree
 * describes their layout, and Read uses that tree where the chosen way needs one. The objects come
 * from Produce and have no game object, so the fixture does not take them down and each test
 * destroys its own. Other tests check the tree's flags and what becomes of missing or out-of-range
 * values.
 */
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/ReferenceRemap.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "tests/Serialize/SerializeFixtures.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Canvas/CanvasTestSupport.h"

using UI::Canvas;
using UI::CanvasGroup;

namespace
{
// The binary kinds take fields in stream order and depend on an unchanged layout. The versioned
// kind goes by the stored tree, so it can cope with fields that differ.
enum class ReadKind
{
    kBinary,
    kSwapped,
    kVersioned
};

// Reset gives the object its default values, which the tests count on for fields they do not set.
// The caller has to destroy it.
template<class T>
T* Produce()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

std::vector<uint8_t> Write(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    object.VirtualRedirectTransfer(write);
    // This check also does the work: the write is completed here, before the blocks are collected.
    EXPECT_TRUE(write.CompleteWriting());
    return CollectBlocks(writer);
}

// Each kind builds its own reader over the same bytes. The two binary kinds also check where the
// reader stopped; the versioned one returns without that check.
void Read(const std::vector<uint8_t>& bytes, Object& object, const TypeTree& tree, ReadKind kind)
{
    VectorCacheReader source(bytes, 7168);
    if (kind == ReadKind::kVersioned)
    {
        VersionedRead transfer;
        transfer.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
        TransferObjectVersioned(object, transfer);
        return;
    }
    if (kind == ReadKind::kSwapped)
    {
        // Swapped in a copy, since the caller uses the same bytes for the other kinds.
        std::vector<uint8_t> swapped = bytes;
        // The returned count has to equal the stream's size, which shows that the tree describes
        // all of it and no bytes were left unswapped.
        EXPECT_EQ(bytes.size(), SwapStreamByTree(swapped, tree.Root(), 0));
        VectorCacheReader swappedSource(swapped, 7168);
        BinaryReadSwapped transfer(0, kMemSerialization);
        transfer.GetCachedReader().InitRead(swappedSource, 0, swapped.size());
        object.VirtualRedirectTransfer(transfer);
        EXPECT_EQ(swapped.size(), transfer.GetCachedReader().End());
        return;
    }
    BinaryRead transfer(0, kMemSerialization);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    // A field too many or too few shows up here even when the values read look right.
    EXPECT_EQ(bytes.size(), transfer.GetCachedReader().End());
}

// Searches just the root's direct children. A missing name is recorded as a failure, and the 0
// returned could still match an expected 0, so the failure message is what tells the two apart.
uint32_t MetaFlagOf(const TypeTree& tree, const char* name)
{
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        if (std::strcmp(it.GetName(), name) == 0)
            return it->m_MetaFlag;
    ADD_FAILURE() << name << " is not in the tree";
    return 0;
}

class CanvasTransferTest : public CanvasTest
{
};

TEST_F(CanvasTransferTest, ACanvasRoundTripsThroughEveryRead)
{
    Canvas* stored = Produce<Canvas>();
    stored->SetRenderMode(UI::kRenderModeCamera);
    stored->SetPlaneDistance(42.5f);
    stored->SetPixelPerfect(true);
    stored->SetOverridePixelPerfect(true);
    stored->SetSortingOrder(-300);
    stored->SetTargetDisplay(3);
    const std::vector<uint8_t> bytes = Write(*stored);
    TypeTree tree;
    GenerateTypeTree(*stored, tree, 0);

    for (ReadKind kind : {ReadKind::kBinary, ReadKind::kSwapped, ReadKind::kVersioned})
    {
        Canvas* read = Produce<Canvas>();
        Read(bytes, *read, tree, kind);
        // Reads the stored mode because no camera is set, and GetRenderMode would then answer
        // overlay.
        EXPECT_EQ(UI::kRenderModeCamera, read->GetStoredRenderMode()) << int(kind);
        EXPECT_EQ(42.5f, read->GetPlaneDistance()) << int(kind);
        EXPECT_TRUE(read->GetPixelPerfect()) << int(kind);
        EXPECT_EQ(-300, read->GetSortingOrder()) << int(kind);
        EXPECT_EQ(3, read->GetTargetDisplay()) << int(kind);
        // Writing the copy again also covers fields without a check of their own above, such as
        // the pixel-perfect override.
        EXPECT_EQ(bytes, Write(*read)) << int(kind);
        Object::DestroySingleObject(read);
    }
    Object::DestroySingleObject(stored);
}

TEST_F(CanvasTransferTest, TheTreesCarryTheirMetaFlagsAndTheRemapSeesTheCamera)
{
    Canvas* canvas = Produce<Canvas>();
    TypeTree tree;
    GenerateTypeTree(*canvas, tree, 0);
    const char* names[] = {"m_RenderMode",     "m_Camera",          "m_PlaneDistance", "m_PixelPerfect",
                           "m_ReceivesEvents", "m_OverrideSorting", "m_OverridePixelPerfect",
                           "m_SortingLayerID", "m_SortingOrder",    "m_TargetDisplay"};
    const uint32_t flags[] = {0, 2048, 0, 0, 0, 0, 0, 1, 1, 1};
    // Names and flags are matched by index. The alignment bits are masked off because the table
    // lists just the other flags.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(flags[i], MetaFlagOf(tree, names[i]) & ~uint32_t(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag))
            << names[i];
    EXPECT_EQ(2, tree.Root()->m_Version);

    struct SeenFlags : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t id, uint32_t metaFlags) override
        {
            seen.push_back(metaFlags);
            // Returning the ID unchanged lets the remap walk the canvas without altering its
            // references.
            return id;
        }
        std::vector<uint32_t> seen;
    } functor;
    ReferenceRemap remap(functor, false);
    canvas->VirtualRedirectTransfer(remap);
    bool sawCamera = false;
    // The canvas has no camera, yet its reference field still has to reach the functor, recognised
    // by the 2048 bit from the table above.
    for (uint32_t seen : functor.seen)
        sawCamera |= (seen & 2048u) != 0;
    EXPECT_TRUE(sawCamera);

    CanvasGroup* group = Produce<CanvasGroup>();
    TypeTree groupTree;
    GenerateTypeTree(*group, groupTree, 0);
    EXPECT_EQ(0u, MetaFlagOf(groupTree, "m_Alpha"));
    // 0x800 is the same bit as 2048. Here just that bit is tested, so alignment flags need no
    // masking.
    for (const char* name : {"m_Interactable", "m_BlocksRaycasts", "m_IgnoreParentGroups"})
        EXPECT_EQ(0x800u, MetaFlagOf(groupTree, name) & 0x800u) << name;
    Object::DestroySingleObject(group);
    Object::DestroySingleObject(canvas);
}

TEST_F(CanvasTransferTest, AVersionedReadLeavesFieldsTheStoredTreeLacks)
{
    Canvas* stored = Produce<Canvas>();
    stored->SetTargetDisplay(5);
    stored->SetSortingOrder(7);
    TypeTree tree;
    GenerateTypeTree(*stored, tree, 0);
    // Rename the stored display so that the tree has no "m_TargetDisplay".
    for (TypeTreeNode& node : tree.GetNodes())
        if (std::strcmp(tree.GetString(node.m_NameStrOffset), "m_TargetDisplay") == 0)
            node.m_NameStrOffset = tree.GetStringOffset("m_Unknown");
    // The rename touched the tree and not the object, so the stream still holds the display value
    // 5. The read has to step over it.
    const std::vector<uint8_t> bytes = Write(*stored);

    Canvas* read = Produce<Canvas>();
    // Different from the stored 5, so the final check shows whether the field was left alone or
    // overwritten.
    read->SetTargetDisplay(2);
    Read(bytes, *read, tree, ReadKind::kVersioned);
    EXPECT_EQ(7, read->GetSortingOrder());
    EXPECT_EQ(2, read->GetTargetDisplay());
    Object::DestroySingleObject(read);
    Object::DestroySingleObject(stored);
}

TEST_F(CanvasTransferTest, AGroupRoundTripsAndStoredValuesAreRepaired)
{
    CanvasGroup* stored = Produce<CanvasGroup>();
    stored->SetAlpha(0.25f);
    stored->SetInteractable(false);
    stored->SetIgnoreParentGroups(true);
    const std::vector<uint8_t> bytes = Write(*stored);
    TypeTree tree;
    GenerateTypeTree(*stored, tree, 0);
    for (ReadKind kind : {ReadKind::kBinary, ReadKind::kSwapped, ReadKind::kVersioned})
    {
        CanvasGroup* read = Produce<CanvasGroup>();
        Read(bytes, *read, tree, kind);
        EXPECT_EQ(0.25f, read->GetAlpha()) << int(kind);
        EXPECT_FALSE(read->GetInteractable()) << int(kind);
        // Never set in this test, so it shows that the default comes through the write and read.
        EXPECT_TRUE(read->GetBlocksRaycasts()) << int(kind);
        EXPECT_TRUE(read->GetIgnoreParentGroups()) << int(kind);
        Object::DestroySingleObject(read);
    }

    // Untrusted values: alpha outside [0, 1] or NaN, a mode outside 0-2.
    const struct
    {
        float stored;
        float repaired;
    } alphas[] = {{7.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    std::vector<uint8_t> patched = bytes;
    const size_t alphaAt = patched.size() - 8;  // the float, three booleans, one byte of padding
    for (const auto& c : alphas)
    {
        std::memcpy(patched.data() + alphaAt, &c.stored, 4);
        CanvasGroup* read = Produce<CanvasGroup>();
        Read(patched, *read, tree, ReadKind::kBinary);
        // Reading is followed by the check that does the repair. Values out of range go to the
        // nearer end, 7 to 1 and -1 to 0, while NaN, which has no nearer end, becomes 1.
        read->CheckConsistency();
        EXPECT_EQ(c.repaired, read->GetAlpha()) << c.stored;
        Object::DestroySingleObject(read);
    }
    Object::DestroySingleObject(stored);

    Canvas* canvas = Produce<Canvas>();
    canvas->SetRenderMode(9);
    // The getter already answers world for mode 9 before any check has run. The check below is
    // what replaces the stored value.
    EXPECT_EQ(UI::kRenderModeWorld, canvas->GetRenderMode());
    canvas->CheckConsistency();
    EXPECT_EQ(UI::kRenderModeWorld, canvas->GetStoredRenderMode());
    Object::DestroySingleObject(canvas);
}
}
