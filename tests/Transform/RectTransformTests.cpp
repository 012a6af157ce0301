/*
 * Tests how a RectTransform turns anchors, size delta, pivot and anchored position into a rect and
 * a local position, and how a change on one side updates the other. The tests build small
 * hierarchies with MakeRectObject and check the geometry, the notifications counted by the
 * recording components, or both. The counters add up from creation on, so the layout tests zero
 * them just before the change they count. The last test writes the fields and loads them with two
 * kinds of reader, against a type tree that carries an older field name.
 */
#include "tests/GameObject/HierarchyTestSupport.h"

#include <cstring>
#include <limits>

#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/RectTransform.h"
#include "tests/Serialize/SerializeTestUtilities.h"

namespace
{
// A game object whose transform is a RectTransform, with a recording
// component, under parent when given.
GameObject* MakeRectObject(const char* name, GameObject* parent)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    Transform* transform =
        static_cast<Transform*>(Object::Produce(kClassRectTransform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    go->AddComponentInternal(transform);
    go->AddComponentInternal(static_cast<Component*>(Object::Produce(ClassID(7), 0, kMemBaseObject, kCreateObjectDefault)));
    // The parent is linked before AwakeFromLoad and Activate, so both run with the object in its
    // final place. The link itself is made with notifications disabled.
    if (parent != nullptr)
        transform->SetParent(&parent->GetTransform(), Transform::kLocalPositionStays | Transform::kDisableNotifications);
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    go->Activate();
    return go;
}

// The game object must have a RectTransform: for a plain Transform IsRectTransform gives null, and
// there is nothing to refer to.
RectTransform& Rect(GameObject* go)
{
    return *IsRectTransform(&go->GetTransform());
}

void ExpectRect(const Rectf& actual, const Rectf& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.width, expected.width, 1e-4f);
    EXPECT_NEAR(actual.height, expected.height, 1e-4f);
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(RectTransform, RegisteredUnderTransform)
{
    GameObject* go = MakeRectObject("Panel", nullptr);
    EXPECT_NE(IsRectTransform(&go->GetTransform()), nullptr);
    EXPECT_TRUE(IsDerivedFrom(kClassRectTransform, kClassTransform));
    EXPECT_STREQ(Object::ClassIDToString(kClassRectTransform), "RectTransform");
    GameObject* plain = MakeGameObject("Plain", nullptr, false);
    EXPECT_EQ(IsRectTransform(&plain->GetTransform()), nullptr);
    DestroyHierarchy(plain);
    DestroyHierarchy(go);
}

TEST(RectTransform, LayoutFollowsTheParentRectAndReachesGrandchildren)
{
    GameObject* canvas = MakeGameObject("Canvas", nullptr, false);
    GameObject* panel = MakeRectObject("Panel", canvas);
    GameObject* fill = MakeRectObject("Fill", panel);
    GameObject* inner = MakeRectObject("Inner", fill);

    // Under a plain parent the anchors do not matter.
    ExpectRect(Rect(panel).GetRect(), Rectf(-50, -50, 100, 100));
    EXPECT_EQ(panel->GetTransform().GetLocalPosition(), Vector3f(0, 0, 0));

    // A stretched child is as wide as its parent plus the size delta, (1 - 0) * 100 + 0 = 100, and
    // with the pivot in the middle its rect starts at -50. Fill comes before inner because inner's
    // size is taken from fill's rect.
    for (GameObject* stretched : {fill, inner})
    {
        Rect(stretched).SetAnchorMin(Vector2f(0, 0));
        Rect(stretched).SetAnchorMax(Vector2f(1, 1));
        Rect(stretched).SetSizeDelta(Vector2f(0, 0));
        ExpectRect(Rect(stretched).GetRect(), Rectf(-50, -50, 100, 100));
        EXPECT_EQ(stretched->GetTransform().GetLocalPosition(), Vector3f(0, 0, 0));
    }

    // Growing the panel to the right grows both stretched descendants and
    // moves their pivots with the panel's; each is told once.
    Rect(panel).SetPivot(Vector2f(0, 0.5f));
    // Zeroed after the pivot change, so that what is counted below comes from the size change
    // alone and not from the setup.
    for (GameObject* go : {panel, fill, inner})
        Recorder(go)->rectDimensionsChanged = 0;
    Rect(panel).SetSizeDelta(Vector2f(300, 100));
    Rect(panel).SetSizeDelta(Vector2f(300, 100));
    for (GameObject* go : {panel, fill, inner})
        EXPECT_EQ(Recorder(go)->rectDimensionsChanged, 1) << go->GetName();
    // The left edge is -pivot.x * width = 0 * 300 = 0, so the growth goes to the right and the
    // panel's own position stays.
    ExpectRect(Rect(panel).GetRect(), Rectf(0, -50, 300, 100));
    EXPECT_EQ(panel->GetTransform().GetLocalPosition(), Vector3f(0, 0, 0));
    ExpectRect(Rect(fill).GetRect(), Rectf(-150, -50, 300, 100));
    // Fill's pivot stands in the middle of the panel's rect, 0 + 0.5 * 300 = 150, and its own left
    // edge lies 150 to the left of that.
    EXPECT_EQ(fill->GetTransform().GetLocalPosition(), Vector3f(150, 0, 0));
    ExpectRect(Rect(inner).GetRect(), Rectf(-150, -50, 300, 100));
    // Fill's rect runs from -150 to 150, so its middle, where inner's pivot stands, is 0. The
    // shift reaches inner through fill and must not be applied a second time.
    EXPECT_EQ(inner->GetTransform().GetLocalPosition(), Vector3f(0, 0, 0));
    DestroyHierarchy(canvas);
}

// A value that is not finite written again is no change: NaN never compares
// equal, and a layout component writing back what it was told would be told
// again without end.
TEST(RectTransform, WritingTheSameNonFiniteValueAgainNotifiesNothing)
{
    // Infinity is tried next to NaN because inf - inf and 0 * inf give NaN, so values worked out
    // from an infinite width can also stop comparing equal to themselves.
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()})
    {
        GameObject* canvas = MakeGameObject("Canvas", nullptr, false);
        GameObject* panel = MakeRectObject("Panel", canvas);
        GameObject* fill = MakeRectObject("Fill", panel);
        Rect(fill).SetAnchorMin(Vector2f(0, 0));
        Rect(fill).SetAnchorMax(Vector2f(1, 1));
        for (GameObject* go : {panel, fill})
            Recorder(go)->rectDimensionsChanged = 0;
        // The first write is a real change and is announced once to the panel and once to the
        // stretched fill. The repeated write and the explicit update must add nothing.
        Rect(panel).SetSizeDelta(Vector2f(value, 100));
        Rect(panel).SetSizeDelta(Vector2f(value, 100));
        Rect(panel).UpdateRectTransform();
        for (GameObject* go : {panel, fill})
            EXPECT_EQ(Recorder(go)->rectDimensionsChanged, 1) << go->GetName() << " at " << value;
        DestroyHierarchy(canvas);
    }
}

