#pragma once
// Formats an archive error text (printf style) and logs it as an error.

void LogArchiveError(const char* format, ...) __attribute__((format(printf, 1, 2)));
