/*
 * Tests the world matrix caches, change notifications, reparenting, scale types, load repair and
 * path lookup of Transform. The cache tests get each world matrix twice, through the transform and
 * as a plain product of the local matrices, and compare the two. Silent writers leave the
 * announcing to their caller, so the tests follow them with InvalidateCachesRecursive; deferred
 * changes are announced by SendPendingChanges. The recording components append the masks they
 * receive, so the lists are cleared between the steps that are checked.
 */
#include "tests/GameObject/HierarchyTestSupport.h"

#include <cmath>
#include <functional>

#include "Runtime/BaseClasses/InstanceIDMap.h"

namespace
{
// Empties the journal before each test, so that entries left by an earlier test in the same
// process are not taken for its own.
class TransformTest : public testing::Test
{
protected:
    void SetUp() override { Journal().clear(); }
};

void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

Matrix4x4f LocalTRS(const Transform& t)
{
    Matrix4x4f m;
    m.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
    return m;
}

Quaternionf Rot(float x, float y, float z) { return EulerToQuaternion(Vector3f(x, y, z)); }
}

TEST_F(TransformTest, FortyLevelChainMatchesThePlainProductOfLocals)
{
    std::vector<GameObject*> chain;
    for (int i = 0; i < 40; ++i)
    {
        chain.push_back(MakeGameObject("Link", i == 0 ? nullptr : chain.back(), false));
        Transform& t = chain.back()->GetTransform();
        t.SetLocalPosition(Vector3f(0.1f * i, 1.0f, -0.05f * i));
        t.SetLocalRotation(Rot(0.01f * i, 0.02f, -0.015f * i));
        t.SetLocalScale(i % 7 == 3 ? Vector3f(1.01f, 0.99f, 1.0f) : Vector3f(1.0f, 1.0f, 1.0f));
    }
    // The root's matrix stands leftmost and each level multiplies from the right, so the product
    // ends as the leaf's local-to-world matrix.
    Matrix4x4f product = Matrix4x4f::identity();
    for (GameObject* go : chain)
        product = product * LocalTRS(go->GetTransform());

    Transform& leaf = chain.back()->GetTransform();
    Matrix4x4f cached;
    leaf.CalculateTransformMatrix(cached);
    EXPECT_TRUE(CompareApproximately(product, cached, 1e-3f));
    // Every level on the way got its own cache; the leaf answers from it.
    EXPECT_TRUE(chain[20]->GetTransform().IsCacheValid());
    EXPECT_TRUE(CompareApproximately(cached, leaf.GetLocalToWorldMatrix(), 0.0f));
    // The world position of the walk agrees with the matrix.
    ExpectVectorNear(cached.GetPosition(), leaf.GetPosition(), 1e-3f);

    // A change in the middle invalidates exactly the subtree below it.
    chain[25]->GetTransform().SetLocalPosition(Vector3f(3, 2, 1));
    EXPECT_TRUE(chain[24]->GetTransform().IsCacheValid());
    // Level 25's world matrix contains its own local position, so its cache goes as well; level 24
    // does not depend on it.
    EXPECT_FALSE(chain[25]->GetTransform().IsCacheValid());
    EXPECT_FALSE(leaf.IsCacheValid());
    product = Matrix4x4f::identity();
    for (GameObject* go : chain)
        product = product * LocalTRS(go->GetTransform());
    EXPECT_TRUE(CompareApproximately(product, leaf.GetLocalToWorldMatrix(), 1e-3f));
    // The deep variant (no bounded list) agrees too.
    chain[0]->GetTransform().InvalidateCachesRecursive();
    // The caches were dropped just before, so the deep walk cannot take its result from what the
    // earlier calls stored.
    Matrix4x4f deep;
    leaf.CalculateTransformMatrixDeep(deep);
    EXPECT_TRUE(CompareApproximately(product, deep, 1e-3f));
    DestroyHierarchy(chain[0]);
}

