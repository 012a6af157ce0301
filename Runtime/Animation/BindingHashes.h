#pragma once
// The name hashes of animated properties: CRC-32 (the engine's one,
// Runtime/Utilities/Crc32.h) of a transform path below the animated root,
// names joined by "/", and of a field's dotted path below its object, names
// joined by ".". The root's own empty path hashes to 0.
//
// Hashes are built incrementally from a running state, the CRC register
// before its final complement: a fresh state is all ones, and appending a
// name to a state that is still fresh adds no separator. Reentrant.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/Crc32.h"

// The state of the empty path.
inline uint32_t BeginHashState() { return Crc32Begin(); }
// The hash of a state.
inline uint32_t EndHashState(uint32_t state) { return Crc32End(state); }

// Extends a running state by the separator (unless the state is fresh) and
// the name.
inline uint32_t AppendHashState(uint32_t state, const char* name, size_t length, char separator)
{
    if (state != BeginHashState())
        state = Crc32Update(state, &separator, 1);
    return Crc32Update(state, name, length);
}
inline uint32_t AppendPathHash(uint32_t state, const char* name)
{
    return AppendHashState(state, name, std::strlen(name), '/');
}
inline uint32_t AppendAttributeHash(uint32_t state, const char* name)
{
    return AppendHashState(state, name, std::strlen(name), '.');
}

// The hash of a whole text ("Body/Arm", "m_Color.a"); 0 for "".
inline uint32_t ComputeNameHash(const char* text)
{
    return ComputeCrc32(text, std::strlen(text));
}
