#pragma once
// The character-controller manager of a scene. Nothing in this engine makes
// a controller, so the manager only records its scene.

#include <cstdint>

class PxScene;

class PxControllerManager
{
public:
    PxScene& getScene() const { return m_Scene; }
    uint32_t getNbControllers() const { return 0; }
    void release();

private:
    friend PxControllerManager* PxCreateControllerManager(PxScene& scene);
    explicit PxControllerManager(PxScene& scene) : m_Scene(scene) {}
    PxScene& m_Scene;
};

PxControllerManager* PxCreateControllerManager(PxScene& scene);
