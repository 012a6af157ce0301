/*
 * Passes the 16 bytes of both halves to the shared hex formatter.
 */
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Utilities/StringUtilities.h"

std::string Hash128ToString(const Hash128& hash) { return BytesToHexString(hash.u64, sizeof(hash.u64)); }
