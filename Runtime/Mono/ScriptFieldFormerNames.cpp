/*
 * Walks a built command list and files each old name found on a field under its level's type name
 * and the field's current name. A nested level is handled by recursion over the commands that lie
 * inline behind its header. The table is allocated only when a first name turns up, and the caller
 * then owns it and releases it through the free function here.
 */
#include "Runtime/Mono/ScriptFieldFormerNames.h"

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingFields.h"

namespace
{
struct Gatherer
{
    ScriptingClass* attribute = nullptr;
    ScriptFieldFormerNames* names = nullptr;
    // Scratch shared by all recursion levels; a command's names are moved out before its nested
    // level is entered, so the clear there loses nothing.
    std::vector<std::string> found;

    // The commands of one level, whose fields are looked up inside a stored
    // node of the level's type name.
    void Level(const ScriptFieldCommand* begin, const ScriptFieldCommand* end, const char* levelType)
    {
        for (const ScriptFieldCommand* command = begin; command < end; ++command)
        {
            const ScriptFieldCommandData& data = command->data;
            if (data.field != nullptr)
            {
                found.clear();
                ScriptingFieldGetAttributeStrings(data.field, attribute, found);
                for (std::string& oldName : found)
                {
                    if (names == nullptr)
                        names = TAVIX_NEW(ScriptFieldFormerNames, kMemMono)();
                    names->table[{std::string(levelType), std::string(data.fieldName)}].insert(std::move(oldName));
                }
            }
            if (data.count > 0)
            {
                // With count 3 at index 2 the nested level is indices 3 to 5 and last is 6; the
                // minimum keeps it within this level's end.
                const ScriptFieldCommand* last = command + 1 + std::min<ptrdiff_t>(data.count, end - command - 1);
                // An array of nested classes reads its elements as nodes of
                // the element class; a nested class field as its class.
                const char* inner = data.elementCommand != nullptr ? data.elementClassName : data.className;
                Level(command + 1, last, inner != nullptr ? inner : "");
                // The loop's increment then lands on last, so nested commands are not gathered
                // again under the outer type name.
                command = last - 1;
            }
        }
    }
};
}

ScriptFieldFormerNames* GatherScriptFieldFormerNames(ScriptingClass* klass, const ScriptFieldCommandList& list)
{
    ScriptingClass* attribute = GetCoreScriptingClasses().formerlySerializedAsAttribute;
    if (attribute == nullptr || klass == nullptr)
        return nullptr;
    Gatherer gatherer;
    gatherer.attribute = attribute;
    gatherer.Level(list.commands.begin(), list.commands.end(), ScriptingClassGetName(klass));
    return gatherer.names;
}

void FreeScriptFieldFormerNames(ScriptFieldFormerNames* names)
{
    if (names != nullptr)
        TAVIX_DELETE(names, kMemMono);
}
