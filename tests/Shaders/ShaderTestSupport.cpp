#include <gtest/gtest.h>

#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
// Program parameters and sheets intern names: the table lives for the whole
// run, as it does between the engine's start-up and shutdown.
class PropertyNameTable : public testing::Environment
{
public:
    void SetUp() override { InitializeShaderPropertyNames(); }
    void TearDown() override { CleanupShaderPropertyNames(); }
};

testing::Environment* const s_PropertyNameTable = testing::AddGlobalTestEnvironment(new PropertyNameTable);
}
