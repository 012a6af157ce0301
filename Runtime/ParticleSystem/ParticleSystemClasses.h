#pragma once
// The particle system's class registrations (the class list calls it).
void RegisterParticleSystemClasses();
