#pragma once
// HTTP header maps: names unique without regard to ASCII case (a name keeps
// the letter case of its first insertion), the response-header parser and
// printer. Any thread; a map belongs to one thread at a time.

#include <map>
#include <string>

// Byte by byte after folding A-Z to a-z (other bytes unsigned, unchanged);
// a proper prefix is less.
struct HeaderNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

typedef std::map<std::string, std::string, HeaderNameLess> HeaderMap;

// Replaces the value of a name equal without regard to case, else inserts.
void SetHeader(HeaderMap& map, const std::string& name, const std::string& value);

// Lines end at "\r" or "\n" (any run of them separates lines); a line
// without ":" is skipped; the name runs up to the first ":" (not trimmed),
// the value from the first non-blank after it to the end of the line (a
// blank value becomes ""). A repeated name keeps the last value. Blank text
// adds nothing.
void ParseResponseHeaders(HeaderMap& map, const char* text, size_t length);
// "name: value\r\n" per entry in map order; "" for an empty map.
std::string FormatResponseHeaders(const HeaderMap& map);

// A header the request may carry: a non-empty token name and a value without
// line breaks or other control bytes (tab allowed), so no caller can add
// headers or requests of its own.
bool IsValidRequestHeader(const std::string& name, const std::string& value);