TEST_F(TransformTest, ChangeMasksReachExactlyTheAffectedDescendants)
{
    //   Root
    //   +- A
    //   |  +- A1
    //   +- B
    GameObject* root = MakeGameObject("Root");
    GameObject* a = MakeGameObject("A", root);
    GameObject* a1 = MakeGameObject("A1", a);
    GameObject* b = MakeGameObject("B", root);
    for (GameObject* go : {root, a, a1, b})
    {
        // Changes left pending by the creation are sent and the records cleared, so the masks
        // below come from the test's own steps.
        go->GetTransform().SendPendingChanges();
        Recorder(go)->transformMasks.clear();
    }

    a->GetTransform().SetLocalPosition(Vector3f(1, 0, 0));
    a->GetTransform().SetLocalPosition(Vector3f(1, 0, 0)); // unchanged: nothing
    EXPECT_TRUE(Recorder(root)->transformMasks.empty());
    EXPECT_TRUE(Recorder(b)->transformMasks.empty());
    // Bit 1 stands for position, and 0x100 marks a change that came from an ancestor: A1's local
    // position is the same, but its world position is not. One entry in each list shows that the
    // second write sent nothing.
    EXPECT_EQ(std::vector<int32_t>{1}, Recorder(a)->transformMasks);
    EXPECT_EQ(std::vector<int32_t>{0x101}, Recorder(a1)->transformMasks);

    Recorder(a)->transformMasks.clear();
    Recorder(a1)->transformMasks.clear();
    root->GetTransform().SetLocalRotation(Rot(0, 1, 0));
    EXPECT_EQ(std::vector<int32_t>{2}, Recorder(root)->transformMasks);
    // 0x103 is 0x100 + 2 + 1: turning Root turns its descendants and also moves them, so the
    // position bit joins the rotation bit. Root itself gets the plain 2.
    EXPECT_EQ(std::vector<int32_t>{0x103}, Recorder(a)->transformMasks);
    EXPECT_EQ(std::vector<int32_t>{0x103}, Recorder(a1)->transformMasks);
    EXPECT_EQ(std::vector<int32_t>{0x103}, Recorder(b)->transformMasks);

    // Deferred changes are batched and announced per subtree.
    Recorder(a)->transformMasks.clear();
    Recorder(a1)->transformMasks.clear();
    Recorder(b)->transformMasks.clear();
    // The deferred setters leave the sending to SendPendingChanges. A already stands at (1, 0, 0),
    // so the second write differs by 0.000001 in z and must not add the position bit.
    a->GetTransform().SetLocalScaleDeferred(Vector3f(2, 2, 2));
    a->GetTransform().SetLocalPositionDeferred(Vector3f(1, 0, 0.000001f)); // below the threshold
    // Sent from Root although the change is at A: 8 for A's own scale, 0x109 = 0x100 + 8 + 1 for
    // A1, whose place scales with it, and nothing for B, whose branch did not change.
    root->GetTransform().SendPendingChanges();
    EXPECT_EQ(std::vector<int32_t>{8}, Recorder(a)->transformMasks);
    EXPECT_EQ(std::vector<int32_t>{0x109}, Recorder(a1)->transformMasks);
    EXPECT_TRUE(Recorder(b)->transformMasks.empty());
    DestroyHierarchy(root);
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalValues)
{
    GameObject* p1 = MakeGameObject("P1");
    GameObject* p2 = MakeGameObject("P2");
    GameObject* child = MakeGameObject("Child", p1);
    // The scales are uniform, so the world scale can be carried over without skew: Child's 2 * 1 =
    // 2 becomes a local scale of 2 / 0.5 = 4 under P2.
    p1->GetTransform().SetLocalTRS(Vector3f(1, 2, 3), Rot(0.3f, 0.2f, 0.1f), Vector3f(2, 2, 2));
    p2->GetTransform().SetLocalTRS(Vector3f(-4, 0, 1), Rot(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    Transform& t = child->GetTransform();
    t.SetLocalTRS(Vector3f(0.5f, -1, 2), Rot(0.1f, 0.4f, -0.2f), Vector3f(1, 1, 1));

    const Vector3f position = t.GetPosition();
    const Quaternionf rotation = t.GetRotation();
    const Vector3f lossy = t.GetWorldScaleLossy();
    Recorder(child)->transformMasks.clear();
    ASSERT_TRUE(t.SetParent(&p2->GetTransform(), Transform::kWorldPositionStays));
    ExpectVectorNear(position, t.GetPosition());
    EXPECT_TRUE(CompareApproximately(rotation, t.GetRotation(), 1e-4f));
    ExpectVectorNear(lossy, t.GetWorldScaleLossy());
    // With the world pose kept, the mask is the parent bit 32 alone, although the local values
    // were rewritten to make up for P2.
    EXPECT_EQ(std::vector<int32_t>{32}, Recorder(child)->transformMasks);
    EXPECT_EQ(1, Recorder(child)->beforeParentChanged);
    EXPECT_EQ(1, Recorder(child)->parentChanged);
    // The counters were not cleared before the move, so this also shows that placing Child under
    // P1 at creation was not counted.
    EXPECT_EQ(1, Recorder(p1)->childrenChanged);
    EXPECT_EQ(1, Recorder(p2)->childrenChanged);

    const Vector3f local = t.GetLocalPosition();
    Recorder(child)->transformMasks.clear();
    // Without a flag the local values stay and the world pose jumps, hence 43 = 32 + 8 + 2 + 1:
    // parent, scale, rotation and position.
    ASSERT_TRUE(t.SetParent(&p1->GetTransform()));
    EXPECT_EQ(local, t.GetLocalPosition());
    EXPECT_EQ(std::vector<int32_t>{43}, Recorder(child)->transformMasks);

    // Same parent: true, nothing sent; own subtree: false, nothing changed.
    Recorder(child)->transformMasks.clear();
    EXPECT_TRUE(t.SetParent(&p1->GetTransform()));
    EXPECT_TRUE(Recorder(child)->transformMasks.empty());
    // Child stands below P1, so either call would make a transform its own ancestor. Both are
    // turned down before any link is touched.
    EXPECT_FALSE(p1->GetTransform().SetParent(&t));
    EXPECT_FALSE(t.SetParent(&t));
    EXPECT_EQ(&p1->GetTransform(), t.GetParent());
    EXPECT_EQ(nullptr, p1->GetTransform().GetParent());

    DestroyHierarchy(p1);
    DestroyHierarchy(p2);
}

TEST_F(TransformTest, ScaleTypesAndMirrorParity)
{
    struct Case
    {
        Vector3f scale;
        uint8_t type;
    };
    // Type 0 is no scale, 1 uniform and 2 non-uniform; an odd number of negative axes gives 6 = 2
    // + 4. So (-1, -1, -1) is not uniform although its parts are equal, and 1.00005 is near enough
    // to 1 to count as no scale.
    const Case cases[] = {{{-1, -1, -1}, 6}, {{2, 2, 2}, 1}, {{1, 1, 1.00005f}, 0}, {{1, 2, 3}, 2}, {{1, -2, 3}, 6}};
    GameObject* go = MakeGameObject("Scaled", nullptr, false);
    for (const Case& c : cases)
    {
        go->GetTransform().SetLocalScale(c.scale);
        EXPECT_EQ(c.type, go->GetTransform().GetScaleType()) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
    GameObject* mirror = MakeGameObject("Mirror", go, false);
    GameObject* leaf = MakeGameObject("Leaf", mirror, false);
    go->GetTransform().SetLocalScale(Vector3f(-1, 1, 1));
    mirror->GetTransform().SetLocalScale(Vector3f(1, 1, 1));
    Matrix4x4f m;
    // The flag describes the whole chain: the x axis of Scaled is the one negative axis above
    // Leaf, an odd count. The y mirror set next makes it two, which cancel out, so the flag
    // clears.
    EXPECT_EQ(kOddNegativeScaleTransform, leaf->GetTransform().CalculateTransformMatrix(m) & kOddNegativeScaleTransform);
    mirror->GetTransform().SetLocalScale(Vector3f(1, -1, 1));
    EXPECT_EQ(0, leaf->GetTransform().CalculateTransformMatrix(m) & kOddNegativeScaleTransform);
    DestroyHierarchy(go);
}

TEST_F(TransformTest, EulerAnglesSiblingOrderAndRepair)
{
    GameObject* root = MakeGameObject("Root", nullptr, false);
    Transform& t = root->GetTransform();
    t.SetLocalEulerAngles(Vector3f(0, -90, 0), 4);
    // The -90 degrees are read back as 270, the same turn, so a caller cannot count on getting its
    // own numbers back.
    ExpectVectorNear(Vector3f(0, 270, 0), t.GetLocalEulerAngles(4), 1e-3f);

    GameObject* a = MakeGameObject("A", root, false);
    GameObject* b = MakeGameObject("B", root, false);
    GameObject* c = MakeGameObject("C", root, false);
    // An index of -1 means last: [A, B, C] becomes [B, C, A]. Moving C to 0 then gives [C, B, A].
    a->GetTransform().SetSiblingIndex(-1);
    EXPECT_EQ(&a->GetTransform(), &t.GetChild(2));
    EXPECT_EQ(&b->GetTransform(), &t.GetChild(0));
    c->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(&c->GetTransform(), &t.GetChild(0));

    // Loaded garbage: NaN position, zero rotation, a duplicate and a null child.
    Transform& bt = b->GetTransform();
    // This writer stores the values as they are, which is what lets NaN, infinity and a zero
    // rotation reach the check.
    bt.SetLocalPoseInternal(Vector3f(NAN, 1, 2), Quaternionf(0, 0, 0, 0), Vector3f(1, INFINITY, 1));
    t.GetChildrenInternal().push_back(&bt);
    t.GetChildrenInternal().push_back(nullptr);
    LogCapture log;
    bt.CheckConsistency();
    t.CheckConsistency();
    std::string text = log.Stop();
    // The repair works on single components: NaN becomes 0 while 1 and 2 stay. A zero rotation
    // becomes the identity, but an infinite scale becomes 0 and not 1.
    EXPECT_EQ(Vector3f(0, 1, 2), bt.GetLocalPosition());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), bt.GetLocalRotation());
    EXPECT_EQ(Vector3f(1, 0, 1), bt.GetLocalScale());
    EXPECT_NE(std::string::npos, text.find("CheckConsistency: Transform child can't be loaded"));
    EXPECT_NE(std::string::npos, text.find("removed extraneous links from parent"));
    EXPECT_EQ(3, t.GetChildrenCount());
    DestroyHierarchy(root);
}

TEST_F(TransformTest, ConsistencyCutsParentLoopsAndLinksToObjectsOfAFile)
{
    // Loaded garbage: A -> B -> C -> A, each listed by its parent, and D
    // below A; E's parent and F's child are stored in a file.
    GameObject* a = MakeGameObject("A", nullptr, false);
    GameObject* b = MakeGameObject("B", a, false);
    GameObject* c = MakeGameObject("C", b, false);
    GameObject* d = MakeGameObject("D", a, false);
    Transform& at = a->GetTransform();
    Transform& ct = c->GetTransform();
    // Closes the loop in both directions. SetParentInternal leaves the child list alone, so the
    // entry in C's list is added separately.
    at.SetParentInternal(&ct);
    ct.GetChildrenInternal().push_back(&at);
    GameObject* e = MakeGameObject("E", nullptr, false);
    GameObject* f = MakeGameObject("F", nullptr, false);
    GameObject* stored = MakeGameObject("Stored", nullptr, false);
    GameObject* storedChild = MakeGameObject("StoredChild", stored, false);
    // Puts Stored and StoredChild on the side of a file, so that their links with E and F cross
    // the border the check guards.
    stored->GetTransform().SetIsPersistent(true);
    storedChild->GetTransform().SetIsPersistent(true);
    Transform& et = e->GetTransform();
    et.SetParentInternal(&stored->GetTransform());
    Transform& ft = f->GetTransform();
    Transform& sct = storedChild->GetTransform();
    stored->GetTransform().RemoveChild(&sct);
    sct.SetParentInternal(&ft);
    ft.GetChildrenInternal().push_back(&sct);

    LogCapture log;
    // The way up from D enters the loop at A: A becomes a root.
    d->GetTransform().CheckConsistency();
    et.CheckConsistency();
    ft.CheckConsistency();
    const std::string text = log.Stop();
    EXPECT_NE(std::string::npos, text.find("CheckConsistency: Transform is its own ancestor; removed from its parent"));
    // The way up from D is A, C, B and A again, so the loop is entered at A. Cutting just the link
    // from A to C leaves B, C and D below A.
    EXPECT_EQ(nullptr, at.GetParent());
    EXPECT_EQ(0, ct.GetChildrenCount());
    EXPECT_EQ(&at, d->GetTransform().GetParent());
    EXPECT_EQ(&b->GetTransform(), ct.GetParent());
    EXPECT_NE(std::string::npos, text.find("Transform parent is not a transform of the same scene or file"));
    EXPECT_EQ(nullptr, et.GetParent());
    EXPECT_EQ(0, stored->GetTransform().GetChildrenCount());
    EXPECT_NE(std::string::npos, text.find("Transform child is not a transform of the same scene or file"));
    EXPECT_EQ(0, ft.GetChildrenCount());
    // The check ran on F, yet the pointer on the child's side is cleared too, so no half of the
    // link is left.
    EXPECT_EQ(nullptr, sct.GetParent());

    // A transform merged into one below it takes its place and its other
    // children, without becoming its own ancestor.
    MergeTransformInto(at, ct, false);
    // C was two levels below A. It becomes a root as A was and takes over B and D; it also has to
    // leave B, or B would be its child and its parent at once.
    EXPECT_EQ(nullptr, ct.GetParent());
    EXPECT_EQ(nullptr, ct.FindParentLoopEntry());
    EXPECT_EQ(0, at.GetChildrenCount());
    ASSERT_EQ(2, ct.GetChildrenCount());
    EXPECT_EQ(&b->GetTransform(), &ct.GetChild(0));
    EXPECT_EQ(&d->GetTransform(), &ct.GetChild(1));
    // A's transform leaves the component list and loses its game object pointer before it is
    // destroyed, so neither side refers to the other any more.
    a->EraseComponentEntryInternal(&at);
    at.SetGameObjectInternal(nullptr);
    Object::DestroySingleObject(&at);

    stored->GetTransform().SetIsPersistent(false);
    sct.SetIsPersistent(false);
    // C now heads B and D, which go with it. A has lost its transform and StoredChild was cut off,
    // so each is destroyed on its own.
    for (GameObject* root : {c, a, e, f, stored, storedChild})
        DestroyHierarchy(root);
}

TEST_F(TransformTest, RelativePathsAndWholeNameMatching)
{
    GameObject* root = MakeGameObject("PathRoot", nullptr, false);
    GameObject* a = MakeGameObject("A", root, false);
    GameObject* ab = MakeGameObject("AB", root, false);
    GameObject* b = MakeGameObject("B", a, false);
    GameObject* c = MakeGameObject("C", ab, false);
    Transform& at = a->GetTransform();

    // An empty path is the transform itself, and ".." climbs one level, so "../AB/C" goes from A
    // over PathRoot. Climbing past the root, or meeting no child of that whole name, gives null.
    EXPECT_EQ(&at, at.FindRelativeTransformWithPath(""));
    EXPECT_EQ(&b->GetTransform(), at.FindRelativeTransformWithPath("B"));
    EXPECT_EQ(&c->GetTransform(), at.FindRelativeTransformWithPath("../AB/C"));
    EXPECT_EQ(nullptr, root->GetTransform().FindRelativeTransformWithPath(".."));
    EXPECT_EQ(nullptr, root->GetTransform().FindRelativeTransformWithPath("../A"));
    EXPECT_EQ(nullptr, at.FindRelativeTransformWithPath("Bx"));
    // The transform a path is relative to is left out of it; with null the path starts at the
    // topmost name.
    EXPECT_EQ("A/B", b->GetTransform().CalculateTransformPath(&root->GetTransform()));
    EXPECT_EQ("PathRoot/A/B", b->GetTransform().CalculateTransformPath(nullptr));
    EXPECT_EQ("", at.CalculateTransformPath(&at));

    // Absolute paths: game object names are matched whole, so "A" with a
    // child "B" does not answer for "AB".
    GameObject* topA = MakeGameObject("A", nullptr, false);
    GameObject* topAChild = MakeGameObject("B", topA, false);
    GameObject* topAB = MakeGameObject("AB", nullptr, false);
    EXPECT_EQ(&topAB->GetTransform(), FindGameObjectByPath("/AB"));
    EXPECT_EQ(&topAChild->GetTransform(), FindGameObjectByPath("/A/B"));
    EXPECT_EQ(&c->GetTransform(), FindGameObjectByPath("/PathRoot/AB/C"));
    EXPECT_EQ(nullptr, FindGameObjectByPath("/"));
    EXPECT_EQ(nullptr, FindGameObjectByPath("/PathRoot/AB/D"));
    // Inactive game objects are skipped at the first level below the root.
    ab->SetActive(false);
    EXPECT_EQ(nullptr, FindGameObjectByPath("/PathRoot/AB/C"));

    DestroyHierarchy(root);
    DestroyHierarchy(topA);
    DestroyHierarchy(topAB);
}

namespace
{
// World matrices as the plain product of the local matrices, level by level.
std::vector<Matrix4x4f> ProductsOfLocals(const std::vector<GameObject*>& chain)
{
    std::vector<Matrix4x4f> products;
    for (GameObject* go : chain)
    {
        const Transform& t = go->GetTransform();
        Matrix4x4f local;
        // A scale within the unit tolerance, such as (1, 1, 1.00005), counts as none and is left
        // out. Multiplying it in, as LocalTRS does, would change low bits and break the exact
        // comparison.
        if (t.GetScaleType() != kNoScaleTransform)
            local.SetTRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
        else
            local.SetTR(t.GetLocalPosition(), t.GetLocalRotation());
        if (products.empty())
            products.push_back(local);
        else
            products.push_back(products.back() * local);
    }
    return products;
}

// Every level's cached world matrix has the bits of the plain product (== on
// floats: zeros may differ in sign only).
void ExpectProductsOfLocals(const std::vector<GameObject*>& chain, const char* step)
{
    const std::vector<Matrix4x4f> expected = ProductsOfLocals(chain);
    // Goes from the root down, so a wrong level is reported before those built on it. A failed
    // ASSERT_EQ leaves this function but not the calling test.
    for (size_t level = 0; level < chain.size(); ++level)
    {
        Matrix4x4f m;
        chain[level]->GetTransform().CalculateTransformMatrix(m);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(expected[level].m_Data[i], m.m_Data[i]) << step << ": level " << level << " element " << i;
    }
}
}

// Longer than the levels computed in one pass, with every kind of scale
// (none, within the unit tolerance, uniform, non-uniform, mirrored).
TEST_F(TransformTest, WorldMatricesHaveTheBitsOfTheProductOfLocalsAfterEveryKindOfLocalChange)
{
    const Vector3f scales[] = {{1, 1, 1}, {1, 1, 1.00005f}, {2, 2, 2}, {1, 2, 0.5f}, {-1, 1, 1}, {-1.5f, -1.5f, -1.5f}};
    std::vector<GameObject*> chain;
    for (int i = 0; i < 150; ++i)
    {
        chain.push_back(MakeGameObject("Link", i == 0 ? nullptr : chain.back(), false));
        Transform& t = chain.back()->GetTransform();
        t.SetLocalPosition(Vector3f(0.1f * float(i % 9), 1.0f, -0.05f * float(i % 5)));
        t.SetLocalRotation(Rot(0.3f * float(i % 7), 0.2f, -0.15f * float(i % 4)));
        t.SetLocalScale(scales[i % 6]);
    }
    // The leaf first: every level is filled on the way, top down.
    Matrix4x4f leaf;
    chain.back()->GetTransform().CalculateTransformMatrix(leaf);
    ExpectProductsOfLocals(chain, "first fill");

    // A change in the middle; a level below it is asked before the leaf.
    chain[70]->GetTransform().SetLocalPosition(Vector3f(3, 2, 1));
    // This refills levels 70 to 100; 101 to 149 stay invalid and are then built on caches that are
    // already filled.
    chain[100]->GetTransform().CalculateTransformMatrix(leaf);
    ExpectProductsOfLocals(chain, "middle change");

    // Each way of writing a local rotation or scale, then a root change (the
    // silent writers leave the announcing to their callers).
    Transform& t = chain[40]->GetTransform();
    const Transform& other = chain[43]->GetTransform();
    // Read once, up front: level 90 lies below level 40, so its world rotation and scale change
    // with the writes to come.
    const Matrix3x3f worldRotationAndScale = chain[90]->GetTransform().GetWorldRotationAndScale();
    struct Writer
    {
        const char* name;
        std::function<void()> write;
    };
    // The writers run one after another on the same transform, so each starts from what the last
    // one left: SetLocalEulerAngles, for example, works with the scale (2, 2, 2) of SetLocalTRS.
    const Writer writers[] = {
        {"SetLocalRotation", [&] { t.SetLocalRotation(Rot(1, 2, 3)); }},
        {"SetLocalScale", [&] { t.SetLocalScale(Vector3f(1, 3, 1)); }},
        {"SetLocalTRS", [&] { t.SetLocalTRS(Vector3f(1, 1, 1), Rot(0.5f, 0, 0), Vector3f(2, 2, 2)); }},
        {"SetLocalEulerAngles", [&] { t.SetLocalEulerAngles(Vector3f(10, 20, 30)); }},
        {"SetRotationWithoutNotification", [&] { t.SetRotationWithoutNotification(Rot(0, 1, 0)); }},
        {"SetPositionAndRotationWithoutNotification",
         [&] { t.SetPositionAndRotationWithoutNotification(Vector3f(4, 5, 6), Rot(0, 0, 1)); }},
        {"SetWorldRotationAndScale", [&] { t.SetWorldRotationAndScale(worldRotationAndScale); }},
        {"CopyLocalTRS", [&] { t.CopyLocalTRS(other); }},
        {"SetLocalRotationDeferred", [&] { t.SetLocalRotationDeferred(Rot(2, 0, 0)); }},
        {"SetLocalScaleDeferred", [&] { t.SetLocalScaleDeferred(Vector3f(-1, 1, 1)); }},
        {"SetLocalPoseInternal", [&] { t.SetLocalPoseInternal(Vector3f(1, 2, 3), Rot(0, 0, 2), Vector3f(3, 3, 3)); }},
        {"CheckConsistency", [&] {
             // An unnormalised rotation is used as it is until the check
             // normalises it.
             t.SetLocalPoseInternal(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 2), Vector3f(1, 1, 1));
             // The silent write leaves the caches as they were; without this call the old matrices
             // would be compared with the new product.
             chain[0]->GetTransform().InvalidateCachesRecursive();
             ExpectProductsOfLocals(chain, "unnormalised");
             t.CheckConsistency();
         }},
        {"Reset", [&] { t.Reset(); }},
    };
    for (const Writer& writer : writers)
    {
        writer.write();
        chain[0]->GetTransform().InvalidateCachesRecursive();
        ExpectProductsOfLocals(chain, writer.name);
    }
    DestroyHierarchy(chain[0]);
}

