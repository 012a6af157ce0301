#pragma once
// The vendor identifier: a random UUID made once per installation and kept
// in the documents folder ("vendor-identifier"), so it survives restarts
// and names no hardware.

#include <string>

// The identifier kept in folder, made (and written) when missing or not a
// UUID; "" when none can be made or written.
std::string HostVendorIdentifier(const std::string& folder);
// For the documents folder; null without one. Looked up once.
const char* TavixGetUniqueIdentifier();
