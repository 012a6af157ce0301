#include "TestSupport.h"

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/UserList.h"

namespace
{
// Every link must be mirrored by its partner at the recorded position.
void ExpectConsistent(const UserList& list)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
    {
        const UserList::Entry& entry = list.GetEntry(i);
        if (entry.index < 0)
        {
            EXPECT_EQ(entry.node->GetList(), &list) << i;
            EXPECT_EQ(entry.node->GetIndex(), i) << i;
        }
        else
        {
            ASSERT_LT(entry.index, entry.list->GetSize()) << i;
            EXPECT_EQ(entry.list->GetEntry(entry.index).list, &list) << i;
            EXPECT_EQ(entry.list->GetEntry(entry.index).index, i) << i;
        }
    }
}
}

TEST(UserListTest, ClearingEitherSideOfALinkEmptiesBoth)
{
    UserList a(nullptr);
    UserList b(nullptr);
    a.AddUser(b);
    ASSERT_EQ(a.GetSize(), 1);
    ASSERT_EQ(b.GetSize(), 1);
    ExpectConsistent(a);
    ExpectConsistent(b);
    a.Clear();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(b.GetSize(), 0);

    UserListNode node(nullptr);
    node.Link(a);
    a.Clear();
    EXPECT_FALSE(node.IsLinked());
    EXPECT_EQ(node.GetIndex(), -1);
}

TEST(UserListTest, RemovingTheMiddleLinkMovesTheLastAndRepointsItsPartner)
{
    UserList list(nullptr);
    UserList first(nullptr);
    UserListNode middle(nullptr);
    UserList last(nullptr);
    list.AddUser(first);
    middle.Link(list);
    list.AddUser(last);

    middle.Clear();
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetEntry(1).list, &last);
    EXPECT_EQ(last.GetEntry(0).index, 1);
    ExpectConsistent(list);

    // The same with a node moving into the gap.
    UserListNode node(nullptr);
    node.Link(list);
    first.Clear();
    EXPECT_EQ(node.GetIndex(), 0);
    ExpectConsistent(list);
    node.Clear();
    last.Clear();
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(UserListTest, NodeRelinkedToAnotherListLeavesTheFirst)
{
    UserList l(nullptr);
    UserList m(nullptr);
    UserListNode node(nullptr);
    node.Link(l);
    node.Link(m);
    EXPECT_EQ(l.GetSize(), 0);
    EXPECT_EQ(m.GetSize(), 1);
    EXPECT_EQ(node.GetList(), &m);
    ExpectConsistent(m);
}

TEST(UserListTest, ClearWithSeveralLinksToTheSameListsKeepsThemConsistent)
{
    // Two links between a and b, interleaved with links to c: clearing a must
    // follow b's entries as they move.
    UserList a(nullptr);
    UserList b(nullptr);
    UserList c(nullptr);
    a.AddUser(b);
    b.AddUser(c);
    a.AddUser(b);
    c.AddUser(a);
    a.Clear();
    EXPECT_EQ(a.GetSize(), 0);
    ASSERT_EQ(b.GetSize(), 1);
    ASSERT_EQ(c.GetSize(), 1);
    ExpectConsistent(b);
    ExpectConsistent(c);
}

TEST(UserListTest, DestroyingASideUnlinksIt)
{
    UserList list(nullptr);
    {
        UserList other(nullptr);
        UserListNode node(nullptr);
        list.AddUser(other);
        node.Link(list);
    }
    EXPECT_EQ(list.GetSize(), 0);
    UserListNode survivor(nullptr);
    {
        UserList gone(nullptr);
        survivor.Link(gone);
    }
    EXPECT_FALSE(survivor.IsLinked());
}

TEST(UserListTest, ListCannotUseItself)
{
    UserList list(nullptr);
    LogCapture capture;
    list.AddUser(list);
    EXPECT_EQ(1, CountOccurrences(capture.Stop(), "cannot be linked to itself"));
    EXPECT_EQ(list.GetSize(), 0);
}

namespace
{
std::map<void*, UserListNode*> s_NodeOfObject;
std::vector<void*> s_Received;
// What the handler unlinks when a given receiver gets the message.
std::map<void*, std::vector<UserListNode*>> s_UnlinkOnReceive;

void UnlinkingHandler(void* receiver, int32_t, MessageData&)
{
    s_Received.push_back(receiver);
    for (UserListNode* node : s_UnlinkOnReceive[receiver])
        node->Clear();
}

// Rebuilds the global message tables with one handler on Transform for the
// test's life, then restores the empty tables the program runs with.
class UserListMessages : public testing::Test
{
protected:
    void SetUp() override
    {
        DestroyMessageHandler();
        CreateMessageHandler();
        RegisterMessageHandler(kClassTransform, kDidModifyMotion, UnlinkingHandler, 0);
        BuildMessageHandlerClassTables();
        s_Received.clear();
        s_UnlinkOnReceive.clear();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        DestroyMessageHandler();
        CreateMessageHandler();
        BuildMessageHandlerClassTables();
    }
    Object* NewOwner()
    {
        m_Objects.push_back(Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
        return m_Objects.back();
    }
    std::vector<Object*> m_Objects;
};
}

TEST_F(UserListMessages, WalkRunsFromTheLastEntryAndStaysInsideWhenHandlersUnlink)
{
    UserList list(NewOwner());
    Object* ownerA = NewOwner();
    Object* ownerB = NewOwner();
    Object* ownerC = NewOwner();
    Object* ownerD = NewOwner();
    UserListNode a(ownerA), b(ownerB), c(ownerC), d(ownerD);
    a.Link(list);
    b.Link(list);
    c.Link(list);
    d.Link(list);

    MessageData data;
    list.SendMessage(kDidModifyMotion, data);
    EXPECT_EQ(s_Received, (std::vector<void*>{ownerD, ownerC, ownerB, ownerA}));

    // d's handler unlinks d, c and a: b moves to the front; the walk goes on
    // at the last entry that is left instead of reading past the end.
    s_Received.clear();
    s_UnlinkOnReceive[ownerD] = {&d, &c, &a};
    list.SendMessage(kDidModifyMotion, data);
    EXPECT_EQ(s_Received, (std::vector<void*>{ownerD, ownerB}));
    EXPECT_EQ(list.GetSize(), 1);
    ExpectConsistent(list);
}
