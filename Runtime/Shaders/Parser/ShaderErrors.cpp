/*
 * Keeps one shader's messages in an ordered set whose sort order also answers whether an error is
 * present.
 */
#include "Runtime/Shaders/Parser/ShaderErrors.h"

#include <iterator>
#include <tuple>

bool ShaderError::operator<(const ShaderError& other) const
{
    // False sorts before true, so errors lead; messageDetails and programError take no part, and
    // records differing only there count as duplicates.
    return std::tie(warning, file, line, platform, message) <
           std::tie(other.warning, other.file, other.line, other.platform, other.message);
}

void ShaderErrors::AddShaderError(const std::string& message, int32_t line, bool warning)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    m_Errors.insert(error);
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort first.
    return !m_Errors.empty() && !m_Errors.begin()->warning;
}

void ShaderErrors::RemoveNonProgramErrors()
{
    for (auto it = m_Errors.begin(); it != m_Errors.end();)
        it = it->programError ? std::next(it) : m_Errors.erase(it);
}
