#pragma once
// The in-process copy buffer of the immediate-mode GUI: one process-wide
// string, empty at start. Thread-safe.

#include <string>

void SetSystemCopyBuffer(const std::string& text);
std::string GetSystemCopyBuffer();
