#pragma once
// Engine-wide operations on C strings and engine strings: comparison with and
// without ASCII case folding (only 'A'-'Z' fold), number conversion,
// printf-style formatting, concatenation, trimming, splitting, hex encoding
// and version numbers. None keeps state; all are reentrant and may be called
// from any thread.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// True when every character of prefix equals the string's character at that
// place (an empty prefix is always true).
bool BeginsWith(const char* string, const char* prefix);
// False when the string is shorter than the suffix.
bool EndsWith(const char* string, size_t length, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* string, size_t length, const char* suffix, size_t suffixLength);

inline char ToLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
// In place: 'A'-'Z' become 'a'-'z', every other byte stays.
void ToLowerASCII(std::string& text);

// Difference of the first differing bytes as unsigned values (0 when equal).
int StrCmp(const char* a, const char* b);
// The same after folding 'A'-'Z' to 'a'-'z' (bytes above 127 are not folded).
int StrICmp(const char* a, const char* b);

// The C library's decimal conversion (leading blanks and a sign accepted,
// stops at the first non-digit, 0 when there is none).
long StringToInt(const char* text);
std::string IntToString(int32_t value);
// Optional sign, digits, optionally '.' and more digits; no blanks, no
// exponent. consumed (when given) receives the characters used: up to the
// last digit, or up to and including a '.' followed by no digit.
float SimpleStringToFloat(const char* text, int32_t* consumed = nullptr);

int FormatBufferV(char* buffer, size_t size, const char* format, va_list args);
// Formats into a 10,240-byte stack buffer: longer output is cut to 10,239
// characters.
std::string VFormatString(const char* format, va_list args);
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string ConcatCStrings(const char* a, const char* b);
std::string ConcatStringAndCString(const std::string& string, const char* b);
// a, then the separator only when both are non-empty, then b.
std::string JoinWithSeparator(const std::string& a, const char* separator, const std::string& b);
// Without the leading and trailing characters that occur in set.
std::string TrimCharacters(const std::string& string, const char* set);
// Appends the non-empty parts between delimiters. maximum n > 1 cuts at most
// n - 1 parts and appends the rest of the string (when non-empty) as the last
// part; 1 keeps the whole string as one part; 0 or less means no limit.
void SplitString(const std::string& string, char delimiter, std::vector<std::string>& parts, int32_t maximum = 0);

// Two characters per byte, high nibble first; no validation (any character
// is taken as some digit). The text must hold 2 x byteCount characters.
void HexStringToBytes(const char* text, size_t byteCount, void* bytes);
// Two lower-case hex digits per byte, high nibble first.
std::string BytesToHexString(const void* bytes, size_t count);

// "5.3.2p4" -> 0x0532A004: bits 28-31 and 24-27 the major digits, 20-23
// minor, 16-19 fix, 12-15 the type letter's code (a 4, b 6, d 2, f 8, r 8,
// p 10, others 0), 0-11 the three digits of the number. An empty text is 0.
uint32_t VersionStringToNumber(const char* text);
