/*
 * Resolves paths to archive nodes through one sorted map from full path to reader and node.
 * Mounting and adding enter nodes into that map, where a later archive replaces an earlier one's
 * entry of the same path. Open looks a path up under the mutex and leaves an ArchiveReadFile in
 * the entry's handle; reads, seeks and Close then work on that handle without the map. Requests
 * about unopened paths, and listings, go back to the map under the mutex.
 */
#include "Runtime/Archive/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Archive/ArchiveReadFile.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// The handle is the ArchiveReadFile that Open stored. Null means the entry is not open, and the
// callers answer that with false or 0.
IFile* OpenFileOf(FileEntry& entry)
{
    return static_cast<IFile*>(entry.m_Handle);
}

bool StartsWith(const char* text, const std::string& prefix)
{
    return strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

FileSystemHandler* CreatePlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    ArchiveFileSystem* handler = TAVIX_NEW(ArchiveFileSystem, kMemFile)(dataFolder);
    // Without a mount prefix the nodes appear directly under the data folder.
    if (!handler->MountArchive(archivePath, nullptr))
    {
        TAVIX_DELETE(handler, kMemFile);
        return nullptr;
    }
    return handler;
}
} // namespace

void InstallPlayerDataArchiveMount()
{
    SetPlayerDataArchiveFactory(CreatePlayerDataArchive);
}

ArchiveFileSystem::ArchiveFileSystem(const char* root)
    : m_Root(root != nullptr ? root : "")
{
    // Dropping the slash lets MakeRelative treat the separator the same way with or without a
    // root, and lets Enumerate put exactly one "/" back between root and key.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // m_Archives also holds readers that came through AddArchive, so the loop goes over the
    // mounted ones, whose creation reference belongs to this handler.
    for (auto& mounted : m_MountedPaths)
        mounted.second->Release();
}

std::string ArchiveFileSystem::MakeRelative(const char* path) const
{
    if (path == nullptr)
        return std::string();
    // The root has to go before the slash: cutting "archive:" from "archive:/b1/x" leaves "/b1/x",
    // and the next step makes that "b1/x", the form of the map keys.
    if (!m_Root.empty() && StartsWith(path, m_Root))
        path += m_Root.size();
    if (*path == '/')
        ++path;
    return path;
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNodeLocked(const char* path) const
{
    const auto it = m_Nodes.find(MakeRelative(path));
    return it != m_Nodes.end() ? &it->second : nullptr;
}

void ArchiveFileSystem::EnterNodesLocked(ArchiveStorageReader* reader)
{
    // Prefix and node path are joined without a separator, so a prefix meant as a folder must
    // bring its own "/". Assignment instead of insertion makes the newest archive win a shared
    // path.
    for (const ArchiveStorageNode& node : reader->GetNodes())
        m_Nodes[reader->GetMountPrefix() + node.path] = NodeRef{ reader, node };
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    ArchiveStorageReader* reader = TAVIX_NEW(ArchiveStorageReader, kMemFile)();
    // Any nonzero result fails the mount, including the positive one that means more input is
    // needed.
    if (reader->Initialize(archivePath) != 0)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPrefix(mountPrefix != nullptr ? mountPrefix : "");
    {
        Mutex::AutoLock lock(m_Mutex);
        // The key is the path text as passed in. A repeated mount is noticed here, after its
        // reader has been initialised, so that second reader is closed and released while the
        // first mount stays as it was.
        if (!m_MountedPaths.emplace(archivePath, reader).second)
        {
            reader->CloseFile();
            reader->Release();
            return false;
        }
        m_Archives.push_back(reader);
        EnterNodesLocked(reader);
    }
    // Initialize leaves the archive file open with one user, which is given up here. Each
    // ArchiveReadFile registers its own user later.
    reader->CloseFile();
    return true;
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    if (reader == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    m_Archives.push_back(reader);
    EnterNodesLocked(reader);
    return true;
}

void ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = std::find(m_Archives.begin(), m_Archives.end(), reader);
    if (it == m_Archives.end())
        return;
    // Taking the reader off the list first keeps the restoring loop below from entering its nodes
    // again.
    m_Archives.erase(it);
    // Only the keys that lead to this reader go: another archive's node of
    // the same path stays reachable.
    std::set<std::string> erased;
    for (const ArchiveStorageNode& node : reader->GetNodes())
    {
        // The key is built again from the reader's present mount prefix, so the prefix must not
        // change between adding and removing.
        const std::string key = reader->GetMountPrefix() + node.path;
        const auto found = m_Nodes.find(key);
        if (found != m_Nodes.end() && found->second.reader == reader)
        {
            m_Nodes.erase(found);
            erased.insert(key);
        }
    }
    if (erased.empty())
        return;
    // A path this reader shadowed goes back to the newest archive holding it.
    for (ArchiveStorageReader* other : m_Archives)
        for (const ArchiveStorageNode& node : other->GetNodes())
        {
            // The list runs from oldest to newest, so the last assignment wins. If A, B and C all
            // hold "x" and C is removed, "x" is first given to A and then to B, as it was before C
            // came.
            std::string key = other->GetMountPrefix() + node.path;
            if (erased.count(key) != 0)
                m_Nodes[key] = NodeRef{ other, node };
        }
}

bool ArchiveFileSystem::HasArchives()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Archives.empty();
}

