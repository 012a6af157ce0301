#pragma once
// The effects area's classes: Flare (121) and FlareLayer (124), whose class
// start-up makes the halo manager and fills the lights' halo and flare seam.

void RegisterEffectsClasses();
