#pragma once
// ShaderPropertyName: a shader property, texture slot or program parameter
// name interned as a 32-bit ID, so that lookups compare integers.
//
//   ID -1 (all bits set)  not initialised, named "<noninit>"
//   top bits 00           ordinary name: index into the name list
//   top bits 01           built-in vector: low 30 bits = its index
//   top bits 10           built-in matrix
//   top bits 11           built-in texture
//
// Built-in names (BuiltinShaderParamNames.h) never enter the name list.
// Names compare byte-wise and case-sensitively.
//
// The interning table exists between the property-name module's start-up
// and shutdown (InitializeShaderPropertyNames / CleanupShaderPropertyNames,
// registered as a run-time initialise and clean-up pair). A variable of
// static storage may be interned earlier, from its static initialiser: it
// reads -1 until the start-up resolves it, in the order such names were
// interned. Every start-up resolves them again, so their IDs stay right
// when the engine is started more than once.
//
// Threads: interning happens on the main thread (loading, static
// initialisation) without a lock; IDs are plain integers that any thread
// may read, and GetName may be called while nothing is being interned.

#include <cstdint>

class ShaderPropertyName
{
public:
    enum : int32_t
    {
        kNotInitialized = -1,
        kBuiltinVectorMask = 1 << 30,
        kBuiltinMatrixMask = int32_t(2u << 30),
        kBuiltinTextureMask = int32_t(3u << 30),
        kBuiltinTypeMask = int32_t(3u << 30),
        kBuiltinIndexMask = (1 << 30) - 1,
    };

    constexpr ShaderPropertyName() : index(kNotInitialized) {}
    constexpr explicit ShaderPropertyName(int32_t id) : index(id) {}
    // For variables of static storage: interned now, or at the module's
    // start-up when it has not started yet.
    explicit ShaderPropertyName(const char* text) : index(kNotInitialized) { Init(text); }

    // Interns the text and stores its ID. Before start-up the variable is
    // queued (it must then have static storage; the text is copied). A null
    // text leaves the name not initialised.
    void Init(const char* text);

    // "<noninit>" for -1 and for an ordinary index outside the list.
    const char* GetName() const { return GetName(index); }
    static const char* GetName(int32_t id);

    int32_t GetID() const { return index; }
    bool IsValid() const { return index != kNotInitialized; }
    bool IsBuiltin() const { return index != kNotInitialized && (index & kBuiltinTypeMask) != 0; }
    bool IsBuiltinVector() const { return (index & kBuiltinTypeMask) == kBuiltinVectorMask; }
    bool IsBuiltinMatrix() const { return (index & kBuiltinTypeMask) == kBuiltinMatrixMask; }
    bool IsBuiltinTexture() const { return index != kNotInitialized && (index & kBuiltinTypeMask) == kBuiltinTextureMask; }
    int32_t BuiltinIndex() const { return index & kBuiltinIndexMask; }

    bool operator==(const ShaderPropertyName& other) const { return index == other.index; }
    bool operator!=(const ShaderPropertyName& other) const { return index != other.index; }
    bool operator<(const ShaderPropertyName& other) const { return index < other.index; }

    int32_t index;
};

// The 28-bit hash names are found by: the standard CRC-32 of the text's
// bytes, low 28 bits.
uint32_t ComputeShaderPropertyNameHash(const char* text);
// The ID of the ordinary or built-in name whose text has the hash, -1 when
// none has (or before start-up); the last match in byte-wise name order
// wins.
int32_t FindShaderPropertyNameByHash(uint32_t hash);

// The ID of the text, interned now: for records that keep IDs outside
// static variables (program parameters, sheet companions). -1 for null;
// before the module has started -1 with a logged error, since the table
// that would give the ID does not exist yet.
int32_t InternShaderPropertyName(const char* text);

// The native side of the script call Shader.PropertyToID: null gives -1,
// otherwise the interned ID of the UTF-8 name. Before the property-name
// module has started the name cannot be interned: an error is logged and
// the result is -1.
int32_t PropertyToID(const char* utf8Name);

// The property-name module. Start-up creates the table and interns every
// queued name in queue order; shutdown frees the copied texts and the
// table and sets the queued variables back to -1. Both are run by the
// run-time initialise and clean-up registry; tests may call them directly.
void InitializeShaderPropertyNames();
void CleanupShaderPropertyNames();
bool AreShaderPropertyNamesInitialized();
// Ordinary names interned so far (the size of the name list).
int32_t GetShaderPropertyNameCount();
