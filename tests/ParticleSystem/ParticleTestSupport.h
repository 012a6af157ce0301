#pragma once
// What the component tests share: systems on fresh game objects (taken down
// again after each test), and writing and reading an object through each
// kind of transfer.
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Serialize/TypeTree.h"

enum class ParticleReadKind
{
    kBinary,
    kSwapped,
    kVersioned
};

class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a Transform and a ParticleSystem (which adds its
    // renderer), under parent when given.
    ParticleSystem* MakeSystem(const char* name, GameObject* parent = nullptr, bool active = true);
    GameObject* MakeObject(const char* name, GameObject* parent = nullptr, bool active = true);
    static size_t ListedCount();

    std::vector<GameObject*> roots;
};

// A produced, reset object of class T outside any game object.
ParticleSystem* ProduceLooseSystem();
std::vector<uint8_t> WriteObject(Object& object);
void ReadObject(const std::vector<uint8_t>& bytes, Object& object, const TypeTree& tree, ParticleReadKind kind);
