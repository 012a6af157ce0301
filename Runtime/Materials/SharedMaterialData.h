#pragma once
// SharedMaterialData: a material's built state as render work reads it —
// the shader it was built from, the built properties, the material's
// keywords and the two hashes pass set-up uses. Reference-counted: render
// nodes hold it while a frame is prepared and drawn, and the material copies
// it before changing it whenever anybody else holds it (copy-on-write,
// Material::UnshareMaterialData). Made under "Material", 16-byte aligned.
//
// Threads: the count is atomic; a block others hold is read-only.

#include <cstdint>

#include "Runtime/Containers/ThreadSharedObject.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

class Shader;

class alignas(16) SharedMaterialData : public ThreadSharedObject
{
public:
    enum Flags : uint8_t
    {
        kPropertiesBuilt = 1,
        kHashesStale = 2,
    };

    SharedMaterialData();
    // A copy with a count of 1 (shader, properties, keywords, hashes, flags).
    explicit SharedMaterialData(const SharedMaterialData& other);
    ~SharedMaterialData() override;

    // A new block under "Material" holding one reference, the caller's.
    static SharedMaterialData* Create();
    static SharedMaterialData* CreateCopy(const SharedMaterialData& other);

    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    int32_t valuesHash = 0;
    int32_t renderStateKey = 0;
    uint8_t flags = 0;

    bool IsBuilt() const { return (flags & kPropertiesBuilt) != 0; }
    bool HashesStale() const { return (flags & kHashesStale) != 0; }

protected:
    void DeleteSelf() override;
};
