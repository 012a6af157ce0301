/*
 * Starts enough of the engine to create Font objects and turns serializable data into the flat
 * bytes that a stored object would have. StartFontFuzzEngine has to run first, because producing a
 * font needs the registered classes and the writer needs the memory manager. OldGridFont describes
 * its fields through the same Transfer interface as engine types, so WriteStoredBytes can take it
 * like any other serializable type.
 */
#pragma once
// What the font fuzzer and its seed writer share: the start-up, the engine's
// read kinds over stored bytes, and the stored layout of an old grid font
// (class version 3), whose tree lets the versioned read reach the grid path.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"

// The defaults form a complete small font, so an untouched instance can be stored as it is. With
// one character per cell, the 16 by 6 grid from offset 32 covers codes 32 to 127, which includes
// both kerning entries, 33 and 65.
struct OldGridFont
{
    std::string m_Name = "grid";
    int32_t m_AsciiStartOffset = 32;
    float m_LineSpacing = 16.0f;
    int32_t m_ConvertCase = 1;
    bool m_GridFont = true;
    int32_t m_FontCountX = 16;
    int32_t m_FontCountY = 6;
    std::vector<std::pair<int32_t, float>> m_PerCharacterKerning = {{33, 0.5f}, {65, 0.75f}};
    float m_FontSize = 16.0f;
    // Gives the engine's type name, not the name of this struct, so the stored data passes for a
    // Font.
    static const char* GetTypeString() { return "Font"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Calls below set the stored layout: their order is the byte order and their strings are
        // the field names, so neither may change without changing the old format.
        transfer.SetVersion(3);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_ConvertCase, "m_ConvertCase");
        transfer.Transfer(m_GridFont, "m_GridFont");
        // The bool before this takes one byte; aligning here puts the following integers back on
        // their boundary.
        transfer.Align();
        transfer.Transfer(m_FontCountX, "m_FontCountX");
        transfer.Transfer(m_FontCountY, "m_FontCountY");
        transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning");
        transfer.Transfer(m_FontSize, "m_FontSize");
    }
};

inline int DropFontFuzzConsoleLine(int32_t, const char*, va_list)
{
    return 0;
}

inline void StartFontFuzzEngine()
{
    InitializeMemory();
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    CreateMessageHandler();
    ManagerContext::Initialize();
    InitializeAllClasses();
    PostInitializeAllClasses();
    BuildMessageHandlerClassTables();
    // Hooked in only after the start-up calls, so messages logged during start-up still reach the
    // console.
    SetConsoleHook(&DropFontFuzzConsoleLine);
    // Baked fonts asked for other sizes log on every lookup; the stack
    // trace of each would cost more than the code under test.
    SetStackTraceLogType(kStackTraceLogNone);
}

// Returns a new font with Reset already applied. Nothing here keeps or destroys it, so that is
// left to the caller.
inline Font* NewFuzzFont()
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    return font;
}

// Takes the data by non-const reference because Transfer is a non-const method, shared by reading
// and writing.
template<class T>
std::vector<uint8_t> WriteStoredBytes(T& data, const char* className)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    BinaryWrite transfer(0, writer);
    TransferRoot(transfer, data, className);
    // Writing has to be completed before the length is asked for and the blocks are copied.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetDataLength());
    // The writer keeps its data in blocks of kCacheSize, so they are joined one at a time. The
    // minimum trims the last copy: kCacheSize + 10 bytes are copied as one full block and then 10
    // bytes. With no data the loop does not run.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kCacheSize)
        std::memcpy(bytes.data() + i, writer.GetBlocks()[i / BlockMemoryCacheWriter::kCacheSize],
                    std::min<size_t>(BlockMemoryCacheWriter::kCacheSize, bytes.size() - i));
    return bytes;
}
