/*
 * Turns shader text into a parse tree by setting up process-wide state, running the generated
 * scanner and grammar over it, and taking the state down again. The grammar's actions reach the
 * current parse through the ShaderParseContext that lives for the duration of the run, and open
 * blocks keep their render state on a shared stack whose bottom is a static record. Because of
 * that sharing a second parse is refused while one is active. The current shader name is held
 * apart from the tree and outlives the parse.
 */
#include "Runtime/Shaders/Parser/ShaderParser.h"

#include <climits>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Parser/ShaderParseContext.h"
#include "Runtime/Shaders/Parser/ShaderScanner.h"
#include "Runtime/Shaders/Vocabulary/ShaderLanguageModule.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace Tessary
{
int RunShaderGrammar();

namespace
{
std::string s_CurrentShaderName;

// The state stack holds the initial record (a module global, reset for
// every parse and never freed) and a heap copy for each open block.
ParserList<ParserShaderState*>* s_StateStack;
ParserShaderState s_InitialState;

void CreateStateStack()
{
    // Does nothing when the stack exists, so the start-up hook and GetParserStateStack can both
    // call it in either order.
    if (s_StateStack == nullptr)
        s_StateStack = TAVIX_NEW(ParserList<ParserShaderState*>, kMemShader)();
}

void DestroyStateStack()
{
    if (s_StateStack == nullptr)
        return;
    for (ParserShaderState* state : *s_StateStack)
    {
        if (state != &s_InitialState)
            DeleteWithLabel(state, kMemShader);
    }
    DeleteWithLabel(s_StateStack, kMemShader);
    s_StateStack = nullptr;
}

// The shader-language module creates and destroys the stack at start-up and
// shutdown; linking the parser installs the pair.
struct InstallStateStackHooks
{
    InstallStateStackHooks() { Seam<ShaderParserStateHooks>() = ShaderParserStateHooks{&CreateStateStack, &DestroyStateStack}; }
} s_InstallStateStackHooks;

const unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
}

ParserList<ParserShaderState*>& GetParserStateStack()
{
    CreateStateStack();
    return *s_StateStack;
}

ParserPtr<ParserShader> ParseShader(const char* text, size_t length, int32_t renderer, ShaderErrors& errors)
{
    if (ShaderParseContext::IsActive())
    {
        ErrorString("A shader cannot be parsed while another shader is being parsed");
        return nullptr;
    }
    if (!AreShaderPropertyNamesInitialized())
    {
        ErrorString("Shaders cannot be parsed before the shader property names have started");
        return nullptr;
    }
    // Null text is parsed as empty input, whatever length came with it.
    if (text == nullptr)
        length = 0;
    // The length test comes first so that memcmp does not read past a text shorter than the mark.
    if (length > 2 && std::memcmp(text, kByteOrderMark, 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    // The scanner's buffer is the text and two terminators, sized by an int.
    if (length > static_cast<size_t>(INT_MAX - 2))
    {
        errors.AddShaderError("Parse error: shader text too long", 0, false);
        return nullptr;
    }

    // Refreshed before the push, since the previous parse may have changed this static record
    // through the stack.
    s_InitialState = ParserShaderState::MakeDefault();
    GetParserStateStack().push_back(&s_InitialState);
    int result;
    ParserPtr<ParserShader> root;
    {
        // The inner scope ends the context before the stack is popped; IsActive and the arena
        // check depend on its lifetime.
        ShaderParseContext parse(errors, renderer);
        parse.root = MakeParserRecord<ParserShader>();
        BeginShaderScan(text != nullptr ? text : "", static_cast<int32_t>(length));
        result = RunShaderGrammar();
        EndShaderScan();
        if (!parse.IsArenaEmpty())
            ErrorString("The shader parser kept temporary strings past the parse");
        // The tree is moved out while the context still exists, because the context holds it as a
        // member.
        root = std::move(parse.root);
    }
    GetParserStateStack().pop_back();
    // A non-zero result discards whatever part of the tree was built, so callers see a whole tree
    // or null.
    if (result != 0)
        return nullptr;
    return root;
}

const std::string& GetCurrentShaderName()
{
    return s_CurrentShaderName;
}

void SetCurrentShaderName(const std::string& name)
{
    s_CurrentShaderName = name;
}

void ClearCurrentShaderName()
{
    // Swapping with an empty temporary hands the old storage to it for release; clear() could keep
    // the capacity.
    std::string().swap(s_CurrentShaderName);
}
}