TEST(RectTransform, MovingTheLocalPositionMovesTheAnchoredPosition)
{
    GameObject* parent = MakeRectObject("Parent", nullptr);
    GameObject* child = MakeRectObject("Child", parent);
    Rect(child).SetAnchoredPosition(Vector2f(5, 7));
    const Vector3f before = child->GetTransform().GetLocalPosition();

    // The move is carried into the anchored position, 5 + 10 = 15, while y keeps 7. The z part has
    // no counterpart there and stays in the local position.
    child->GetTransform().SetLocalPosition(before + Vector3f(10, 0, 3));
    EXPECT_EQ(Rect(child).GetAnchoredPosition(), Vector2f(15, 7));
    EXPECT_EQ(child->GetTransform().GetLocalPosition(), before + Vector3f(10, 0, 3));
    ExpectRect(Rect(child).GetRect(), Rectf(-50, -50, 100, 100));

    // A world move of the parent leaves the child's layout alone.
    parent->GetTransform().SetPosition(Vector3f(40, 40, 0));
    EXPECT_EQ(Rect(child).GetAnchoredPosition(), Vector2f(15, 7));
    DestroyHierarchy(parent);
}

TEST(RectTransform, ReparentingWithTheWorldPoseKeepsPositionAndSize)
{
    GameObject* first = MakeRectObject("First", nullptr);
    GameObject* second = MakeRectObject("Second", nullptr);
    Rect(first).SetSizeDelta(Vector2f(400, 300));
    second->GetTransform().SetPosition(Vector3f(120, -35, 0));
    second->GetTransform().SetLocalScale(Vector3f(2, 2, 1));
    Rect(second).SetSizeDelta(Vector2f(50, 80));

    GameObject* child = MakeRectObject("Child", first);
    Rect(child).SetAnchorMin(Vector2f(0.1f, 0.2f));
    Rect(child).SetAnchorMax(Vector2f(0.6f, 0.9f));
    Rect(child).SetSizeDelta(Vector2f(-10, 4));
    Rect(child).SetAnchoredPosition(Vector2f(13, -6));
    // Under first the rect is (0.6 - 0.1) * 400 - 10 = 190 wide and (0.9 - 0.2) * 300 + 4 = 214
    // high. Second measures 50 by 80, so with the same anchors it would contribute just 25 and 56;
    // the size delta has to make up the rest.
    const Vector3f position = child->GetTransform().GetPosition();
    const Rectf rect = Rect(child).GetRect();

    ASSERT_TRUE(child->GetTransform().SetParent(&second->GetTransform(), Transform::kWorldPositionStays));
    ExpectNear(child->GetTransform().GetPosition(), position);
    EXPECT_NEAR(Rect(child).GetRect().width, rect.width, 1e-3f);
    EXPECT_NEAR(Rect(child).GetRect().height, rect.height, 1e-3f);
    // What the layout implies is where the child stands.
    ExpectNear(Rect(child).CalculateLocalPosition(), child->GetTransform().GetLocalPosition());

    // Without the world pose the layout values stay and the place follows them.
    const Vector2f anchored = Rect(child).GetAnchoredPosition();
    // The anchored position was read after the first move, since keeping the world pose may have
    // rewritten the (13, -6) set above.
    ASSERT_TRUE(child->GetTransform().SetParent(&first->GetTransform(), Transform::kLocalPositionStays));
    EXPECT_EQ(Rect(child).GetAnchoredPosition(), anchored);
    DestroyHierarchy(child);
    DestroyHierarchy(second);
    DestroyHierarchy(first);
}

