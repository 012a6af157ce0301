// The parameters of a linked GLSL program: read back from GL into the
// engine's GpuProgramParameters once after linking, and written from a
// parameter buffer at every draw.

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ComputeProgramResources.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/GpuProgramSourceText.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// Value type codes of the layout's vector parameters.
enum
{
    // Zero is the one code ApplyGpuProgram treats as float data; int, bool and uint values all
    // pass true as the second argument of the uniform cache's Set.
    kValueFloat = 0,
    kValueInt = 1,
    kValueBool = 2,
    kValueUInt = 5,
};

// Arrays declared with 8 more bytes leave room for an element suffix: a name of up to 1023
// characters plus "[98]" and the terminating zero takes 1028 of 1032 bytes.
constexpr GLsizei kNameBufferSize = 1024;
// Element indexes therefore run from 0 to 98 and never need more than two digits.
constexpr int32_t kMaxArraySize = 99;

struct AliasGLES
{
    const char* legacyName;
    const char* engineName;
};

// Names are compared whole, so "gl_ModelViewMatrix" cannot match the longer
// "gl_ModelViewMatrixTranspose" and the order of rows does not matter. A "gl_" uniform needs a row
// here to be registered at all, because FillParamsFromProgramGLES skips names that still start
// with "gl_" after the lookup.
const AliasGLES kBuiltinAliases[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"_glesLightSource[0].diffuse", "tavix_LightColor0"},
    {"_glesLightSource[1].diffuse", "tavix_LightColor1"},
    {"_glesLightSource[2].diffuse", "tavix_LightColor2"},
    {"_glesLightSource[3].diffuse", "tavix_LightColor3"},
    {"_glesLightSource[0].position", "tavix_LightPosition0"},
    {"_glesLightSource[1].position", "tavix_LightPosition1"},
    {"_glesLightSource[2].position", "tavix_LightPosition2"},
    {"_glesLightSource[3].position", "tavix_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "tavix_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "tavix_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "tavix_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "tavix_SpotDirection3"},
    {"_glesLightSource[0].atten", "tavix_LightAtten0"},
    {"_glesLightSource[1].atten", "tavix_LightAtten1"},
    {"_glesLightSource[2].atten", "tavix_LightAtten2"},
    {"_glesLightSource[3].atten", "tavix_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};
// Five matrices, four lights with four fields each, and the ambient colour: 5 + 16 + 1 = 22.
// Adding or removing a row means changing this number.
static_assert(sizeof(kBuiltinAliases) / sizeof(kBuiltinAliases[0]) == 22);

constexpr char kDepthComparePrefix[] = "hlslcc_zcmp";
constexpr size_t kDepthComparePrefixLength = sizeof(kDepthComparePrefix) - 1;

// The length test comes first, so a text shorter than the suffix is never read before its start.
bool EndsWith(const char* text, size_t length, const char* suffix)
{
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

// One uniform as read back, with the name buffer that array handling edits.
struct UniformRecord
{
    char glName[kNameBufferSize + 8];
    // Points either into the alias table or at glName of this same record. In the second case an
    // edit of glName changes this name too, and a copied record would still point into the one it
    // was copied from, so records are passed by reference.
    const char* registrationName;
    // A GL location for a default block uniform. Where GL reports no location and uniform buffers
    // exist, it holds the byte offset inside the block or counter buffer instead.
    GLint location;
    // -1 for a uniform with a location, otherwise the index of its uniform block, or of its atomic
    // counter buffer when it is in no block.
    int32_t constantBuffer;
    int32_t arraySize;
    size_t elementPosition;  // where the element index goes: the base name ends here
};

// "base[i]" from the base name in the record's buffer.
void FormatElementName(const UniformRecord& uniform, int32_t element, char (&out)[kNameBufferSize + 8])
{
    // The precision cuts the name at elementPosition. With glName "F0" and elementPosition 1,
    // element 2 gives "F[2]", the form GL looks up.
    std::snprintf(out, sizeof(out), "%.*s[%d]", int(uniform.elementPosition), uniform.glName, element);
}

void FormatElementRegistration(const UniformRecord& uniform, int32_t element, char (&out)[kNameBufferSize + 8])
{
    // The same cut without brackets: "F0" and element 2 give "F2", the name the engine registers.
    std::snprintf(out, sizeof(out), "%.*s%d", int(uniform.elementPosition), uniform.glName, element);
}

// Registers a single vector once, but an array as one entry under its base name followed by one
// entry per element. "F[0]" of size 3 becomes "F", "F0", "F1" and "F2".
void AddVectorParamsGLES(ApiGLES& api, GLuint program, int32_t type, int32_t columns, const UniformRecord& uniform,
                         GpuProgramParameters& parameters, dynamic_array<int32_t>* usedNames)
{
    if (uniform.arraySize <= 1)
    {
        parameters.AddVectorParam(uniform.location, type, columns, uniform.registrationName, uniform.constantBuffer,
                                  usedNames);
        return;
    }
    char base[kNameBufferSize + 8];
    std::snprintf(base, sizeof(base), "%.*s", int(uniform.elementPosition), uniform.glName);
    // GL gives -1 here for a member of a uniform block, since such members have no location. That
    // result also selects how the element positions are found below.
    const GLint baseLocation = api.glGetUniformLocation(program, base);
    // A column count of 0 sets the whole-array entry apart from its elements, which carry the real
    // count.
    parameters.AddVectorParam(baseLocation != -1 ? baseLocation : uniform.location, type, 0, base,
                              uniform.constantBuffer, usedNames);
    char elementName[kNameBufferSize + 8];
    for (int32_t element = 0; element < uniform.arraySize; ++element)
    {
        FormatElementName(uniform, element, elementName);
        GLint location = api.glGetUniformLocation(program, elementName);
        // Without a location the record holds a byte offset, and elements lie 16 bytes apart as in
        // a std140 block: with the array at offset 32, element 2 is at 32 + 16 * 2 = 64.
        if (baseLocation == -1)
            location = uniform.location + 16 * element;
        // Overwrites the bracketed name in the same buffer, so the location lookup has to come
        // before this.
        FormatElementRegistration(uniform, element, elementName);
        parameters.AddVectorParam(location, type, columns, elementName, uniform.constantBuffer, usedNames);
    }
}

// Works like the vector version but adds no entry for the whole array: a matrix array becomes just
// its elements, named "F0", "F1" and so on, each at the location GL gives for "F[0]", "F[1]".
void AddMatrixParamsGLES(ApiGLES& api, GLuint program, int32_t rows, int32_t columns, const UniformRecord& uniform,
                         GpuProgramParameters& parameters, dynamic_array<int32_t>* usedNames)
{
    if (uniform.arraySize < 2)
    {
        parameters.AddMatrixParam(uniform.location, kValueFloat, uniform.registrationName, rows, columns,
                                  uniform.constantBuffer, usedNames);
        return;
    }
    char elementName[kNameBufferSize + 8];
    for (int32_t element = 0; element < uniform.arraySize; ++element)
    {
        FormatElementName(uniform, element, elementName);
        const GLint location = api.glGetUniformLocation(program, elementName);
        FormatElementRegistration(uniform, element, elementName);
        parameters.AddMatrixParam(location, kValueFloat, elementName, rows, columns, uniform.constantBuffer,
                                  usedNames);
    }
}

// The vector parameters' GL types: value type and column count.
bool GetVectorType(GLenum glType, int32_t& type, int32_t& columns)
{
    // On false both outputs keep the caller's values, and the caller goes on to test matrix,
    // sampler, image and counter types.
    switch (glType)
    {
    case GL_FLOAT: type = kValueFloat; columns = 1; return true;
    case GL_FLOAT_VEC2: type = kValueFloat; columns = 2; return true;
    case GL_FLOAT_VEC3: type = kValueFloat; columns = 3; return true;
    case GL_FLOAT_VEC4: type = kValueFloat; columns = 4; return true;
    case GL_INT: type = kValueInt; columns = 1; return true;
    case GL_INT_VEC2: type = kValueInt; columns = 2; return true;
    case GL_INT_VEC3: type = kValueInt; columns = 3; return true;
    case GL_INT_VEC4: type = kValueInt; columns = 4; return true;
    case GL_BOOL: type = kValueBool; columns = 1; return true;
    case GL_BOOL_VEC2: type = kValueBool; columns = 2; return true;
    case GL_BOOL_VEC3: type = kValueBool; columns = 3; return true;
    case GL_BOOL_VEC4: type = kValueBool; columns = 4; return true;
    case GL_UNSIGNED_INT: type = kValueUInt; columns = 1; return true;
    case GL_UNSIGNED_INT_VEC2: type = kValueUInt; columns = 2; return true;
    case GL_UNSIGNED_INT_VEC3: type = kValueUInt; columns = 3; return true;
    case GL_UNSIGNED_INT_VEC4: type = kValueUInt; columns = 4; return true;
    default: return false;
    }
}

// Shadow samplers share the dimension of their plain form. kTexDimNone tells the caller that the
// type is none of these samplers, so it tries images and counters next.
int32_t GetSamplerDimension(GLenum glType)
{
    switch (glType)
    {
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: return kTexDim2D;
    case GL_SAMPLER_3D: return kTexDim3D;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: return kTexDimCube;
    default: return kTexDimNone;
    }
}

bool IsImageType(GLenum glType)
{
    switch (glType)
    {
    case GL_IMAGE_2D:
    case GL_IMAGE_3D:
    case GL_IMAGE_CUBE:
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D:
    case GL_INT_IMAGE_3D:
    case GL_INT_IMAGE_CUBE:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: return true;
    default: return false;
    }
}

// An atomic counter named after the storage block it counts.
struct CounterRecord
{
    // The uniform's name without its "_counter" ending, so that it can be compared directly with a
    // storage block's name.
    char name[kNameBufferSize + 8];
    int32_t binding;
    int32_t offset;
};

// Asks for one property with room for one integer. The value starts at 0, so a query that writes
// nothing reads as 0.
GLint GetResourceInteger(ApiGLES& api, GLuint program, GLenum interface, GLuint index, GLenum property)
{
    GLint value = 0;
    api.glGetProgramResourceiv(program, interface, index, 1, &property, 1, nullptr, &value);
    return value;
}

// Copies the bytes instead of dereferencing, so the cursor needs no alignment, and moves the
// caller's cursor on by 4 bytes.
int32_t ReadInt(const uint8_t*& at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof(value));
    at += sizeof(value);
    return value;
}

// A value's size in a parameter buffer.
bool PacksAsMatrix(const GpuProgramParameters::ValueParameter& value)
{
    // True means the value fills 64 bytes in the buffer, false 16. Both loops of ApplyGpuProgram
    // step by this answer, so it has to agree with whatever wrote the buffer.
    return value.isMatrix != 0 || value.arraySize != 1;
}
}

