#pragma once
// ResourceImage: the whole contents of one file held in memory (the "resG"
// and "res" companions of a serialized file, which its objects read their
// bulk data from). The persistent manager loads them when it opens a file
// and frees them when the file is closed.
//
// Any thread; an image is immutable after construction.

#include <cstdint>

class ResourceImage
{
public:
    // Reads the whole file (16-byte aligned block, label Resource). A file
    // that is missing, larger than 4 GiB or cannot be read in full leaves
    // the image empty (IsValid false) with a logged error.
    explicit ResourceImage(const char* path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    bool IsValid() const { return m_Data != nullptr; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data;
    uint32_t m_Size;
};