bool ArchiveFileSystem::Open(FileEntry& entry, int32_t permission, uint32_t)
{
    if (permission != kFilePermissionRead)
        return false;
    ArchiveReadFile* file;
    {
        Mutex::AutoLock lock(m_Mutex);
        const NodeRef* ref = FindNodeLocked(entry.GetPath());
        if (ref == nullptr)
            return false;
        // The file takes its reference to the reader while the mutex is held, so RemoveArchive
        // cannot take the reader off the list between lookup and Retain. The node is copied into
        // the file, which therefore no longer depends on the map entry.
        file = TAVIX_NEW(ArchiveReadFile, kMemFile)(ref->reader, ref->node);
    }
    entry.m_Handle = file;
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

// An open entry passes the call to ArchiveReadFile, which refuses it and sets the count to 0.
// Without an open file bytesWritten is left untouched.
bool ArchiveFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool ArchiveFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    // Deleting the file also closes it, which gives up its use of the archive file and its
    // reference to the reader. Clearing the handle makes a second Close return false.
    TAVIX_DELETE(file, kMemFile);
    entry.m_Handle = nullptr;
    entry.m_Error = kFileSystemErrorNone;
    return true;
}

bool ArchiveFileSystem::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

uint64_t ArchiveFileSystem::Size(FileEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    if (file != nullptr)
        return file->Size();
    // An unopened entry is answered from the map. A missing path gives 0, just as an empty node
    // does.
    Mutex::AutoLock lock(m_Mutex);
    const NodeRef* ref = FindNodeLocked(entry.GetPath());
    return ref != nullptr ? static_cast<uint64_t>(ref->node.size) : 0;
}

bool ArchiveFileSystem::HandlesPath(const char* path)
{
    // The root may stand anywhere in the path here, while IsAbsolute wants it at the start.
    return path != nullptr && strstr(path, m_Root.c_str()) != nullptr;
}

std::string ArchiveFileSystem::ToAbsolute(const char* path)
{
    return AppendPathName(m_Root, path != nullptr ? path : "");
}

bool ArchiveFileSystem::IsAbsolute(const char* path)
{
    return path != nullptr && StartsWith(path, m_Root);
}

void ArchiveFileSystem::AttachEntry(FileEntry& entry)
{
    entry.m_Handler = this;
    entry.m_AccessorHandler = this;
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    // The parent text is filled in even when the result is false; the result tells whether an
    // archive lists that parent as a node of its own.
    parent = DeleteLastPathNameComponent(path != nullptr ? path : "");
    Mutex::AutoLock lock(m_Mutex);
    return FindNodeLocked(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const NodeRef* ref = FindNodeLocked(entry.GetPath());
    return ref != nullptr && (ref->node.flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNodeLocked(entry.GetPath()) != nullptr;
}

bool ArchiveFileSystem::Move(FileEntry& from, FileEntry&)
{
    from.m_Error = kFileSystemErrorNotSupported;
    return false;
}

bool ArchiveFileSystem::Enumerate(FileEntry& directory, FileEntryInfoList& list, bool recursive, void*, uint32_t filter)
{
    const char* path = directory.GetPath();
    const bool absolute = IsAbsolute(path);
    std::string relative = MakeRelative(path);
    if (!relative.empty() && relative.back() == '/')
        relative.pop_back();

    Mutex::AutoLock lock(m_Mutex);
    std::string prefix;
    auto it = m_Nodes.begin();
    if (!relative.empty())
    {
        // A folder needs its own node to be listed. A missing one returns false with the list
        // unchanged, while the root itself needs no node and starts at the first key.
        if (m_Nodes.find(relative) == m_Nodes.end())
            return false;
        // The slash keeps neighbours out: "b1/" matches "b1/x" but not "b10/x". Keys sharing a
        // prefix lie together in the sorted map, so the loop can start at the lower bound and stop
        // at the first mismatch.
        prefix = relative + "/";
        it = m_Nodes.lower_bound(prefix);
    }
    for (; it != m_Nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    {
        const std::string& key = it->first;
        // A further "/" after the prefix means a deeper level: listing "b1" without recursion
        // keeps "b1/d" and skips "b1/d/y".
        if (!recursive && key.find('/', prefix.size()) != std::string::npos)
            continue;
        // Results follow the form of the request: a path given with the root yields paths with the
        // root.
        const std::string listed = absolute ? m_Root + "/" + key : key;
        const bool isDirectory = (it->second.node.flags & kArchiveNodeDirectory) != 0;
        if (filter != 0 && IsFilteredOut(GetLastPathNameComponent(listed).c_str(), isDirectory, false, filter))
            continue;
        FileEntryInfo info;
        // A longer path is cut to kMaxPathLength characters, which leaves the terminator its
        // place.
        const size_t length = std::min<size_t>(listed.size(), kMaxPathLength);
        memcpy(info.entry.m_Path, listed.data(), length);
        info.entry.m_Path[length] = '\0';
        info.isDirectory = isDirectory;
        list.push_back(info);
    }
    return true;
}