// Tries the table first, then strips the depth compare prefix: "hlslcc_zcmp_ShadowMap" gives
// "_ShadowMap". That second result points into the caller's own text and lives no longer than it
// does. A null or unmatched name gives null.
const char* GetBuiltinParamAliasGLES(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const AliasGLES& alias : kBuiltinAliases)
        if (std::strcmp(name, alias.legacyName) == 0)
            return alias.engineName;
    if (std::strncmp(name, kDepthComparePrefix, kDepthComparePrefixLength) == 0)
        return name + kDepthComparePrefixLength;
    return nullptr;
}

// The program must be current, because sampler units are set with glUniform1i, which acts on the
// current program. The steps depend on their order: counter uniforms look up the bindings read in
// step 2, and storage blocks look up the counters collected from the uniforms.
void FillParamsFromProgramGLES(ApiGLES& api, GLuint program, GpuProgramParameters& parameters,
                               dynamic_array<int32_t>* usedNames)
{
    const GraphicsCaps& caps = api.GetCaps();
    const bool uniformBuffers = caps.gles.hasUniformBuffers;
    const bool compute = caps.hasComputeShaders;
    char name[kNameBufferSize + 8];

    // 1. Uniform blocks, each bound to the binding point of its index.
    if (uniformBuffers)
    {
        GLint blockCount = 0;
        api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        for (GLint block = 0; block < blockCount; ++block)
        {
            GLsizei length = 0;
            name[0] = '\0';
            api.glGetActiveUniformBlockName(program, GLuint(block), kNameBufferSize, &length, name);
            // Ends the name at the reported length, or at index 1023 if that length is out of
            // range. Together with the zero written before the call this leaves an empty name when
            // GL writes nothing.
            name[length >= 0 && length < kNameBufferSize ? length : kNameBufferSize - 1] = '\0';
            GLint size = 0;
            api.glGetActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            // Block 2 is bound to binding point 2, and the same number is registered below, so the
            // engine's record and the GL state agree.
            api.glUniformBlockBinding(program, GLuint(block), GLuint(block));
            parameters.AddConstantBuffer(name, size, block);
        }
    }

    // 2. Atomic counter buffer bindings.
    dynamic_array<int32_t>& counterBindings = parameters.GetAtomicCounterBindings();
    // Cleared before filling, since the uniforms index this list by GL's counter buffer index and
    // leftover entries would shift it. Without compute support the list stays as it was.
    if (compute)
    {
        counterBindings.clear();
        GLint bufferCount = 0;
        api.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &bufferCount);
        for (GLint buffer = 0; buffer < bufferCount; ++buffer)
            counterBindings.push_back(
                GetResourceInteger(api, program, GL_ATOMIC_COUNTER_BUFFER, GLuint(buffer), GL_BUFFER_BINDING));
    }

    // 3. Uniforms.
    dynamic_array<CounterRecord> counters(kMemTempAlloc);
    GLint uniformCount = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    // One record serves all uniforms. Its name buffer is overwritten on each pass, so pointers
    // into it are good for the current uniform only.
    UniformRecord uniform;
    for (GLint index = 0; index < uniformCount; ++index)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum glType = 0;
        uniform.glName[0] = '\0';
        api.glGetActiveUniform(program, GLuint(index), kNameBufferSize, &length, &arraySize, &glType, uniform.glName);
        const size_t nameLength = length >= 0 && length < kNameBufferSize ? size_t(length) : kNameBufferSize - 1;
        uniform.glName[nameLength] = '\0';

        // The alias is looked up before the "gl_" test, so "gl_ModelViewMatrix" goes on as
        // "glstate_matrix_modelview0" while a built-in without an alias is skipped.
        const char* alias = GetBuiltinParamAliasGLES(uniform.glName);
        uniform.registrationName = alias != nullptr ? alias : uniform.glName;
        // GL's own uniforms, unless an alias names what they stand for.
        if (std::strncmp(uniform.registrationName, "gl_", 3) == 0)
            continue;

        // Uses GL's own name, not the alias, which GL does not know.
        uniform.location = api.glGetUniformLocation(program, uniform.glName);
        uniform.constantBuffer = -1;
        // Members of uniform blocks and atomic counters have no location, so position and owner
        // are read as offset and block index. The block index stays -1 for an atomic counter,
        // which leads to the counter buffer query below.
        if (uniform.location == -1 && uniformBuffers)
        {
            const GLuint uniformIndex = GLuint(index);
            GLint offset = -1, block = -1;
            api.glGetActiveUniformsiv(program, 1, &uniformIndex, GL_UNIFORM_OFFSET, &offset);
            api.glGetActiveUniformsiv(program, 1, &uniformIndex, GL_UNIFORM_BLOCK_INDEX, &block);
            uniform.location = offset;
            uniform.constantBuffer = block;
            // ES has the uniform's counter buffer only as a resource property.
            if (block < 0 && compute)
                uniform.constantBuffer =
                    GetResourceInteger(api, program, GL_UNIFORM, uniformIndex, GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }

        // 4. Arrays: "F[0]" is handled as "F0" with its element index at the 0.
        uniform.arraySize = arraySize;
        // For a name without "[0]" the base is the whole name, so element suffixes are added at
        // its end.
        uniform.elementPosition = nameLength;
        bool endsWithZeroIndex = false;
        if (IsArrayUniformName(uniform.glName, int32_t(nameLength), arraySize, &endsWithZeroIndex))
        {
            // A larger array is reported but still registered in part: size 150 becomes 99, which
            // covers elements 0 to 98.
            if (uniform.arraySize > kMaxArraySize)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                uniform.arraySize = kMaxArraySize;
            }
            if (endsWithZeroIndex)
            {
                // For "F[0]" the length is 4: index 1 becomes '0' and index 2 the terminator,
                // giving "F0" with elementPosition 1. A registrationName that points at this
                // buffer now reads "F0" as well.
                uniform.glName[nameLength - 3] = '0';
                uniform.glName[nameLength - 2] = '\0';
                uniform.elementPosition = nameLength - 3;
            }
        }

        // 5-9. By type.
        int32_t type = 0, columns = 0;
        const int32_t dimension = GetSamplerDimension(glType);
        if (GetVectorType(glType, type, columns))
            AddVectorParamsGLES(api, program, type, columns, uniform, parameters, usedNames);
        else if (glType == GL_FLOAT_MAT3 || glType == GL_FLOAT_MAT4)
        {
            const int32_t size = glType == GL_FLOAT_MAT3 ? 3 : 4;
            AddMatrixParamsGLES(api, program, size, size, uniform, parameters, usedNames);
        }
        else if (dimension != kTexDimNone)
        {
            // The number of textures registered so far is the next unit, so the first sampler gets
            // unit 0 and the next gets 1. The unit is written into the program here, once, and
            // registered under the same number.
            const int32_t unit = int32_t(parameters.GetTextureParams().size());
            api.glUniform1i(uniform.location, unit);
            parameters.AddTextureParam(unit, -1, uniform.registrationName, dimension, usedNames);
        }
        else if (IsImageType(glType))
        {
            // ES does not let glUniform1i set an image uniform; its unit comes from the shader's
            // binding layout, so it is read back instead of assigned.
            GLint binding = 0;
            api.glGetUniformiv(program, uniform.location, &binding);
            parameters.AddImageParam(uniform.glName, binding);
        }
        else if (glType == GL_UNSIGNED_INT_ATOMIC_COUNTER && compute && nameLength >= 9 &&
                 EndsWith(uniform.glName, nameLength, "_counter"))
        {
            // The test for at least 9 characters leaves one or more before the 8 of "_counter".
            // "Foo_counter" has 11, so the first 3 are kept and match a storage block named "Foo".
            CounterRecord counter;
            std::snprintf(counter.name, sizeof(counter.name), "%.*s", int(nameLength - 8), uniform.glName);
            const int32_t buffer = uniform.constantBuffer;
            // Turns the counter buffer's index into its GL binding point, or -1 if the index is
            // outside the list from step 2.
            counter.binding = buffer >= 0 && size_t(buffer) < counterBindings.size() ? counterBindings[size_t(buffer)] : -1;
            // A counter has no location, so this field carries its byte offset in the counter
            // buffer.
            counter.offset = uniform.location;
            counters.push_back(counter);
        }
    }

    // 4. Storage blocks, with the counter named after each.
    if (compute)
    {
        GLint blockCount = 0;
        api.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blockCount);
        for (GLint block = 0; block < blockCount; ++block)
        {
            GLsizei length = 0;
            name[0] = '\0';
            api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, GLuint(block), kNameBufferSize, &length,
                                         name);
            name[length >= 0 && length < kNameBufferSize ? length : kNameBufferSize - 1] = '\0';
            const GLint binding = GetResourceInteger(api, program, GL_SHADER_STORAGE_BLOCK, GLuint(block),
                                                     GL_BUFFER_BINDING);
            // These stay as the values for a block that has no counter of its name.
            int32_t counterBinding = -1, counterOffset = 0;
            for (const CounterRecord& counter : counters)
            {
                if (std::strcmp(counter.name, name) == 0)
                {
                    counterBinding = counter.binding;
                    counterOffset = counter.offset;
                    break;
                }
            }
            parameters.AddBufferParam(binding, name, usedNames, counterBinding, counterOffset);
        }
    }
}

