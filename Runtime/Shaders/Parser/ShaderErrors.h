#pragma once
// ShaderErrors: the messages (errors and warnings) that parsing and building
// one shader produce, for the shader asset to keep and report. An ordered
// set: errors before warnings, then by file, line, platform and message; a
// record equal to one already held in those five is not added again.
//
// Threads: one list per shader load, used by the thread that loads it.

#include <cstdint>
#include <set>
#include <string>

struct ShaderError
{
    std::string message;
    std::string messageDetails;
    std::string file;
    int32_t platform = -1;
    int32_t line = 0;
    bool warning = false;
    bool programError = false;

    bool operator<(const ShaderError& other) const;
};

class ShaderErrors
{
public:
    typedef std::set<ShaderError> ErrorSet;

    void AddShaderError(const std::string& message, int32_t line, bool warning);
    // True when some record is an error rather than a warning.
    bool HasErrors() const;
    bool IsEmpty() const { return m_Errors.empty(); }
    const ErrorSet& GetErrors() const { return m_Errors; }
    void Clear() { m_Errors.clear(); }
    // Keeps only the program-compile errors (a new parse of the same
    // shader replaces the other messages).
    void RemoveNonProgramErrors();

private:
    ErrorSet m_Errors;
};
