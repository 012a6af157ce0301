/* The shader language grammar (bison, C skeleton, LALR(1)). Render state is
 * inherited through nested blocks: a block starts with a copy of the state
 * around it (ShaderParseContext keeps the stack), and state commands change
 * the innermost copy. Lists are left-recursive so the parser stack grows
 * only with nesting; the stack starts at 200 entries and stops at 10000
 * ("memory exhausted").
 *
 * Messages stay plain ("syntax error", "memory exhausted"): shader text is
 * untrusted and its errors are reported as the language defines them.
 */

%define api.prefix {tessary_yy}
%define api.pure full
%define api.token.prefix {TOK_}
%define parse.error simple
%token-table

%code requires {
#include "Runtime/Shaders/Parser/ShaderParseContext.h"
}

%code {
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/StringUtilities.h"

// The parser's stack lives under the "Shader" label too.
#define YYMALLOC(size) AllocateMemory((size), 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define YYFREE(ptr) FreeMemory((ptr), kMemShader)

int tessary_yylex(TESSARY_YYSTYPE* value);

namespace
{
Tessary::ShaderParseContext& P()
{
    return Tessary::CurrentShaderParse();
}

void tessary_yyerror(const char* message)
{
    P().ReportParseError(message);
}

uint32_t MakeCombiner(uint32_t first, uint32_t operation, uint32_t second, uint32_t scale)
{
    return Tessary::MakeCombinerCode(first, operation, second, scale);
}

// Operations that are still encoded but no longer do what they once did.
uint32_t RemovedCombiner(const char* what, uint32_t operation)
{
    P().AddWarning(FormatString("Support for SetTexture combiner %s has been removed", what));
    return operation;
}
}
}

%union {
    int32_t code;
    float number;
    char* text;
    Tessary::FloatVal floatVal;
    Tessary::ColorVal colorVal;
    Tessary::ParserVector4 vector4;
    uint32_t combiner;
}

%token <text> IDENT STRING NAME
%token <number> NUMBER
%token <code> CULLFACE BLENDFACTOR BLENDOP TEXDIM COMPARE STENCILOP FOGMODE COLORMATERIAL CHANNEL SOURCE TEXGEN MASK

%token SHADER "shader" PROPERTIES "properties" RANGE "range" SUBSHADER "subshader" CATEGORY "category"
%token FALLBACK "fallback" DEPENDENCY "dependency" CUSTOMEDITOR "customeditor" TAGS "tags" LOD "lod"
%token NAME_KEYWORD "name" PASS "pass" GRABPASS "grabpass" USEPASS "usepass" BINDCHANNELS "bindchannels"
%token BIND "bind" PROGRAM "program" SUBPROGRAM "subprogram" GPUPROGRAMID "gpuprogramid" SETTEXTURE "settexture"
%token ON "on" OFF "off"
%token COLOR "color" LIGHTING "lighting" SEPARATESPECULAR "separatespecular" ALPHATOMASK "alphatomask"
%token ZWRITE "zwrite" ZTEST "ztest" ALPHATEST "alphatest" OFFSET "offset" CULL "cull" COLORMASK "colormask"
%token BLEND "blend" BLENDOP_KEYWORD "blendop" COLORMATERIAL_KEYWORD "colormaterial" FOG "fog" STENCIL "stencil"
%token MATERIAL "material" AMBIENT "ambient" DIFFUSE "diffuse" SPECULAR "specular" EMISSION "emission"
%token SHININESS "shininess"
%token FLOAT "float" VECTOR "vector" MATRIX "matrix" MATRIXHALF "matrixhalf" KEYWORDS "keywords"
%token CONSTBUFFER "constbuffer" BINDCB "bindcb" SETBUFFER "setbuffer" GPUPROGRAMINDEX "gpuprogramindex"
%token VECTORINT "vectorint" SCALARINT "scalarint" VECTORBOOL "vectorbool" SCALARBOOL "scalarbool"
%token VECTORHALF "vectorhalf" SCALARHALF "scalarhalf" VECTORSHORT "vectorshort" SCALARSHORT "scalarshort"
%token CONSTANTCOLOR "constantcolor" COMBINE "combine" ONE "one" QUAD "quad" DOUBLE "double" LERP "lerp"
%token DOT3 "dot3" DOT3RGBA "dot3rgba" LIGHTMAPMODE "lightmapmode" TEXGEN_KEYWORD "texgen"
%token MODE "mode" DENSITY "density"
%token REF "ref" READMASK "readmask" WRITEMASK "writemask" COMP "comp" COMPFRONT "compfront" COMPBACK "compback"
%token FAIL "fail" ZFAIL "zfail" PASSFRONT "passfront" FAILFRONT "failfront" ZFAILFRONT "zfailfront"
%token PASSBACK "passback" FAILBACK "failback" ZFAILBACK "zfailback"

