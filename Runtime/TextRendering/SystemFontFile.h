#pragma once
// The installed font file of a family and style (fontconfig), for fonts a
// game names by family instead of shipping them.

#include <string>

struct SystemFontFile
{
    std::string postScriptName;
    std::string familyName;
    std::string styleName;
    std::string path; // resolved; empty when longer than 256 bytes
    bool bold = false;
    bool italic = false;
};

// The best installed face of the family for the style; an empty record
// when the family is not installed (fontconfig's nearest other family is
// not taken). Main thread.
SystemFontFile FindSystemFontFile(const char* family, bool bold, bool italic);
