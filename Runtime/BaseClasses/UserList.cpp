/*
 * Keeps both ends of each link in step. Linking records where the partner entry sits, and removal
 * fills the gap with the last entry, then corrects that entry's partner through the stored
 * position. Clearing and sending index the entries afresh at each step, because the calls they
 * make can change the list.
 */
#include "Runtime/BaseClasses/UserList.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"

void UserList::Append(const Entry& entry)
{
    // Doubling growth (at least one entry), whatever the library's policy.
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(std::max<size_t>(1, m_Entries.capacity() * 2));
    m_Entries.push_back(entry);
}

void UserList::AddUser(UserList& other)
{
    if (&other == this)
    {
        ErrorString("A user list cannot be linked to itself.");
        return;
    }
    // Both sizes are read before either append, so they name the slots about to be filled: with 2
    // entries here and 5 in other, toOther.index is 5 and toThis.index is 2.
    Entry toOther;
    toOther.list = &other;
    toOther.index = other.GetSize();
    Entry toThis;
    toThis.list = this;
    toThis.index = GetSize();
    Append(toOther);
    other.Append(toThis);
}

void UserList::RemoveIndex(int32_t index)
{
    const int32_t last = GetSize() - 1;
    if (index != last)
    {
        Entry& moved = m_Entries[index];
        moved = m_Entries[last];
        // Removing index 1 of 4 moves entry 3 there, so its partner must now record 1.
        if (moved.index < 0)
            moved.node->m_Index = index;
        else
            moved.list->m_Entries[moved.index].index = index;
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    // A list partner's removal may move one of its entries that points back
    // here; the move rewrites that entry's index in m_Entries, which is read
    // only when the loop reaches it.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        if (entry.index < 0)
        {
            entry.node->m_List = nullptr;
            entry.node->m_Index = -1;
        }
        else
        {
            entry.list->RemoveIndex(entry.index);
        }
    }
    // Swapping with an empty vector releases the storage, which clear() would keep.
    decltype(m_Entries)().swap(m_Entries);
}

void UserList::Reserve(int32_t count)
{
    if (count > 0)
        m_Entries.reserve(static_cast<size_t>(count));
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    int32_t i = GetSize() - 1;
    while (i >= 0)
    {
        const Entry& entry = m_Entries[i];
        Object* receiver = entry.index < 0 ? entry.node->m_Owner : entry.list->m_Owner;
        if (receiver != nullptr)
            SendMessageToObject(*receiver, message, data);
        // If handlers cut 6 entries to 3 during the visit to entry 5, the next is min(4, 2) = 2.
        i = std::min(i - 1, GetSize() - 1);
    }
}

void UserListNode::Link(UserList& list)
{
    // Leaving first matters even for the same list: its size, read below, must be the slot the new
    // entry takes.
    Clear();
    m_List = &list;
    m_Index = list.GetSize();
    UserList::Entry entry;
    entry.node = this;
    entry.index = -1;
    list.Append(entry);
}

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveIndex(m_Index);
    m_List = nullptr;
    m_Index = -1;
}
