/*
 * Keeps a flat, sorted table from lower-cased path keys to nodes: a node with data is a file, one
 * without is a directory, and a folder's contents are found by key prefix rather than by links
 * between nodes. Open puts a MemoryFile in the entry's handle, and reads, writes and seeks then go
 * to that file without touching the table. The table and the open files each hold references on
 * the bytes, so a node can be deleted or replaced while a file on it stays open. FindNode and
 * FreeNode take no lock themselves; their callers hold m_Mutex.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

namespace
{
// The cast is unchecked, so the entry must have been opened by this handler. A null handle stays
// null, which the callers below treat as "not open".
inline MemoryFile* FileOf(FileEntry& entry) { return static_cast<MemoryFile*>(entry.m_Handle); }
}

MemoryFileSystem::MemoryFileSystem(const char* prefix) : m_Prefix(prefix != nullptr ? prefix : "")
{
    // "mem:/" is kept as "mem:", so Enumerate can join prefix, "/" and key without doubling the
    // slash.
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
    // The root is a node without data, so lookups of the top folder succeed like those of any
    // other directory. Delete refuses the empty key to keep it there.
    m_Nodes[""] = TAVIX_NEW(Node, kMemFile)();
}

MemoryFileSystem::~MemoryFileSystem()
{
    // Gives back the table's references only; bytes still used by an open file live until that
    // file lets go. No lock is taken, so no other thread may be using the handler by now.
    for (auto& pair : m_Nodes)
    {
        if (pair.second->data != nullptr)
            pair.second->data->Release();
        TAVIX_DELETE(pair.second, kMemFile);
    }
}

// "mem:/Data/A.TXT/" becomes "data/a.txt". A null path gives "", the key of the root.
std::string MemoryFileSystem::GetKey(const char* path) const
{
    const char* p = SkipPathPrefix(path != nullptr ? path : "", m_Prefix.c_str(), m_Prefix.size(), false);
    std::string key(p);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    ToLowerASCII(key);
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const std::string& key)
{
    NodeMap::iterator it = m_Nodes.find(key);
    return it != m_Nodes.end() ? it->second : nullptr;
}

void MemoryFileSystem::FreeNode(NodeMap::iterator it)
{
    if (it->second->data != nullptr)
        it->second->data->Release();
    TAVIX_DELETE(it->second, kMemFile);
    m_Nodes.erase(it);
}

// The "/" after the parent must match as well: "data/x" lies below "data", but "data2/x" does not,
// and neither does "data/", which names nothing after the slash. Below the root lies every key but
// the root's own.
bool MemoryFileSystem::IsDescendantKey(const std::string& key, const std::string& parent)
{
    if (parent.empty())
        return !key.empty();
    return key.size() > parent.size() + 1 && key.compare(0, parent.size(), parent) == 0 && key[parent.size()] == '/';
}

// ---------------------------------------------------------------------------
// Open files

bool MemoryFileSystem::Open(FileEntry& entry, int32_t permission, uint32_t)
{
    if (permission < kFilePermissionRead || permission > kFilePermissionAppend)
        return false;
    const std::string key = GetKey(entry.m_Path);
    MemoryFile* file = nullptr;
    {
        // Held from the lookup until the state is set and the file made, so two threads cannot
        // both find the node free and become writers.
        Mutex::AutoLock lock(m_Mutex);
        Node* node = FindNode(key);
        if (permission == kFilePermissionRead)
        {
            // Only a file being written turns a reader away. Readers do not exclude a writer in
            // the branch below, which looks just for another writer.
            if (node != nullptr && !(node->data != nullptr && node->state == kNodeOpenForWrite))
            {
                node->state = kNodeOpenForRead;
                // A directory reads as an empty file that is not kept.
                file = TAVIX_NEW(MemoryFile, kMemFile)(kMemFile, node->data, kFilePermissionRead);
            }
        }
        else
        {
            // A missing file is created on its first opening for writing. Its parent folders are
            // neither required nor created.
            if (node == nullptr)
            {
                node = TAVIX_NEW(Node, kMemFile)();
                node->data = TAVIX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 8192);
                m_Nodes[key] = node;
            }
            if (node->data != nullptr && node->state != kNodeOpenForWrite)
            {
                node->state = kNodeOpenForWrite;
                file = TAVIX_NEW(MemoryFile, kMemFile)(kMemFile, node->data, permission);
                // Opening for writing empties the existing bytes, while appending keeps them and
                // starts at the end. A failed seek closes the file, which sends it to the failure
                // path below.
                if (permission == kFilePermissionWrite)
                    file->SetFileLength(0);
                else if (permission == kFilePermissionAppend && !file->Seek(0, kFileOriginEnd))
                    file->Close();
            }
        }
    }
    // The entry's handler and handle are filled in only on success; a refused entry gets nothing
    // but the error code.
    if (file != nullptr && file->IsOpen())
    {
        entry.m_Handler = this;
        entry.m_AccessorHandler = this;
        entry.m_Handle = file;
        entry.m_Error = kFileSystemErrorNone;
        return true;
    }
    if (file != nullptr)
    {
        TAVIX_DELETE(file, kMemFile);
        entry.m_Error = kFileSystemErrorFailure;
    }
    else
    {
        // No file could be made for the node: the second writer, a read of
        // nothing, a write onto a directory.
        entry.m_Error = kFileSystemErrorFailure;
    }
    return false;
}

// An entry that is not open fails before the file is asked, so bytesRead is left unwritten. The
// other transfer calls behave alike.
bool MemoryFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    MemoryFile* file = FileOf(entry);
    if (file == nullptr)
        return false;
    // The file must go before the reference count is read below, because it holds a reference of
    // its own. With it still alive the count could not fall to one and the node would never be
    // marked closed.
    TAVIX_DELETE(file, kMemFile);
    entry.m_Handle = nullptr;
    entry.m_Error = kFileSystemErrorNone;
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(GetKey(entry.m_Path));
    // One reference means just the table's is left. With two readers the count goes from 3 to 2 at
    // the first close, which changes nothing, and to 1 at the second, which closes the node. The
    // node may also be gone, deleted or moved since the opening.
    if (node != nullptr && (node->data == nullptr || node->data->GetRefCount() == 1))
        node->state = kNodeClosed;
    return true;
}

bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntry& entry)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetFileLength(FileEntry& entry, uint64_t length)
{
    MemoryFile* file = FileOf(entry);
    return file != nullptr && file->SetFileLength(length);
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    if (MemoryFile* file = FileOf(entry))
        return file->Size();
    // Not open: the size comes from the node, with the mutex held so that the node cannot be freed
    // meanwhile. Directories and unknown paths give 0.
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(GetKey(entry.m_Path));
    return node != nullptr && node->data != nullptr ? node->data->GetSize() : 0;
}

// ---------------------------------------------------------------------------
// Paths

bool MemoryFileSystem::HandlesPath(const char* path)
{
    // The empty prefix is ruled out first, since strstr finds an empty string in every path and
    // this handler would claim them all.
    return path != nullptr && !m_Prefix.empty() && std::strstr(path, m_Prefix.c_str()) != nullptr;
}

std::string MemoryFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

bool MemoryFileSystem::IsAbsolute(const char* path)
{
    // Stricter than HandlesPath: the prefix must stand at the very start, in the same case.
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::AttachEntry(FileEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

bool MemoryFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    // The parent is filled in even when the answer is false; the result only tells whether a node
    // exists under that path.
    parent = DeleteLastPathNameComponent(path != nullptr ? path : "");
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(GetKey(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A backslash counts only when the path has no "/" at all: "a/b\c" gives "b\c". The result
    // points into the caller's string, and is empty when the path ends in a slash.
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

// ---------------------------------------------------------------------------
// Nodes

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(GetKey(entry.m_Path));
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(GetKey(entry.m_Path)) != nullptr;
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(GetKey(entry.m_Path));
    // A file open only for reading does not count as locked.
    return node != nullptr && node->data != nullptr && node->state == kNodeOpenForWrite;
}

bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    const std::string key = GetKey(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
        return false;
    Node* node = TAVIX_NEW(Node, kMemFile)();
    // The reference from creation becomes the table's own, which FreeNode gives back later.
    node->data = TAVIX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 8192);
    m_Nodes[key] = node;
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& entry)
{
    const std::string key = GetKey(entry.m_Path);
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(key) != nullptr)
        return false;
    m_Nodes[key] = TAVIX_NEW(Node, kMemFile)();
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    const std::string key = GetKey(entry.m_Path);
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second->data != nullptr)
    {
        // The node goes even when the file is open; the open file's own reference keeps its bytes
        // alive.
        FreeNode(it);
        return true;
    }
    // Descendants sort right after "key/" in byte order.
    const std::string childPrefix = key + "/";
    // The search starts at "key/" and not at the key, as other names can sort in between:
    // "data.bak" comes after "data" but before "data/x", because "." is less than "/".
    NodeMap::iterator first = m_Nodes.lower_bound(childPrefix);
    NodeMap::iterator last = first;
    while (last != m_Nodes.end() && last->first.compare(0, childPrefix.size(), childPrefix) == 0)
        ++last;
    // Nothing has been removed yet, so refusing a folder that is not empty leaves the table as it
    // was.
    if (first != last && !recursive)
        return false;
    // The iterator steps on before FreeNode erases the element it pointed to; a map erase leaves
    // the other iterators valid, last included.
    while (first != last)
        FreeNode(first++);
    FreeNode(m_Nodes.find(key));
    return true;
}

bool MemoryFileSystem::Lock(FileEntry&, uint32_t)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Move(FileEntry& from, FileEntry& to)
{
    const std::string fromKey = GetKey(from.m_Path);
    const std::string toKey = GetKey(to.m_Path);
    if (fromKey.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator source = m_Nodes.find(fromKey);
    if (source == m_Nodes.end() || source->second->data == nullptr)
        return false;
    Node* target = FindNode(toKey);
    if (target != nullptr)
    {
        // A directory is never replaced, which also covers the root as target, and moving a file
        // onto itself fails here instead of freeing its own bytes.
        if (target->data == nullptr || target->state == kNodeOpenForWrite || target == source->second)
            return false;
        // Drops the table's reference to the replaced bytes; a reader that still has them open
        // goes on reading the old contents.
        target->data->Release();
    }
    else
    {
        target = TAVIX_NEW(Node, kMemFile)();
        // Inserting into a map leaves its iterators valid, so source can still be used below.
        m_Nodes[toKey] = target;
    }
    target->data = source->second->data;
    source->second->data = nullptr; // the reference moved to the target
    TAVIX_DELETE(source->second, kMemFile);
    m_Nodes.erase(source);
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void*, uint32_t filter)
{
    const bool absolute = IsAbsolute(directory.m_Path);
    std::string key = GetKey(directory.m_Path);
    // GetKey removes one trailing slash, this a second: "data//" arrives as "data/" and becomes
    // "data".
    if (!key.empty() && key.back() == '/')
        key.pop_back();

    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator it;
    if (key.empty())
    {
        it = m_Nodes.begin();
    }
    else
    {
        if (m_Nodes.find(key) == m_Nodes.end())
            return false;
        // Begins at the first possible descendant, past names such as "data.bak" that sort between
        // the folder and its contents.
        it = m_Nodes.lower_bound(key + "/");
    }
    for (; it != m_Nodes.end(); ++it)
    {
        const std::string& itemKey = it->first;
        // Descendants lie side by side in the map, so the first key outside the folder ends the
        // walk. For the root the only such key is "", which comes first and is skipped.
        if (!IsDescendantKey(itemKey, key))
        {
            if (key.empty())
                continue; // the root itself
            break;
        }
        // The part after the folder and its slash decides the depth. For "data", "data/a/b" is
        // searched from index 5 and the slash at 6 marks it as deeper than a direct child.
        const size_t childStart = key.empty() ? 0 : key.size() + 1;
        if (!recursive && itemKey.find('/', childStart) != std::string::npos)
            continue;
        // Results follow the form of the request, with or without the prefix. Names come out in
        // lower case, as the keys hold no other spelling.
        const std::string path = absolute ? m_Prefix + "/" + itemKey : itemKey;
        if (path.size() > kMaxPathLength)
            continue;
        const bool isDirectory = it->second->data == nullptr;
        const char* name = std::strrchr(path.c_str(), '/');
        name = name != nullptr ? name + 1 : path.c_str();
        if (IsFilteredOut(name, isDirectory, false, filter) /* memory items are never hidden */)
            continue;
        FileEntryInfo info;
        // The extra byte copies the terminating null.
        std::memcpy(info.entry.m_Path, path.c_str(), path.size() + 1);
        info.isDirectory = isDirectory;
        info.modified = it->second->time;
        list.push_back(std::move(info));
    }
    return true;
}

// ---------------------------------------------------------------------------

FileEntry CreateMemoryFileEntry(int32_t label, int32_t permission, void* data, uint64_t size, bool takeOwnership)
{
    // Its count is 1 here, 2 once the MemoryFile has taken its own reference, and 1 again after
    // the Release below, so the data goes when the file does.
    SingleBlockMemoryFileData* fileData = TAVIX_NEW(SingleBlockMemoryFileData, label)(label, data, size, takeOwnership);
    MemoryFile* file = TAVIX_NEW(MemoryFile, label)(label, fileData, permission);
    fileData->Release(); // the file holds the only reference now
    return CreateFileEntryOverFile(label, file, true);
}