// Without a new parent the layout's space is the world: the child of a
// scaled parent keeps its place and its size.
TEST(RectTransform, ReparentingToTheRootWithTheWorldPoseKeepsPositionAndSize)
{
    GameObject* parent = MakeRectObject("Parent", nullptr);
    parent->GetTransform().SetPosition(Vector3f(30, 20, 0));
    parent->GetTransform().SetLocalScale(Vector3f(2, 2, 1));
    GameObject* child = MakeRectObject("Child", parent);
    Rect(child).SetAnchoredPosition(Vector2f(7, 3));
    // The parent's scale applies to the child's offset: 30 + 2 * 7 = 44 and 20 + 2 * 3 = 26.
    ExpectNear(child->GetTransform().GetPosition(), Vector3f(44, 26, 0));

    ASSERT_TRUE(child->GetTransform().SetParent(nullptr, Transform::kWorldPositionStays));
    ExpectNear(child->GetTransform().GetPosition(), Vector3f(44, 26, 0));
    // With no parent there is no rect to anchor in, so the anchored position becomes the world
    // position instead of the old (7, 3).
    EXPECT_NEAR(Rect(child).GetAnchoredPosition().x, 44.0f, 1e-3f);
    EXPECT_NEAR(Rect(child).GetAnchoredPosition().y, 26.0f, 1e-3f);
    ExpectRect(Rect(child).GetRect(), Rectf(-50, -50, 100, 100));
    DestroyHierarchy(child);
    DestroyHierarchy(parent);
}

