// An object's type-tree and versioned-read slots open the root "Base" typed
// with the object's class name themselves, so a caller of the slot gets what
// GenerateTypeTree and TransferObjectVersioned get.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GameObject/NamedObject.h"
#include "Runtime/GameObject/TagManager.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
std::vector<uint8_t> WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    object.VirtualRedirectTransfer(write);
    write.CompleteWriting();
    return CollectBlocks(writer);
}

// A Texture2D without its own code transfers its NamedObject base, under its
// own class name; a tag manager has fields of its own.
const ClassID kClasses[] = {kClassTexture2D, kClassTagManager};
}

TEST(ObjectRoot, TheTypeTreeSlotGivesTheTreeOfGenerateTypeTree)
{
    for (ClassID classID : kClasses)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object);
        TypeTree generated;
        GenerateTypeTree(*object, generated, 0);
        TypeTree throughSlot;
        TypeTreeGenerate transfer(throughSlot, 0);
        object->VirtualRedirectTransfer(transfer);

        EXPECT_TRUE(TypeTree::IsEqual(generated.Root(), throughSlot.Root())) << generated.Dump() << throughSlot.Dump();
        EXPECT_STREQ("Base", throughSlot.Root().GetName());
        EXPECT_STREQ(Object::ClassIDToString(classID), throughSlot.Root().GetType());
        EXPECT_FALSE(throughSlot.Root().Children().IsNull());
        Object::DestroySingleObject(object);
    }
}

TEST(ObjectRoot, TheVersionedReadSlotReadsUnderTheStoredRootAndNothingWithoutIt)
{
    NamedObject* source = static_cast<NamedObject*>(
        Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    source->SetName("bricks");
    const std::vector<uint8_t> bytes = WriteObject(*source);
    TypeTree stored;
    GenerateTypeTree(*source, stored, 0);

    NamedObject* copy = static_cast<NamedObject*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    {
        VectorCacheReader reader(bytes, 256);
        VersionedRead read;
        read.InitRead(stored.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(reader, 0, bytes.size());
        copy->VirtualRedirectTransfer(read);
    }
    EXPECT_STREQ("bricks", copy->GetName());

    // No stored tree: the slot finds no root and reads nothing.
    NamedObject* untouched = static_cast<NamedObject*>(
        Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    {
        VectorCacheReader reader(bytes, 256);
        VersionedRead read;
        read.InitRead(TypeTreeIterator(), 0, bytes.size(), 0, kMemSerialization).InitRead(reader, 0, bytes.size());
        untouched->VirtualRedirectTransfer(read);
    }
    EXPECT_STREQ("", untouched->GetName());

    Object::DestroySingleObject(source);
    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(untouched);
}
