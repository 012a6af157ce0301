/*
 * Declares the call that registers the lighting classes at start-up.
 */
#pragma once

void RegisterLightingClasses();
