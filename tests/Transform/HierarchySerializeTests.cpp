/*
 * Tests how a Transform and a GameObject travel through the binary stream and which fields their
 * type trees declare. Write turns an object into bytes, Read fills a second object from them, and
 * FieldNames lists the declared fields. Reading restores pointers as well as values, so a copy
 * refers to the original's game object, parent or component; each test cuts those links before it
 * destroys the copy.
 */
#include "tests/GameObject/HierarchyTestSupport.h"

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
std::vector<uint8_t> Write(Object& object, uint32_t flags)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(flags, writer);
    object.VirtualRedirectTransfer(write);
    write.CompleteWriting();
    return CollectBlocks(writer);
}

template<class Kind>
void Read(Object& object, const std::vector<uint8_t>& bytes)
{
    VectorCacheReader source(bytes, 256);
    Kind read(0, kMemSerialization);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
}

// Lists the direct children of the root as "name:type"; nested fields, such as the elements of
// m_Children, do not appear. The root's version goes out through the reference.
std::vector<std::string> FieldNames(Object& object, uint16_t& version)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    version = tree.Root()->m_Version;
    std::vector<std::string> names;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        names.push_back(std::string(it.GetName()) + ":" + it.GetType());
    return names;
}
}

TEST(HierarchySerialize, TransformRoundTripAndCloningSkipsTheHierarchy)
{
    GameObject* root = MakeGameObject("Root", nullptr, false);
    GameObject* child = MakeGameObject("Child", root, false);
    Transform& t = child->GetTransform();
    t.SetLocalTRS(Vector3f(1, 2, 3), NormalizeSafe(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(2, 2, 2));

    // m_GameObject (12), ten floats (40), no children (4), m_Father (12).
    std::vector<uint8_t> bytes = Write(t, 0);
    ASSERT_EQ(68u, bytes.size());
    // The pointers and the child list are left out: 68 - 12 - 4 - 12 = 40 bytes, the ten floats of
    // rotation, position and scale.
    EXPECT_EQ(40u + 0u, Write(t, kIsCloningObject).size());

    Transform* copy = static_cast<Transform*>(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
    Read<BinaryRead>(*copy, bytes);
    EXPECT_EQ(t.GetLocalPosition(), copy->GetLocalPosition());
    EXPECT_EQ(t.GetLocalRotation(), copy->GetLocalRotation());
    EXPECT_EQ(t.GetLocalScale(), copy->GetLocalScale());
    // The scale type is not among the stored fields, so it has to be derived from the scale (2, 2,
    // 2) that was read.
    EXPECT_EQ(kUniformScaleTransform, copy->GetScaleType());
    EXPECT_EQ(&root->GetTransform(), copy->GetParent());
    EXPECT_EQ(child, copy->GetGameObjectPtr());

    // The parent does not list the copy: the load repair adds it.
    copy->SetGameObjectInternal(nullptr);
    copy->CheckConsistency();
    EXPECT_EQ(2, root->GetTransform().GetChildrenCount());
    // Both directions of the link are cut before the copy goes, so that root's child list holds no
    // destroyed transform.
    root->GetTransform().RemoveChild(copy);
    copy->SetParentInternal(nullptr);
    Object::DestroySingleObject(copy);

    uint16_t version = 0;
    const std::vector<std::string> expected = {"m_GameObject:PPtr<GameObject>", "m_LocalRotation:Quaternionf",
                                               "m_LocalPosition:Vector3f",      "m_LocalScale:Vector3f",
                                               "m_Children:vector",             "m_Father:PPtr<Transform>"};
    EXPECT_EQ(expected, FieldNames(t, version));
    DestroyHierarchy(root);
}

TEST(HierarchySerialize, GameObjectFieldsVersionAndVersionedRead)
{
    GameObject* go = MakeGameObject("Stored", nullptr, false);
    go->SetLayer(5);
    go->SetTag(3);
    uint16_t version = 0;
    const std::vector<std::string> expected = {"m_Component:vector", "m_Layer:unsigned int", "m_Name:string",
                                               "m_Tag:UInt16", "m_IsActive:bool"};
    EXPECT_EQ(expected, FieldNames(*go, version));
    EXPECT_EQ(4, version);

    TypeTree tree;
    GenerateTypeTree(*go, tree, 0);
    std::vector<uint8_t> bytes = Write(*go, 0);
    // Count, one pair (4 + 12), layer, name (4 + 6 + 2 alignment), tag, active.
    EXPECT_EQ(4u + 16u + 4u + 12u + 2u + 1u, bytes.size());

    GameObject* copy = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    copy->Reset();
    VectorCacheReader source(bytes, 256);
    VersionedRead read;
    // The tree built from the original describes the layout; the reader returned by the first
    // InitRead is then given the bytes.
    read.InitRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).InitRead(source, 0, bytes.size());
    TransferObjectVersioned(*copy, read);
    EXPECT_STREQ("Stored", copy->GetName());
    EXPECT_EQ(5u, copy->GetLayer());
    EXPECT_EQ(3, copy->GetTag());
    EXPECT_TRUE(copy->IsSelfActive());
    ASSERT_EQ(1, copy->GetComponentCount());
    // The pair read back refers to the original's transform, so the copy's list is emptied below
    // before the copy is destroyed.
    EXPECT_EQ(go->GetTransformPtr(), &copy->GetComponentAtIndex(0));

    // Cloning leaves the component list out.
    std::vector<uint8_t> cloned = Write(*go, kIsCloningObject);
    // The 20 bytes are the count and its one pair, 4 + 16; 39 - 20 leaves 19.
    EXPECT_EQ(bytes.size() - 20u, cloned.size());

    const_cast<GameObject::Container&>(copy->GetComponentContainer()).clear();
    Object::DestroySingleObject(copy);
    DestroyHierarchy(go);
}
