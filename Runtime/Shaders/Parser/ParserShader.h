#pragma once
// The parse tree of one shader text: what ParseShader (ShaderParser.h)
// returns and the runtime shader is built from.
//
//   ParserShader                 name, properties, subshaders, fallback, ...
//     ParserProperty             one line of the Properties block
//     ParserSubShader            tags, LOD and passes
//       ParserPass               kind 0: render state, texture stages, programs
//         ParserTextureStage     one SetTexture
//         ParserProgram          the kept subprograms of one program kind
//           ParserSubProgram     program text or compiled-program index, ...
//       ParserUsePass            kind 1: "shader name/PASS NAME"
//       ParserGrabPass           kind 2
//
// Every record is owned by its parent and the root by the caller; the whole
// tree lives under the memory label "Shader". Values are stored as the text
// wrote them (indices, counts and sizes are not range-checked here): the
// code that builds runtime shaders from the tree checks them.
//
// Threads: plain data; the thread that parsed it, or any thread it is handed to.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderTags.h"

namespace Tessary
{
template<class T>
using ParserList = std::vector<T, StlAllocator<T, kMemShader>>;

// Owning pointer to a record allocated with TAVIX_NEW(T, kMemShader).
struct ParserRecordDelete
{
    template<class T>
    void operator()(T* record) const { DeleteWithLabel(record, kMemShader); }
};
template<class T>
using ParserPtr = std::unique_ptr<T, ParserRecordDelete>;

template<class T, class... Args>
ParserPtr<T> MakeParserRecord(Args&&... args)
{
    return ParserPtr<T>(TAVIX_NEW(T, kMemShader)(static_cast<Args&&>(args)...));
}

// A render-state value: a literal (name -1) or the value of the material or
// global property whose name ID is given (val 0), read when the pass is
// applied. Plain data, so that it can travel in the grammar's value stack.
struct FloatVal
{
    float val;
    int32_t name;

    static FloatVal Literal(float value) { return FloatVal{value, -1}; }
    static FloatVal Property(int32_t nameID) { return FloatVal{0.0f, nameID}; }
    bool IsLiteral() const { return name == -1; }
};

// Four values, or (name != -1) the four components of one colour property.
struct ColorVal
{
    FloatVal comps[4];
    int32_t name;

    static ColorVal Literal(float r, float g, float b, float a)
    {
        return ColorVal{{FloatVal::Literal(r), FloatVal::Literal(g), FloatVal::Literal(b), FloatVal::Literal(a)}, -1};
    }
    static ColorVal Property(int32_t nameID)
    {
        ColorVal color = Literal(0.0f, 0.0f, 0.0f, 0.0f);
        color.name = nameID;
        return color;
    }
};

// Which vertex channel feeds each of the 28 vertex input slots. Sources:
// 0 VERTEX, 1 NORMAL, 2 COLOR, 3 TEXCOORD, 4-6 TEXCOORD1-3, 7 TANGENT, -1
// an unknown source name. Input slots: 0 vertex, 1 colour, 2 normal, 3 the
// first texture coordinate, 4-11 texture coordinates 0-7, 12-27 generic
// attributes 0-15.
struct ParserChannelBindings
{
    enum { kSlotCount = 28, kSourceCount = 8 };

