#pragma once
// Image file decoders: PNG (libpng 1.6) and JPEG (libjpeg-turbo through its
// libjpeg 6b interface). A decoder reads the header when its source is set
// and then decodes the whole image into a caller's pixel buffer. Image bytes
// come from the web: every library error ends at the decoder's jump buffer
// and becomes the error flag (width and height 0, library objects
// released); nothing escapes and nothing leaks.
//
// Threads: one decoder per thread; nothing is shared.

#include <cstddef>
#include <cstdint>
#include <utility>

// Delivers up to `count` bytes into `destination`; returns the number given.
typedef size_t (*ImageReadCallback)(void* userData, void* destination, size_t count);

class ImageDecoder
{
public:
    virtual ~ImageDecoder() = default;
    // Stores the source and reads the header.
    virtual void SetSource(ImageReadCallback read, void* userData);
    virtual void ReadHeader() = 0;
    // Decodes the whole image; with flip the image's first row goes to the
    // buffer's last row. Nothing happens once the error flag is set.
    virtual void Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat) = 0;

    // Reads from memory; without data the error flag is set.
    void SetMemorySource(const void* data, size_t length);

    bool HasError() const { return m_Error; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

protected:
    size_t Read(void* destination, size_t count) { return m_Read != nullptr ? m_Read(m_UserData, destination, count) : 0; }
    void Fail()
    {
        m_Error = true;
        m_Width = m_Height = 0;
    }

    bool m_Error = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_UserData = nullptr;
    ImageReadCallback m_Read = nullptr;

private:
    struct MemorySource
    {
        const uint8_t* data;
        size_t remaining;
    };
    static size_t ReadFromMemory(void* userData, void* destination, size_t count);
    MemorySource m_Memory = {nullptr, 0};
};

class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    // Targets BGRA32, ARGB32 and RGBA32; any other is an error.
    void Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat) override;

private:
    void Destroy();
    void* m_Png = nullptr;  // png_structp
    void* m_Info = nullptr; // png_infop
    std::pair<ImageReadCallback, void*> m_Source; // what the library's read hook calls
};

class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    // Targets RGB24, RGBA32, ARGB32, BGR24 and BGRA32; any other is an error.
    void Decode(uint8_t* pixels, int32_t rowBytes, bool flip, int32_t textureFormat) override;

    struct State;

private:
    void Destroy();
    State* m_State = nullptr; // decompression object, error manager, source
};
