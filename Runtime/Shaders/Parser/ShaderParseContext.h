#pragma once
// The parse in progress, shared by the scanner (ShaderLexer.l), the grammar
// (ShaderGrammar.y) and the parse entry (ShaderParser.cpp). Internal to the
// parser library.
//
// The generated scanner and parser keep process-wide state, so one parse (or
// token scan) runs at a time, on the thread that loads shaders; the context
// of the running one is CurrentShaderParse().
//
// Texts of IDENT, STRING and NAME tokens are copied into the parse's string
// arena (a 32 KB stack allocator whose overflow goes to the heap, so a text
// of any length gets its copy). Whoever consumes a token's text releases it:
// the grammar's actions through Take*, the grammar's destructors for tokens
// it discards.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderErrors.h"

namespace Tessary
{
struct ParserVector4
{
    float v[4];
};

class ShaderParseContext
{
public:
    // Makes this the current parse. Only one may exist at a time.
    ShaderParseContext(ShaderErrors& errors, int32_t renderer);
    ~ShaderParseContext();
    ShaderParseContext(const ShaderParseContext&) = delete;
    ShaderParseContext& operator=(const ShaderParseContext&) = delete;

    // True while a parse or scan runs (a nested one is refused).
    static bool IsActive();

    // Scanner side. The line counter stops at the largest int ("#line" can
    // set any value).
    int32_t line = 1;
    void CountLine()
    {
        if (line < INT32_MAX)
            ++line;
    }
    // A copy of the bytes in the string arena, zero-terminated; null (with
    // the report "memory exhausted") when no memory is left.
    char* CopyText(const char* text, size_t length);
    void ReleaseText(char* text);
    // "Parse error: <text>" at the current line, as an error.
    void ReportParseError(const char* text);
    void AddMessage(const std::string& message, int32_t messageLine, bool warning);
    // Nothing left in the arena (every text released).
    bool IsArenaEmpty() const;

    // The parse tree under construction (null while only scanning).
    ParserPtr<ParserShader> root;

    // Grammar side: the actions. Each Take/char* argument is released.
    std::string TakeText(char* text);
    FloatVal PropertyValue(char* name);
    ColorVal PropertyColor(char* name);
    int32_t InternPropertyName(const char* name);
    void AddWarning(const std::string& message) { AddMessage(message, line, true); }
    void AddError(const std::string& message) { AddMessage(message, line, false); }

    void SetShaderName(char* text);
    void SetFallback(char* text);
    void SetFallbackOff();
    void AddDependency(char* name, char* shaderName);
    void SetCustomEditor(char* text);

    void AddPropertyAttribute(char* text);
    void BeginProperty(char* name);
    void SetPropertyDescription(char* text);
    void SetPropertyVector(int32_t kind, const ParserVector4& value);
    void SetPropertyFloat(float value);
    void SetPropertyRange(float value, float minimum, float maximum);
    void SetPropertyTextureName(char* text);
    void SetPropertyTexture(int32_t dimension);
    void WarnTextureMatrix(char* name);
    void EndProperty();

    // State records: one per open block.
    ParserShaderState& Top();
    void PushState();
    void PopState();
    enum StateBlock
    {
        kMaterialBlock,
        kFogBlock,
        kStencilBlock,
    };
    // Closes a material, fog or stencil block: its fields go to the state
    // around it.
    void PopBlockState(StateBlock block);
    void SetStateName(char* text);
    void AddTag(char* name, char* value);
    void AddChannelBinding(char* sourceName, int32_t target);

    void BeginSubShader();
    void EndSubShader();
    void BeginPass();
    void EndPass();
    void AddUsePass(char* text);
    void BeginGrabPass();
    void SetGrabPassName(char* text);
    void SetGrabPassTexture(char* text);
    void EndGrabPass();

    void BeginTextureStage(char* textureName);
    ParserTextureStage& Stage() { return m_Stage; }
    void SetStageMatrix(char* name);
    void EndTextureStage();

    void BeginProgram(char* kindText);
    void EndProgram();
    void BeginSubProgram(char* platformText);
    void EndSubProgram();
    // The subprogram being read, null while its body is skipped.
    ParserSubProgram* SubProgram() { return m_SubProgram.get(); }
    void SetProgramText(char* text);
    void AddKeyword(char* name);
    void BindSubProgramChannel(char* sourceName, int32_t target);
    void AddValueParameter(int32_t baseType, float index, char* name, int32_t columns);
    void AddMatrixParameter(int32_t baseType, float index, char* name, int32_t rows);
    // Without an index: the subprogram's next texture index. Without a
    // sampler: the index.
    void AddTextureParameter(char* name, int32_t dimension, bool hasIndex, float index, bool hasSampler,
                             float samplerIndex);
    void AddBufferParameter(float index, char* name);
    void AddConstantBuffer(char* name, float size);
    void AddConstantBufferBinding(char* name, float index);

private:
    bool KeepsSubProgram(const char* platformText) const;

    ShaderErrors& m_Errors;
    int32_t m_Renderer;
    StackAllocator m_Strings;

    ParserPtr<ParserProperty> m_Property;
    ParserList<std::string> m_PendingAttributes;
    ParserPtr<ParserSubShader> m_SubShader;
    ParserList<ParserTextureStage> m_Stages;
    ParserTextureStage m_Stage;
    ParserPtr<ParserGrabPass> m_GrabPass;
    ParserPtr<ParserProgram> m_ProgramSlots[kParserProgramKindCount];
    ParserPtr<ParserProgram> m_Program;        // the program block being read
    int32_t m_ProgramKind = -1;                // -1: a block of an unknown kind
    ParserPtr<ParserSubProgram> m_SubProgram;
    int32_t m_StateBase = 0;                   // stack depth at the parse's start
};

ShaderParseContext& CurrentShaderParse();

// A NUMBER used as an integer: truncated toward zero, clamped to the 32-bit
// range (text can spell any magnitude).
int32_t ParserNumberToInt(float value);

// The parser's state stack (created by the shader-language start-up or on
// first use).
ParserList<ParserShaderState*>& GetParserStateStack();
}