    int32_t source[kSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t boundSlots = 0;   // bit s: slot s is bound
    uint32_t usedSources = 0;  // bit c: source c feeds some slot

    // Stores source -> slot (a slot outside 0-27 binds nothing). An unknown
    // source (-1) is stored but marks no source as used.
    void Bind(int32_t sourceChannel, int32_t slot);
};

// The source index of a binding name ("VERTEX", "NORMAL", "COLOR",
// "TEXCOORD", "TEXCOORD1"-"TEXCOORD3", "TANGENT", any ASCII case), -1 for
// any other text.
int32_t FindParserChannelSource(const char* name);

// Stencil operations of one face group.
struct ParserStencilOps
{
    FloatVal pass;
    FloatVal fail;
    FloatVal zFail;
    FloatVal comp;
};
enum ParserStencilFaces : int32_t
{
    kStencilBothFaces = 0,
    kStencilFrontFaces = 1,
    kStencilBackFaces = 2,
    kStencilFaceGroupCount = 3,
};

// The render state in effect at one point of the text. Blocks (category,
// subshader, pass, material, fog, stencil) start with a copy of the state
// around them. The member initialisers are the language's defaults, apart
// from the fog values' property names, which MakeDefault interns.
struct ParserShaderState
{
    std::string name;                          // "Name", upper-cased
    FloatVal zTest = FloatVal::Literal(4);     // LEqual
    FloatVal zWrite = FloatVal::Literal(1);
    int32_t alphaTestFunction = 0;             // off
    FloatVal alphaTestReference = FloatVal::Literal(0);
    FloatVal shininess = FloatVal::Literal(0);
    FloatVal cull = FloatVal::Literal(2);      // back faces
    FloatVal offsetFactor = FloatVal::Literal(0);
    FloatVal offsetUnits = FloatVal::Literal(0);
    bool lighting = false;
    FloatVal alphaToMask = FloatVal::Literal(0);
    FloatVal srcBlend = FloatVal::Literal(1);
    FloatVal dstBlend = FloatVal::Literal(0);
    FloatVal srcBlendAlpha = FloatVal::Literal(1);
    FloatVal dstBlendAlpha = FloatVal::Literal(0);
    FloatVal blendOp = FloatVal::Literal(0);
    FloatVal blendOpAlpha = FloatVal::Literal(0);
    FloatVal colorMask = FloatVal::Literal(15);
    ColorVal color = ColorVal::Literal(0, 0, 0, 1.1f);
    ColorVal diffuse = ColorVal::Literal(0, 0, 0, 1);
    ColorVal ambient = ColorVal::Literal(0, 0, 0, 1);
    ColorVal specular = ColorVal::Literal(0, 0, 0, 1);
    ColorVal emission = ColorVal::Literal(0, 0, 0, 1);
    bool separateSpecular = false;
    ParserStencilOps stencilOps[kStencilFaceGroupCount] = {
        {FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(8)},
        {FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(8)},
        {FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(0), FloatVal::Literal(8)},
    };
    FloatVal stencilReadMask = FloatVal::Literal(255);
    FloatVal stencilWriteMask = FloatVal::Literal(255);
    FloatVal stencilRef = FloatVal::Literal(0);
    FloatVal fogStart = FloatVal::Literal(0);
    FloatVal fogEnd = FloatVal::Literal(0);
    FloatVal fogDensity = FloatVal::Literal(0);
    ColorVal fogColor = ColorVal::Literal(0, 0, 0, 0);
    int32_t fogMode = -1;                      // global
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;
    ParserChannelBindings channelBindings;
    ShaderTagMap tags;
    int32_t lod = 0;

    // The defaults with the fog values named "tavix_FogStart",
    // "tavix_FogEnd", "tavix_FogDensity" and "tavix_FogColor" (left -1 while
    // the property names have not started).
    static ParserShaderState MakeDefault();
};

enum ParserPropertyKind : int32_t
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};

// Property flags: attributes the engine knows (any ASCII case; "sRGB" is
// another spelling of Gamma).
enum ParserPropertyFlags : uint32_t
{
    kPropertyFlagHideInInspector = 1 << 0,
    kPropertyFlagPerRendererData = 1 << 1,
    kPropertyFlagNoScaleOffset = 1 << 2,
    kPropertyFlagNormal = 1 << 3,
    kPropertyFlagHDR = 1 << 4,
    kPropertyFlagGamma = 1 << 5,
};

struct ParserProperty
{
    std::string name;
    std::string description;
    ParserList<std::string> attributes;        // bracketed texts that are not flags
    int32_t kind = kParserPropertyColor;
    uint32_t flags = 0;
    // Colours and vectors: x, y, z, w. Floats: the value in x. Ranges: the
    // value, minimum and maximum in x, y, z.
    float defaultValue[4] = {0, 0, 0, 0};
    std::string defaultTextureName;
    int32_t textureDimension = 5;              // any
};

enum ParserPassKind : int32_t
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

struct ParserBasePass
{
    explicit ParserBasePass(int32_t passKind) : kind(passKind) {}
    virtual ~ParserBasePass() = default;