TEST(RectTransform, RemovalIsBroadcastOnlyWhenTheComponentAloneGoes)
{
    GameObject* parent = MakeRectObject("Parent", nullptr);
    GameObject* child = MakeRectObject("Child", parent);
    // Mode 2: the whole game object is being destroyed.
    Rect(parent).Deactivate(2);
    EXPECT_EQ(Recorder(parent)->rectRemoved, 0);
    // Mode 1 reaches the parent's own recorder as well as the child's. The exact count of 1 also
    // relies on mode 2 having added nothing.
    Rect(parent).Deactivate(1);
    EXPECT_EQ(Recorder(parent)->rectRemoved, 1);
    EXPECT_EQ(Recorder(child)->rectRemoved, 1);
    DestroyHierarchy(parent);
}

TEST(RectTransform, StoredFieldsRoundTripAndTheOldPositionNameLoads)
{
    GameObject* go = MakeRectObject("Stored", nullptr);
    RectTransform& rect = Rect(go);
    rect.SetAnchorMin(Vector2f(0.25f, 0.5f));
    rect.SetAnchorMax(Vector2f(0.75f, 1.0f));
    rect.SetAnchoredPosition(Vector2f(3, -4));
    rect.SetSizeDelta(Vector2f(30, 40));
    rect.SetPivot(Vector2f(0, 1));

    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite write(0, writer);
    rect.VirtualRedirectTransfer(write);
    write.CompleteWriting();
    const std::vector<uint8_t> bytes = CollectBlocks(writer);
    // The transform's 68 bytes, then ten floats.
    ASSERT_EQ(bytes.size(), 68u + 40u);

    TypeTree tree;
    GenerateTypeTree(rect, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
    {
        names.push_back(it.GetName());
        if (std::strcmp(it.GetType(), "Vector2f") == 0)
        {
            EXPECT_EQ(it->m_MetaFlag, 0x200000u) << it.GetName();
        }
    }
    // The fields of the base transform come first, so the rect's own five are the last names.
    // Their order is also the order of the ten floats in the stream.
    EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
              (std::vector<std::string>{"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"}));

    // Older data names the anchored position "m_Position".
    for (TypeTreeNode& node : tree.GetNodes())
    {
        // The name offset alone changes; the type and the bytes stay as written. The versioned
        // read therefore has to find the anchored position under the older name.
        if (std::strcmp(tree.GetString(node.m_NameStrOffset), "m_AnchoredPosition") == 0)
            node.m_NameStrOffset = tree.GetStringOffset("m_Position");
    }
    // The binary read is not given the tree and takes the fields in stream order, so the renamed
    // node cannot affect it. The versioned read goes through the tree and depends on the name.
    for (bool versioned : {false, true})
    {
        RectTransform* copy =
            static_cast<RectTransform*>(Object::Produce(kClassRectTransform, 0, kMemBaseObject, kCreateObjectDefault));
        VectorCacheReader source(bytes, 256);
        if (versioned)
        {
            VersionedRead read;
            read.InitRead(tree.Root(), 0, bytes.size(), 0, kMemSerialization).InitRead(source, 0, bytes.size());
            TransferObjectVersioned(*copy, read);
        }
        else
        {
            BinaryRead read(0, kMemSerialization);
            read.GetCachedReader().InitRead(source, 0, bytes.size());
            copy->VirtualRedirectTransfer(read);
        }
        EXPECT_EQ(copy->GetAnchorMin(), Vector2f(0.25f, 0.5f)) << versioned;
        EXPECT_EQ(copy->GetAnchorMax(), Vector2f(0.75f, 1.0f)) << versioned;
        EXPECT_EQ(copy->GetAnchoredPosition(), Vector2f(3, -4)) << versioned;
        EXPECT_EQ(copy->GetSizeDelta(), Vector2f(30, 40)) << versioned;
        EXPECT_EQ(copy->GetPivot(), Vector2f(0, 1)) << versioned;
        // Reading pointed the copy at go, which does not list it as a component, so the pointer is
        // cleared before the copy is destroyed.
        copy->SetGameObjectInternal(nullptr);
        Object::DestroySingleObject(copy);
    }
    DestroyHierarchy(go);
}
