/*
 * Stacks several file-system handlers behind one interface and walks them from the last added to
 * the first. Changes and yes/no questions go through AnyMember, which stops at the first member
 * that answers true. Size, type and date queries first use FindExisting to choose the newest
 * member that has the path, then ask that member alone. Listing is the exception: it merges what
 * the members report.
 */
#include "Runtime/VirtualFileSystem/HandlerChain.h"

void HandlerChain::AddHandler(FileSystemHandler* handler)
{
    if (handler != nullptr)
        m_Handlers.push_back(handler);
}

// The index is tested before it is decremented, so three members are asked as 2, 1, 0 and an empty
// chain answers false. A false from a member means only "try the next older one"; its reason is
// not looked at.
template<class F>
bool HandlerChain::AnyMember(F&& call)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (call(m_Handlers[i]))
            return true;
    }
    return false;
}

FileSystemHandler* HandlerChain::FindExisting(FileEntry& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    }
    return nullptr;
}

bool HandlerChain::Open(FileEntry& entry, int32_t permission, uint32_t behaviour)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Open(entry, permission, behaviour); });
}

uint64_t HandlerChain::Size(FileEntry& entry)
{
    // Choosing by existence matters because 0 is also a valid size: an empty file in a newer
    // member answers 0 instead of the length of an older member's file.
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->Size(entry) : 0;
}

bool HandlerChain::HandlesPath(const char* path)
{
    return AnyMember([&](FileSystemHandler* h) { return h->HandlesPath(path); });
}

// There is no failure result to test, so a changed string is the sign that a member resolved the
// path. A path that comes back unchanged from the members is returned as it was. The path must not
// be null, since it is compared and copied as text.
std::string HandlerChain::ToAbsolute(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        std::string result = m_Handlers[i]->ToAbsolute(path);
        if (result != path)
            return result;
    }
    return path;
}

bool HandlerChain::IsAbsolute(const char* path)
{
    return AnyMember([&](FileSystemHandler* h) { return h->IsAbsolute(path); });
}

void HandlerChain::AttachEntry(FileEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

bool HandlerChain::GetParentDirectory(const char* path, std::string& parent)
{
    return AnyMember([&](FileSystemHandler* h) { return h->GetParentDirectory(path, parent); });
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (const char* component = m_Handlers[i]->GetLastPathComponent(path))
            return component;
    }
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    // Only the newest holder decides, so a plain file there hides an older member's directory of
    // the same path.
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::IsSymLink(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsSymLink(entry);
}

DateTime HandlerChain::LastModified(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->LastModified(entry) : DateTime();
}

bool HandlerChain::IsLocked(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler* h) { return h->IsLocked(entry); });
}

bool HandlerChain::SetFlags(FileEntry& entry, uint32_t mask, uint32_t flags)
{
    return AnyMember([&](FileSystemHandler* h) { return h->SetFlags(entry, mask, flags); });
}

bool HandlerChain::CreateAsFile(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler* h) { return h->CreateAsFile(entry); });
}

bool HandlerChain::CreateAsDirectory(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler* h) { return h->CreateAsDirectory(entry); });
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    // The walk ends at the first successful delete; an older member's file of the same path stays
    // and becomes visible.
    return AnyMember([&](FileSystemHandler* h) { return h->Delete(entry, recursive); });
}

bool HandlerChain::GetLinkTarget(FileEntry& entry, FileEntry& target)
{
    return AnyMember([&](FileSystemHandler* h) { return h->GetLinkTarget(entry, target); });
}

bool HandlerChain::Lock(FileEntry& entry, uint32_t operation)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Lock(entry, operation); });
}

bool HandlerChain::Copy(FileEntry& from, FileEntry& to)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Copy(from, to); });
}

bool HandlerChain::Move(FileEntry& from, FileEntry& to)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Move(from, to); });
}

bool HandlerChain::Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void* context, uint32_t filter)
{
    // The members' results are dropped, and a path held by two members can be listed twice.
    for (size_t i = m_Handlers.size(); i-- > 0;)
        m_Handlers[i]->Enumerate(directory, list, recursive, context, filter);
    return false;
}

bool HandlerChain::Exists(FileEntry& entry)
{
    return AnyMember([&](FileSystemHandler* h) { return h->Exists(entry); });
}
