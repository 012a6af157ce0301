#pragma once
// Two-way links between objects that use each other (animation clips,
// animator controllers and animators), so that a change on one side can be
// announced to the other and either side can go away without a dangling
// link.
//
// A UserList is one object's set of links; a UserListNode is a single link
// owned by an object, in at most one list at a time. Every link is stored on
// both sides with the position of its partner entry, so unlinking never
// searches: entry {list, k} (k >= 0) is mirrored by entry k of that list,
// entry {node, -1} by the node's list and index. Removing an entry moves the
// last entry into its place, so entry order is not kept.
//
// Both sides unlink themselves when destroyed. Lists and nodes are not
// copyable (their partners point at them).
//
// Threads: main thread only, like the objects that own them.

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"

class Object;
class MessageIdentifier;
struct MessageData;
class UserListNode;

class UserList
{
public:
    struct Entry
    {
        // A list when index >= 0, a node when index == -1.
        union
        {
            UserList* list;
            UserListNode* node;
        };
        int32_t index;
    };

    explicit UserList(Object* owner) : m_Owner(owner) {}
    ~UserList() { Clear(); }
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links this list and other both ways. A list cannot use itself.
    void AddUser(UserList& other);
    // Unlinks every partner (nodes become unlinked, lists lose their back
    // entry) and frees the entries.
    void Clear();
    void Reserve(int32_t count);

    // Sends the message to the owner of every partner, last entry first.
    // Handlers may unlink partners (this list's entries shrink meanwhile):
    // the walk continues below the entry just visited, never past the
    // entries as they are now.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    Object* GetOwner() const { return m_Owner; }
    int32_t GetSize() const { return static_cast<int32_t>(m_Entries.size()); }
    const Entry& GetEntry(int32_t index) const { return m_Entries[index]; }

private:
    friend class UserListNode;
    void Append(const Entry& entry);
    // Moves the last entry into the gap and repoints its partner.
    void RemoveIndex(int32_t index);

    Object* m_Owner;
    std::vector<Entry, StlAllocator<Entry, kMemBaseObject>> m_Entries;
};

class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner) {}
    ~UserListNode() { Clear(); }
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Links into list, leaving the list it was in first.
    void Link(UserList& list);
    // Leaves its list; nothing when unlinked.
    void Clear();

    bool IsLinked() const { return m_List != nullptr; }
    Object* GetOwner() const { return m_Owner; }
    UserList* GetList() const { return m_List; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class UserList;
    Object* m_Owner;
    UserList* m_List = nullptr;
    int32_t m_Index = -1;
};
