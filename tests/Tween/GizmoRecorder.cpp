/*
 * Keeps drawn gizmo lines in a list and lets managed tests read them back by index. Setting a
 * colour changes s_Color alone; DrawLine copies that colour into the new entry, so a later colour
 * change leaves earlier lines as they were. ClearGizmoRecord empties the list and zeroes the
 * colour, which keeps one test's drawing out of the next.
 */
#include "tests/Tween/GizmoRecorder.h"

#include <cstdint>
#include <vector>

#include "Runtime/Mono/ScriptRuntime.h"

namespace
{
struct RecordedLine
{
    float from[3];
    float to[3];
    float color[4];
};

// Main thread only, as the gizmo calls are.
std::vector<RecordedLine> s_Lines;
float s_Color[4];

void SetColor(const float* color)
{
    for (int i = 0; i < 4; ++i)
        s_Color[i] = color[i];
}

void DrawLine(const float* from, const float* to)
{
    RecordedLine line;
    for (int i = 0; i < 3; ++i)
    {
        line.from[i] = from[i];
        line.to[i] = to[i];
    }
    for (int i = 0; i < 4; ++i)
        line.color[i] = s_Color[i];
    s_Lines.push_back(line);
}

int32_t LineCount() { return static_cast<int32_t>(s_Lines.size()); }

// Out of range: false, the outputs untouched.
bool GetLine(int32_t index, float* from, float* to, float* color)
{
    // With two lines stored, indexes 0 and 1 are read, while -1 and 2 give false.
    if (index < 0 || index >= LineCount())
        return false;
    const RecordedLine& line = s_Lines[index];
    for (int i = 0; i < 3; ++i)
    {
        from[i] = line.from[i];
        to[i] = line.to[i];
    }
    for (int i = 0; i < 4; ++i)
        color[i] = line.color[i];
    return true;
}
}

void ClearGizmoRecord()
{
    s_Lines.clear();
    for (float& channel : s_Color)
        channel = 0.0f;
}

void RegisterGizmoRecorder()
{
    // The cast drops the function's type, so its parameters must be kept in step with the managed
    // declaration by hand.
    ScriptingAddInternalCall("TavixEngine.Gizmos::INTERNAL_set_color", reinterpret_cast<const void*>(&SetColor));
    ScriptingAddInternalCall("TavixEngine.Gizmos::INTERNAL_CALL_DrawLine", reinterpret_cast<const void*>(&DrawLine));
    ScriptingAddInternalCall("TavixEngine.Tests.GizmoRecord::Count", reinterpret_cast<const void*>(&LineCount));
    ScriptingAddInternalCall("TavixEngine.Tests.GizmoRecord::INTERNAL_GetLine", reinterpret_cast<const void*>(&GetLine));
}