    int32_t kind;
    std::string name;
};

// Texture-stage combiner code: byte 0 second source, byte 1 operation,
// byte 2 first source, byte 3 scale (1, 2, 4). Sources: 0 previous,
// 1 texture, 2 constant, 3 primary, +4 their alpha, +8 one minus the source.
// Operations: 0 first source alone, 1 multiply, 2 add, 4 subtract, 0x80 + s
// lerp by source s, 0xA0 + s first source times s plus the second source.
enum : uint32_t
{
    kCombinerSourceAlpha = 4,
    kCombinerSourceOneMinus = 8,
    kCombinerReplace = 0,
    kCombinerMultiply = 1,
    kCombinerAdd = 2,
    kCombinerSubtract = 4,
    kCombinerLerp = 0x80,
    kCombinerMultiplyAdd = 0xA0,
};
constexpr uint32_t MakeCombinerCode(uint32_t first, uint32_t operation, uint32_t second, uint32_t scale)
{
    return (scale & 0xFF) << 24 | (first & 0xFF) << 16 | (operation & 0xFF) << 8 | (second & 0xFF);
}
// The code with both source fields switched to their alpha variants.
constexpr uint32_t ForceCombinerAlpha(uint32_t code)
{
    return code | (kCombinerSourceAlpha << 16) | kCombinerSourceAlpha;
}

struct ParserTextureStage
{
    int32_t textureName = -1;                  // property name ID
    uint32_t colorCombiner = MakeCombinerCode(1, kCombinerReplace, 0, 1);
    uint32_t alphaCombiner = ForceCombinerAlpha(MakeCombinerCode(1, kCombinerReplace, 0, 1));
    ColorVal constantColor = ColorVal::Literal(0, 0, 0, 0);
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

enum ParserParameterBaseType : int32_t
{
    kParserParamFloat = 0,
    kParserParamInt = 1,
    kParserParamBool = 2,
    kParserParamHalf = 3,
    kParserParamShort = 4,
};

struct ParserValueParameter
{
    std::string name;
    int32_t baseType;
    int32_t index;
    int32_t columns;
};
struct ParserMatrixParameter
{
    std::string name;
    int32_t baseType;
    int32_t index;
    int32_t rows;
};
struct ParserTextureParameter
{
    std::string name;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};
struct ParserBufferParameter
{
    std::string name;
    int32_t index;
};
struct ParserConstantBuffer
{
    std::string name;
    int32_t size;
    ParserList<ParserValueParameter> valueParams;
    ParserList<ParserMatrixParameter> matrixParams;
};
struct ParserConstantBufferBinding
{
    std::string name;
    int32_t index;
};

struct ParserSubProgram
{
    std::string programText;
    int32_t gpuProgramIndex = -1;
    ParserChannelBindings channels;
    ShaderKeywordSet keywords;
    // Value and matrix parameters declared while no constant buffer is.
    ParserList<ParserValueParameter> valueParams;
    ParserList<ParserMatrixParameter> matrixParams;
    ParserList<ParserTextureParameter> textureParams;
    ParserList<ParserBufferParameter> bufferParams;
    ParserList<ParserConstantBuffer> constantBuffers;
    ParserList<ParserConstantBufferBinding> constantBufferBindings;
};

// The subprograms of one program kind kept for the renderer.
struct ParserProgram
{
    ParserList<ParserSubProgram> subPrograms;
};

enum ParserProgramKind : int32_t
{
    kParserProgramVertex = 0,    // "vp"
    kParserProgramFragment = 1,  // "fp"
    kParserProgramGeometry = 2,  // "gp"
    kParserProgramHull = 3,      // "hp"
    kParserProgramDomain = 4,    // "dp"
    kParserProgramKindCount = 5,
};

struct ParserPass : ParserBasePass
{
    ParserPass() : ParserBasePass(kParserPassNormal) {}

    ParserShaderState state;                   // as it stood at the pass's closing brace
    ParserList<ParserTextureStage> stages;
    ParserPtr<ParserProgram> programs[kParserProgramKindCount]; // null: none of that kind
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kParserPassUse) {}
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}

    std::string textureName;                   // empty: an unnamed grab
    ShaderTagMap tags;
};

struct ParserSubShader
{
    ParserList<ParserPtr<ParserBasePass>> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
};

struct ParserShaderDependency
{
    std::string name;
    std::string shaderName;
};

struct ParserShader
{
    std::string name;
    ParserList<ParserProperty> properties;
    ParserList<ParserPtr<ParserSubShader>> subShaders;
    std::string customEditor;
    std::string fallback;
    bool fallbackOff = false;
    ParserList<ParserShaderDependency> dependencies;
};
}