%type <floatVal> value switch_value compare_value stencil_op_value blend_factor blend_op
%type <colorVal> color
%type <vector4> vector4
%type <combiner> combiner combine_op
%type <code> operand scale

/* Texts of tokens the grammar discards (on an error) go back to the arena. */
%destructor { P().ReleaseText($$); } <text>

%%

shader
    : SHADER shader_name '{' opt_properties shader_items '}'
    ;
shader_name
    : STRING                        { P().SetShaderName($1); }
    ;

/* ---- Properties */
opt_properties
    : %empty
    | PROPERTIES '{' properties '}'
    ;
properties
    : %empty
    | properties property
    ;
property
    : property_attributes property_name '(' property_description ',' property_kind { P().EndProperty(); }
    ;
property_attributes
    : %empty
    | property_attributes NAME      { P().AddPropertyAttribute($2); }
    ;
property_name
    : IDENT                         { P().BeginProperty($1); }
    ;
property_description
    : STRING                        { P().SetPropertyDescription($1); }
    ;
property_kind
    : COLOR ')' '=' vector4         { P().SetPropertyVector(Tessary::kParserPropertyColor, $4); }
    | VECTOR ')' '=' vector4        { P().SetPropertyVector(Tessary::kParserPropertyVector, $4); }
    | FLOAT ')' '=' vector4         { P().SetPropertyVector(Tessary::kParserPropertyVector, $4); }
    | FLOAT ')' '=' NUMBER          { P().SetPropertyFloat($4); }
    | RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER { P().SetPropertyRange($9, $3, $5); }
    | TEXDIM ')' '=' texture_default opt_texture_options { P().SetPropertyTexture($1); }
    ;
texture_default
    : STRING                        { P().SetPropertyTextureName($1); }
    ;
