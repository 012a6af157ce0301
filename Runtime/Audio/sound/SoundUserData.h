#pragma once
// SoundUserDataGeneric: the record the engine puts on sound library objects
// as their user data, so that a library callback finds the engine object
// behind a sound or channel. The tag (CRC-32 of the owner type's text) lets
// a reader refuse user data of another kind: a sound's PCM callback must
// never take a channel record for its clip, nor the other way round.
//
//   m_UserData.Set(this);                       // owner = this record
//   auto* record = SoundUserDataGeneric::GetOwner<SoundChannelInstance>(userData);

#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/Crc32.h"

class SoundChannelInstance;

struct SoundUserDataGeneric
{
    uint32_t tag = 0;
    void* owner = nullptr;
    const char* typeText = nullptr;

    // The owner type's text; specialised per owner type.
    template<class T> static const char* GetUserDataString();

    // Computed once, on first use (any thread: library callbacks read it).
    template<class T> static uint32_t GetTag()
    {
        static const uint32_t s_Tag = ComputeCrc32(GetUserDataString<T>(), std::strlen(GetUserDataString<T>()));
        return s_Tag;
    }

    template<class T> void Set(T* newOwner)
    {
        tag = GetTag<T>();
        owner = newOwner;
        typeText = GetUserDataString<T>();
    }

    // The owner of user data that carries T's tag; null for anything else
    // (null user data included).
    template<class T> static T* GetOwner(const void* userData)
    {
        const SoundUserDataGeneric* data = static_cast<const SoundUserDataGeneric*>(userData);
        if (data == nullptr || data->tag != GetTag<T>())
            return nullptr;
        return static_cast<T*>(data->owner);
    }
};

template<> inline const char* SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}