// A program of 0 leaves the parameters untouched. Otherwise the program is made current before the
// fill, and MakeReady comes last, once all parameters are added.
void GlslGpuProgramGLES::FillParams(GLuint program, GpuProgramParameters& parameters,
                                    dynamic_array<int32_t>* usedNames)
{
    if (program == 0)
        return;
    UseProgram();
    FillParamsFromProgramGLES(Api(), program, parameters, usedNames);
    // There may be no device yet, in which case the buffer sizes are simply not announced.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
            device->SetConstantBufferInfo(buffer.name, buffer.size);
    parameters.MakeReady();
}

// Reads the buffer with one moving cursor in a fixed order: default block values, one list per
// constant buffer, textures, storage buffers. Each list of values or buffers ends with -1. Nothing
// in the stream gives a value's size; it follows from the parameter, so the buffer must have been
// written for these same parameters.
void GlslGpuProgramGLES::ApplyGpuProgram(const GpuProgramParameters& parameters, const uint8_t* buffer)
{
    if (m_Program == 0 || buffer == nullptr)
        return;
    UseProgram();
    // Has to run before the lists are read, because the positions in the buffer are indexes into
    // them.
    if (parameters.GetStatus() != GpuProgramParameters::kStatusReady)
        const_cast<GpuProgramParameters&>(parameters).MakeReady();
    ApiGLES& api = Api();
    const uint8_t* at = buffer;

    // 1. The default block's values.
    const GpuProgramParameters::ValueParameterList& values = parameters.GetValueParams();
    for (int32_t position = ReadInt(at); position != -1; position = ReadInt(at))
    {
        // An unknown position has no known size, so the cursor cannot move past it and the rest of
        // the buffer is given up. Values set before this point stay set.
        if (position < 0 || size_t(position) >= values.size())
        {
            ErrorString("GLSL program: a parameter buffer names a value the program does not have");
            return;
        }
        const GpuProgramParameters::ValueParameter& value = values[size_t(position)];
        const float* data = reinterpret_cast<const float*>(at);
        if (PacksAsMatrix(value))
        {
            if (value.rowCount == 3 && value.columnCount == 3)
            {
                // The buffer keeps a 3x3 matrix as columns of four floats, while GL wants nine
                // packed ones. Floats 3, 7 and 11 are the padding left out.
                const float upperLeft[9] = {data[0], data[1], data[2], data[4], data[5], data[6], data[8], data[9], data[10]};
                api.glUniformMatrix3fv(value.index, 1, GL_FALSE, upperLeft);
            }
            else
                api.glUniformMatrix4fv(value.index, 1, GL_FALSE, data);
            // A 3x3 matrix also takes the full 64 bytes, although only nine of its floats are
            // used.
            at += 64;
            continue;
        }
        // Vectors go through the uniform cache, unlike the matrices above. A single float still
        // fills a 16-byte slot, and columnCount tells how much of it counts.
        m_UniformCache.Set(value.columnCount, value.type != kValueFloat, value.index, data);
        at += 16;
    }

    // 2. One block per constant buffer, into the device's copies of them.
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    for (const GpuProgramParameters::ConstantBuffer& constantBuffer : parameters.GetConstantBuffers())
    {
        // With no device or no matching buffer, the list below is still walked without copying, so
        // that the cursor arrives at the next list.
        const int32_t entry = device != nullptr ? device->GetConstantBuffers().Find(constantBuffer.name,
                                                                                    constantBuffer.bindPoint,
                                                                                    uint32_t(constantBuffer.size))
                                                : -1;
        for (int32_t position = ReadInt(at); position != -1; position = ReadInt(at))
        {
            if (position < 0 || size_t(position) >= constantBuffer.values.size())
            {
                ErrorString("GLSL program: a parameter buffer names a value the program does not have");
                return;
            }
            const GpuProgramParameters::ValueParameter& value = constantBuffer.values[size_t(position)];
            const bool matrix = PacksAsMatrix(value);
            // Matrix columns are 16 bytes apart in a block, as in the buffer.
            const uint32_t bytes = matrix ? uint32_t(value.columnCount) * 16u : uint32_t(value.columnCount) * 4u;
            // In a constant buffer index is a byte offset, so a negative one has no place to copy
            // to. The size copied can be less than the step taken: a three-component vector copies
            // 12 bytes and moves 16, a matrix of three columns copies 48 and moves 64.
            if (entry >= 0 && bytes != 0 && value.index >= 0)
                device->GetConstantBuffers().SetData(entry, uint32_t(value.index), at, bytes);
            at += matrix ? 64 : 16;
        }
    }

    // 3. Textures.
    if (device != nullptr)
        at = ApplyTextureBlock(at, *device, kShaderFragment);
    else
    {
        // Without a device the texture records are stepped over so that the storage buffer list
        // can still be found. A negative count is taken as 0.
        const int32_t textureCount = ReadInt(at);
        at += size_t(textureCount > 0 ? textureCount : 0) * sizeof(GfxTextureBinding);
    }

    // 4. Storage buffers: {parameter, buffer} until -1, each at the
    // parameter's binding with its counter.
    const dynamic_array<GpuProgramParameters::BufferParameter>& bufferParams = parameters.GetBufferParams();
    for (int32_t position = ReadInt(at); position != -1; position = ReadInt(at))
    {
        // The buffer id is read before the position is checked, so both halves of the pair are
        // consumed together.
        const ComputeBufferID buffer = ComputeBufferID(ReadInt(at));
        if (position < 0 || size_t(position) >= bufferParams.size())
        {
            ErrorString("GLSL program: a parameter buffer names a buffer the program does not have");
            return;
        }
        const GpuProgramParameters::BufferParameter& param = bufferParams[size_t(position)];
        // An id of 0 binds nothing and leaves that binding point as it was.
        if (buffer != 0 && device != nullptr)
            device->BindStorageBuffer(buffer, param.index, MakeComputeCounterInfo(param.value0, param.value1), false,
                                      true, false);
    }
}
