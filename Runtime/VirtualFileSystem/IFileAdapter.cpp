/*
 * Forwards file operations to one wrapped IFile, ignoring the entry passed in because the adapter
 * itself holds the file. CreateFileEntryOverFile allocates the adapter and puts it into an entry,
 * Open publishes the file as the handle, and Close ends the adapter's life. With a null file,
 * reads, writes and seeks answer false, and sizes and positions 0.
 */
#include "Runtime/VirtualFileSystem/IFileAdapter.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/IFile.h"

IFileAdapter::IFileAdapter(IFile* file, int32_t label, bool ownsFile) : m_File(file), m_Label(label), m_OwnsFile(ownsFile) {}

bool IFileAdapter::Open(FileEntry& entry, int32_t, uint32_t)
{
    entry.m_Handle = m_File;
    return true;
}

bool IFileAdapter::ReadAt(FileEntry&, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File != nullptr && m_File->ReadAt(position, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntry&, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_File != nullptr && m_File->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntry&, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File != nullptr && m_File->WriteAt(position, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntry&, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return m_File != nullptr && m_File->Write(size, data, bytesWritten);
}

bool IFileAdapter::Close(FileEntry& entry)
{
    bool result = true;
    // A file that is not owned stays open and remains the caller's to close.
    if (m_OwnsFile && m_File != nullptr)
    {
        result = m_File->Close();
        DeleteWithLabel(m_File, m_Label);
    }
    m_File = nullptr;
    entry.m_AccessorHandler = nullptr;
    entry.m_Handle = nullptr;
    // Taken out of the object first, because the next call frees the object that holds it. No
    // member may be touched after that, so the result is a local too.
    const int32_t label = m_Label;
    DeleteWithLabel(this, label);
    return result;
}

bool IFileAdapter::Seek(FileEntry&, int64_t offset, int32_t origin)
{
    return m_File != nullptr && m_File->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(FileEntry&)
{
    return m_File != nullptr ? m_File->Position() : 0;
}

bool IFileAdapter::SetFileLength(FileEntry&, uint64_t length)
{
    return m_File != nullptr && m_File->SetFileLength(length);
}

uint64_t IFileAdapter::Size(FileEntry&)
{
    return m_File != nullptr ? m_File->Size() : 0;
}

FileEntry CreateFileEntryOverFile(int32_t label, IFile* file, bool owns)
{
    FileEntry entry;
    // Allocated under the same label that the adapter stores, since Close frees it with that
    // label.
    entry.m_AccessorHandler = new (OperatorNewWithLabel(sizeof(IFileAdapter), label, alignof(IFileAdapter), "", __LINE__))
        IFileAdapter(file, label, owns);
    return entry;
}
