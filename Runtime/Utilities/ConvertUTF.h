#pragma once
// Text conversion between the engine's UTF-8 and the script runtime's UTF-16.
//
// The UTF-16 side never carries surrogate pairs on the way in: every code
// point above U+FFFF, and every encoded surrogate value, becomes U+FFFD.
// On the way out a well-formed pair is combined into one code point; a lone
// surrogate becomes U+FFFD, so the result is always valid UTF-8 and converts
// back.
//
// Both conversions are lenient about a cut tail: a sequence that the input
// ends inside is dropped and what came before it still counts as success.
// Only an illegal sequence fails the call.
//
// Threads: pure functions, any thread.

#include <cstdint>

// Converts byteCount bytes of UTF-8. output must have room for byteCount
// units (one unit per source byte is the most any text needs). On success
// *outputLength receives the number of units written; on an illegal sequence
// (malformed, overlong, an encoded surrogate, beyond U+10FFFF) it receives 0
// and the result is false. A negative byteCount fails.
bool ConvertUTF8toUTF16(const char* source, int byteCount, uint16_t* output, int* outputLength);

// Converts unitCount UTF-16 units. output must have room for 4 bytes per
// source unit. *outputLength receives the number of bytes written. Every unit
// sequence converts (lone surrogates become U+FFFD); only a negative
// unitCount fails, with 0 written.
bool ConvertUTF16toUTF8(const uint16_t* source, int unitCount, char* output, int* outputLength);
