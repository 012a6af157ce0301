#pragma once
// Intrusive doubly linked list: a node {previous, next, owner} lives inside
// the object it links; a list is circular around a head node of its own.
// A node is linked while previous is non-null, and its owner unlinks it
// (before it dies). Main thread only; no allocation.

template<class T>
class ListNode
{
public:
    explicit ListNode(T* owner = nullptr) : m_Prev(nullptr), m_Next(nullptr), m_Owner(owner) {}
    ~ListNode() { RemoveFromList(); }
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    bool IsInList() const { return m_Prev != nullptr; }
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    void SetOwner(T* owner) { m_Owner = owner; }
    T* GetOwner() const { return m_Owner; }
    ListNode* GetNext() const { return m_Next; }
    ListNode* GetPrev() const { return m_Prev; }

private:
    template<class> friend class List;
    ListNode* m_Prev;
    ListNode* m_Next;
    T* m_Owner;
};

template<class T>
class List
{
public:
    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    // Links the node at the back (unlinking it first from wherever it is).
    void push_back(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.m_Prev = m_Root.m_Prev;
        node.m_Next = &m_Root;
        m_Root.m_Prev->m_Next = &node;
        m_Root.m_Prev = &node;
    }
    // Links the node at the front (unlinking it first from wherever it is).
    void push_front(ListNode<T>& node)
    {
        node.RemoveFromList();
        node.m_Prev = &m_Root;
        node.m_Next = m_Root.m_Next;
        m_Root.m_Next->m_Prev = &node;
        m_Root.m_Next = &node;
    }
    // Moves every node of the other list, in order, to the end of this one
    // (constant time); the other list is left empty.
    void append(List& other)
    {
        if (other.empty() || &other == this)
            return;
        ListNode<T>* first = other.m_Root.m_Next;
        ListNode<T>* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        last->m_Next = &m_Root;
        m_Root.m_Prev->m_Next = first;
        m_Root.m_Prev = last;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
    }
    // Unlinks every node.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }
    size_t size_slow() const
    {
        size_t count = 0;
        for (const ListNode<T>* n = m_Root.m_Next; n != &m_Root; n = n->m_Next)
            ++count;
        return count;
    }
    ListNode<T>* begin() const { return m_Root.m_Next; }
    const ListNode<T>* end() const { return &m_Root; }
    T* front() const { return empty() ? nullptr : m_Root.m_Next->GetOwner(); }
    T* back() const { return empty() ? nullptr : m_Root.m_Prev->GetOwner(); }

private:
    // The head's m_Prev is never null, so the "linked" test of the nodes holds.
    ListNode<T> m_Root;
};