// The walk reaches every descendant whatever the flags below say, after
// children were reordered, moved away or destroyed between two walks, and
// nothing outside the subtree.
TEST_F(TransformTest, CacheInvalidationReachesExactlyTheSubtreeAfterHierarchyChanges)
{
    //   Root
    //   +- A - A1 - A2
    //   +- B - B1
    //   +- C
    GameObject* root = MakeGameObject("Root", nullptr, false);
    GameObject* a = MakeGameObject("A", root, false);
    GameObject* a1 = MakeGameObject("A1", a, false);
    MakeGameObject("A2", a1, false);
    GameObject* b = MakeGameObject("B", root, false);
    MakeGameObject("B1", b, false);
    GameObject* c = MakeGameObject("C", root, false);
    GameObject* outside = MakeGameObject("Outside", nullptr, false);

    // Recursion goes through the self argument, as a lambda cannot name itself. The return type is
    // written out because a deduced one would not be known yet at the inner call. Afterwards the
    // whole tree has valid caches and HasChanged cleared.
    auto settle = [](Transform& t, auto& self) -> void {
        Matrix4x4f m;
        t.CalculateTransformMatrix(m);
        t.SetHasChanged(false);
        for (int32_t i = 0; i < t.GetChildrenCount(); ++i)
            self(t.GetChild(i), self);
    };
    auto expectAllInvalid = [](Transform& t, const char* step, auto& self) -> void {
        EXPECT_FALSE(t.IsCacheValid()) << step << ": " << t.GetName();
        EXPECT_TRUE(t.HasChanged()) << step << ": " << t.GetName();
        for (int32_t i = 0; i < t.GetChildrenCount(); ++i)
            self(t.GetChild(i), step, self);
    };
    Transform& rt = root->GetTransform();
    auto expectAllKept = [](Transform& t, const char* step, auto& self) -> void {
        EXPECT_TRUE(t.IsCacheValid()) << step << ": " << t.GetName();
        EXPECT_FALSE(t.HasChanged()) << step << ": " << t.GetName();
        for (int32_t i = 0; i < t.GetChildrenCount(); ++i)
            self(t.GetChild(i), step, self);
    };
    // Both trees are settled first because the checks tell a reached transform from a missed one
    // by its changed state, which works from a known start alone.
    auto walk = [&](const char* step) {
        settle(rt, settle);
        settle(outside->GetTransform(), settle);
        rt.InvalidateCachesRecursive();
        expectAllInvalid(rt, step, expectAllInvalid);
        expectAllKept(outside->GetTransform(), step, expectAllKept);
    };

    walk("first");
    c->GetTransform().SetSiblingIndex(0);
    walk("reordered");
    // A1 takes A2 along, so A has no children left and the walk has to find both one level higher.
    a1->GetTransform().SetParent(&rt);
    walk("first child moved up");
    // C was moved to the front above, so with it goes the entry at which the walk over Root's
    // children began.
    DestroyHierarchy(c);
    walk("first child destroyed");
    // The old first child, now in another hierarchy, is left alone.
    a->GetTransform().SetParent(&outside->GetTransform());
    // A is now reached through Outside, where its cache and its cleared HasChanged must survive a
    // walk from its former root.
    walk("first child moved out");
    DestroyHierarchy(root);
    DestroyHierarchy(outside);
}