vector4
    : '(' NUMBER ',' NUMBER ',' NUMBER ')'                { $$ = Tessary::ParserVector4{{$2, $4, $6, 1.0f}}; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'     { $$ = Tessary::ParserVector4{{$2, $4, $6, $8}}; }
    ;
opt_texture_options
    : %empty
    | '{' texture_options '}'
    ;
texture_options
    : %empty
    | texture_options texture_option
    ;
texture_option
    : TEXDIM
    | TEXGEN_KEYWORD TEXGEN         { P().AddWarning("Fixed function TexGen used; it doesn't do anything now"); }
    | MATRIX NAME                   { P().WarnTextureMatrix($2); }
    | LIGHTMAPMODE
    ;

/* ---- Shader body: categories nest, subshaders hold passes */
shader_items
    : %empty
    | shader_items shader_item
    ;
shader_item
    : category
    | subshader
    | FALLBACK STRING               { P().SetFallback($2); }
    | FALLBACK STRING ',' NUMBER    { P().SetFallback($2); }
    | FALLBACK OFF                  { P().SetFallbackOff(); }
    | DEPENDENCY STRING '=' STRING  { P().AddDependency($2, $4); }
    | CUSTOMEDITOR STRING           { P().SetCustomEditor($2); }
    ;
category
    : CATEGORY '{'                  { P().PushState(); }
      state_commands shader_items '}' { P().PopState(); }
    ;
subshader
    : SUBSHADER '{'                 { P().PushState(); P().BeginSubShader(); }
      state_commands passes '}'     { P().EndSubShader(); P().PopState(); }
    ;
passes
    : any_pass
    | passes state_commands any_pass
    ;
any_pass
    : pass
    | USEPASS STRING                { P().AddUsePass($2); }
    | grabpass
    ;
pass
    : PASS '{'                      { P().PushState(); P().BeginPass(); }
      state_commands texture_stages '}' { P().EndPass(); P().PopState(); }
    ;
grabpass
    : GRABPASS '{'                  { P().BeginGrabPass(); }
      grab_items '}'                { P().EndGrabPass(); }
    ;
grab_items
    : %empty
    | grab_items grab_item
    ;
grab_item
    : TAGS '{' tags '}'
    | NAME_KEYWORD STRING           { P().SetGrabPassName($2); }
    | STRING                        { P().SetGrabPassTexture($1); }
    ;
tags
    : %empty
    | tags IDENT '=' IDENT          { P().AddTag($2, $4); }
    | tags STRING '=' STRING        { P().AddTag($2, $4); }
    ;

/* ---- State commands */
state_commands
    : %empty
    | state_commands state_command
    ;
state_command
    : LOD NUMBER                    { P().Top().lod = Tessary::ParserNumberToInt($2); }
    | NAME_KEYWORD STRING           { P().SetStateName($2); }
    | TAGS '{' tags '}'
    | BINDCHANNELS '{' channel_bindings '}'
    | MATERIAL '{'                  { P().PushState(); }
      material_items '}'            { P().PopBlockState(Tessary::ShaderParseContext::kMaterialBlock); }
    | FOG '{'                       { P().PushState(); }
      fog_items '}'                 { P().PopBlockState(Tessary::ShaderParseContext::kFogBlock); }
    | STENCIL '{'                   { P().PushState(); }
      stencil_items '}'             { P().PopBlockState(Tessary::ShaderParseContext::kStencilBlock); }
    | COLOR color                   { P().Top().color = $2; }
    | LIGHTING ON                   { P().Top().lighting = true; }
    | LIGHTING OFF                  { P().Top().lighting = false; }
    | SEPARATESPECULAR ON           { P().Top().separateSpecular = true; }
    | SEPARATESPECULAR OFF          { P().Top().separateSpecular = false; }
    | ALPHATOMASK switch_value      { P().Top().alphaToMask = $2; }
    | ZWRITE switch_value           { P().Top().zWrite = $2; }
    | ZTEST COMPARE                 { P().Top().zTest = Tessary::FloatVal::Literal($2); }
    | ZTEST NAME                    { P().Top().zTest = P().PropertyValue($2); }
    | ZTEST ON                      { P().Top().zTest = Tessary::FloatVal::Literal(4); }
    | ZTEST OFF                     { P().Top().zTest = Tessary::FloatVal::Literal(0); }
    | COLORMATERIAL_KEYWORD COLORMATERIAL { P().Top().colorMaterial = $2; }
    | COLORMASK NAME                { P().Top().colorMask = P().PropertyValue($2); }
    | COLORMASK MASK                { P().Top().colorMask = Tessary::FloatVal::Literal($2); }
    | COLORMASK OFF                 { P().Top().colorMask = Tessary::FloatVal::Literal(0); }
    | ALPHATEST COMPARE value       { P().Top().alphaTestFunction = $2; P().Top().alphaTestReference = $3; }
    | ALPHATEST NAME value          { P().ReleaseText($2); P().Top().alphaTestFunction = 0; P().Top().alphaTestReference = $3; }
    | ALPHATEST ON value            { P().Top().alphaTestFunction = 4; P().Top().alphaTestReference = $3; }
    | ALPHATEST OFF                 { P().Top().alphaTestFunction = 0; }
    | CULL CULLFACE                 { P().Top().cull = Tessary::FloatVal::Literal($2); }
    | CULL NAME                     { P().Top().cull = P().PropertyValue($2); }
    | CULL OFF                      { P().Top().cull = Tessary::FloatVal::Literal(0); }
    | BLEND blend_factor blend_factor {
          Tessary::ParserShaderState& state = P().Top();
          state.srcBlend = state.srcBlendAlpha = $2;
          state.dstBlend = state.dstBlendAlpha = $3; }
    | BLEND blend_factor blend_factor ',' blend_factor blend_factor {
          Tessary::ParserShaderState& state = P().Top();
          state.srcBlend = $2; state.dstBlend = $3;
          state.srcBlendAlpha = $5; state.dstBlendAlpha = $6; }
    | BLEND OFF {
          Tessary::ParserShaderState& state = P().Top();
          state.srcBlend = state.srcBlendAlpha = Tessary::FloatVal::Literal(1);
          state.dstBlend = state.dstBlendAlpha = Tessary::FloatVal::Literal(0); }
    | BLENDOP_KEYWORD blend_op      { P().Top().blendOp = P().Top().blendOpAlpha = $2; }
    | BLENDOP_KEYWORD blend_op ',' blend_op { P().Top().blendOp = $2; P().Top().blendOpAlpha = $4; }
    | OFFSET value ',' value        { P().Top().offsetFactor = $2; P().Top().offsetUnits = $4; }
    | GPUPROGRAMID NUMBER           { P().Top().gpuProgramID = Tessary::ParserNumberToInt($2); }
    | program
    ;
switch_value
    : NAME                          { $$ = P().PropertyValue($1); }
    | ON                            { $$ = Tessary::FloatVal::Literal(1); }
    | OFF                           { $$ = Tessary::FloatVal::Literal(0); }
    ;
blend_factor
    : BLENDFACTOR                   { $$ = Tessary::FloatVal::Literal($1); }
    | NAME                          { $$ = P().PropertyValue($1); }
    ;
blend_op
    : BLENDOP                       { $$ = Tessary::FloatVal::Literal($1); }
    | NAME                          { $$ = P().PropertyValue($1); }
    ;
value
    : NUMBER                        { $$ = Tessary::FloatVal::Literal($1); }
    | NAME                          { $$ = P().PropertyValue($1); }
    ;
color
    : '(' value ',' value ',' value ')' {
          $$ = Tessary::ColorVal{{$2, $4, $6, Tessary::FloatVal::Literal(1)}, -1}; }
    | '(' value ',' value ',' value ',' value ')' {
          $$ = Tessary::ColorVal{{$2, $4, $6, $8}, -1}; }
    | NAME                          { $$ = P().PropertyColor($1); }
    ;
channel_bindings
    : %empty
    | channel_bindings BIND STRING ',' CHANNEL { P().AddChannelBinding($3, $5); }
    ;
material_items
    : %empty
    | material_items AMBIENT color  { P().Top().ambient = $3; }
    | material_items DIFFUSE color  { P().Top().diffuse = $3; }
    | material_items SPECULAR color { P().Top().specular = $3; }
    | material_items EMISSION color { P().Top().emission = $3; }
    | material_items SHININESS value { P().Top().shininess = $3; }
    ;
fog_items
    : %empty
    | fog_items COLOR color         { P().Top().fogColor = $3; }
    | fog_items MODE FOGMODE        { P().Top().fogMode = $3; }
    | fog_items DENSITY value       { P().Top().fogDensity = $3; }
    | fog_items RANGE value ',' value { P().Top().fogStart = $3; P().Top().fogEnd = $5; }
    ;
stencil_items
    : %empty
    | stencil_items REF value       { P().Top().stencilRef = $3; }
    | stencil_items READMASK value  { P().Top().stencilReadMask = $3; }
    | stencil_items WRITEMASK value { P().Top().stencilWriteMask = $3; }
    | stencil_items COMP compare_value       { P().Top().stencilOps[Tessary::kStencilBothFaces].comp = $3; }
    | stencil_items PASS stencil_op_value    { P().Top().stencilOps[Tessary::kStencilBothFaces].pass = $3; }
    | stencil_items FAIL stencil_op_value    { P().Top().stencilOps[Tessary::kStencilBothFaces].fail = $3; }
    | stencil_items ZFAIL stencil_op_value   { P().Top().stencilOps[Tessary::kStencilBothFaces].zFail = $3; }
    | stencil_items COMPFRONT compare_value  { P().Top().stencilOps[Tessary::kStencilFrontFaces].comp = $3; }
    | stencil_items PASSFRONT stencil_op_value { P().Top().stencilOps[Tessary::kStencilFrontFaces].pass = $3; }
    | stencil_items FAILFRONT stencil_op_value { P().Top().stencilOps[Tessary::kStencilFrontFaces].fail = $3; }
    | stencil_items ZFAILFRONT stencil_op_value { P().Top().stencilOps[Tessary::kStencilFrontFaces].zFail = $3; }
    | stencil_items COMPBACK compare_value   { P().Top().stencilOps[Tessary::kStencilBackFaces].comp = $3; }
    | stencil_items PASSBACK stencil_op_value { P().Top().stencilOps[Tessary::kStencilBackFaces].pass = $3; }
    | stencil_items FAILBACK stencil_op_value { P().Top().stencilOps[Tessary::kStencilBackFaces].fail = $3; }
    | stencil_items ZFAILBACK stencil_op_value { P().Top().stencilOps[Tessary::kStencilBackFaces].zFail = $3; }
    ;
compare_value
    : COMPARE                       { $$ = Tessary::FloatVal::Literal($1); }
    | NAME                          { $$ = P().PropertyValue($1); }
    ;
stencil_op_value
    : STENCILOP                     { $$ = Tessary::FloatVal::Literal($1); }
    | NAME                          { $$ = P().PropertyValue($1); }
    ;

/* ---- Texture stages */
texture_stages
    : %empty
    | texture_stages texture_stage
    ;
texture_stage
    : SETTEXTURE stage_texture opt_stage_block { P().EndTextureStage(); }
    ;
stage_texture
    : NAME                          { P().BeginTextureStage($1); }
    ;
opt_stage_block
    : %empty
    | '{' stage_items '}'
    ;
stage_items
    : %empty
    | stage_items stage_item
    ;
stage_item
    : CONSTANTCOLOR color           { P().Stage().constantColor = $2; P().Stage().hasConstantColor = true; }
    | COMBINE combiner              { P().Stage().colorCombiner = P().Stage().alphaCombiner = $2; }
    | COMBINE combiner ',' combiner {
          P().Stage().colorCombiner = $2;
          P().Stage().alphaCombiner = Tessary::ForceCombinerAlpha($4); }
    | MATRIX NAME                   { P().SetStageMatrix($2); }
    ;
combiner
    : operand scale                 { $$ = MakeCombiner($1, Tessary::kCombinerReplace, 0, $2); }
    | operand combine_op operand scale { $$ = MakeCombiner($1, $2, $3, $4); }
    | operand '*' operand scale     { $$ = MakeCombiner($1, Tessary::kCombinerMultiply, $3, $4); }
    | operand '*' operand '+' operand scale {
          $$ = MakeCombiner($1, Tessary::kCombinerMultiplyAdd + $3, $5, $6); }
    | operand '*' operand '+' '-' operand scale {
          $$ = MakeCombiner($1, RemovedCombiner("*+-", Tessary::kCombinerMultiplyAdd + $3), $6, $7); }
    | operand '*' operand '-' operand scale {
          $$ = MakeCombiner($1, RemovedCombiner("*-", Tessary::kCombinerMultiplyAdd + $3), $5, $6); }
    ;
combine_op
    : '+'                           { $$ = Tessary::kCombinerAdd; }
    | '+' '-'                       { $$ = RemovedCombiner("+-", Tessary::kCombinerAdd); }
    | '-'                           { $$ = Tessary::kCombinerSubtract; }
    | DOT3                          { $$ = RemovedCombiner("dot3", Tessary::kCombinerAdd); }
    | DOT3RGBA                      { $$ = RemovedCombiner("dot3rgba", Tessary::kCombinerAdd); }
    | LERP '(' SOURCE ')'           { $$ = Tessary::kCombinerLerp + $3; }
    ;
operand
    : SOURCE                        { $$ = $1; }
    | ONE '-' SOURCE                { $$ = Tessary::kCombinerSourceOneMinus + $3; }
    ;
scale
    : %empty                        { $$ = 1; }
    | DOUBLE                        { $$ = 2; }
    | QUAD                          { $$ = 4; }
    ;

/* ---- Programs: one block per program kind, one subprogram per platform */
program
    : PROGRAM program_kind '{' subprograms '}' { P().EndProgram(); }
    ;
program_kind
    : STRING                        { P().BeginProgram($1); }
    ;
subprograms
    : %empty
    | subprograms subprogram
    ;
subprogram
    : SUBPROGRAM subprogram_platform '{' body_items '}' { P().EndSubProgram(); }
    ;
subprogram_platform
    : %empty                        { P().BeginSubProgram(nullptr); }
    | STRING                        { P().BeginSubProgram($1); }
    ;
body_items
    : %empty
    | body_items body_item
    ;
body_item
    : STRING                        { P().SetProgramText($1); }
    | GPUPROGRAMINDEX NUMBER {
          if (P().SubProgram() != nullptr)
              P().SubProgram()->gpuProgramIndex = Tessary::ParserNumberToInt($2); }
    | BIND STRING CHANNEL           { P().BindSubProgramChannel($2, $3); }
    | KEYWORDS '{' keywords '}'
    | FLOAT NUMBER NAME             { P().AddValueParameter(Tessary::kParserParamFloat, $2, $3, 1); }
    | VECTOR NUMBER NAME            { P().AddValueParameter(Tessary::kParserParamFloat, $2, $3, 4); }
    | VECTOR NUMBER NAME NUMBER     { P().AddValueParameter(Tessary::kParserParamFloat, $2, $3, Tessary::ParserNumberToInt($4)); }
    | SCALARINT NUMBER NAME         { P().AddValueParameter(Tessary::kParserParamInt, $2, $3, 1); }
    | VECTORINT NUMBER NAME NUMBER  { P().AddValueParameter(Tessary::kParserParamInt, $2, $3, Tessary::ParserNumberToInt($4)); }
    | SCALARBOOL NUMBER NAME        { P().AddValueParameter(Tessary::kParserParamBool, $2, $3, 1); }
    | VECTORBOOL NUMBER NAME NUMBER { P().AddValueParameter(Tessary::kParserParamBool, $2, $3, Tessary::ParserNumberToInt($4)); }
    | SCALARHALF NUMBER NAME        { P().AddValueParameter(Tessary::kParserParamHalf, $2, $3, 1); }
    | VECTORHALF NUMBER NAME NUMBER { P().AddValueParameter(Tessary::kParserParamHalf, $2, $3, Tessary::ParserNumberToInt($4)); }
    | SCALARSHORT NUMBER NAME       { P().AddValueParameter(Tessary::kParserParamShort, $2, $3, 1); }
    | VECTORSHORT NUMBER NAME NUMBER { P().AddValueParameter(Tessary::kParserParamShort, $2, $3, Tessary::ParserNumberToInt($4)); }
    | MATRIX NUMBER NAME            { P().AddMatrixParameter(Tessary::kParserParamFloat, $2, $3, 4); }
    | MATRIX NUMBER NAME NUMBER     { P().AddMatrixParameter(Tessary::kParserParamFloat, $2, $3, Tessary::ParserNumberToInt($4)); }
    | MATRIXHALF NUMBER NAME        { P().AddMatrixParameter(Tessary::kParserParamHalf, $2, $3, 4); }
    | MATRIXHALF NUMBER NAME NUMBER { P().AddMatrixParameter(Tessary::kParserParamHalf, $2, $3, Tessary::ParserNumberToInt($4)); }
    | SETTEXTURE NUMBER NAME TEXDIM { P().AddTextureParameter($3, $4, true, $2, false, 0); }
    | SETTEXTURE NUMBER NAME TEXDIM NUMBER { P().AddTextureParameter($3, $4, true, $2, true, $5); }
    | SETTEXTURE NAME TEXDIM        { P().AddTextureParameter($2, $3, false, 0, false, 0); }
    | CONSTBUFFER STRING NUMBER     { P().AddConstantBuffer($2, $3); }
    | BINDCB STRING NUMBER          { P().AddConstantBufferBinding($2, $3); }
    | SETBUFFER NUMBER NAME         { P().AddBufferParameter($2, $3); }
    ;
keywords
    : %empty
    | keywords STRING               { P().AddKeyword($2); }
    ;

%%

namespace Tessary
{
int RunShaderGrammar()
{
    return tessary_yyparse();
}

const char* GetShaderTokenName(int32_t kind)
{
    const yysymbol_kind_t symbol = YYTRANSLATE(kind);
    return symbol != YYSYMBOL_YYUNDEF ? yytname[symbol] : "";
}
}
