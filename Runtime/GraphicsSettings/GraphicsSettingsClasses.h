/*
 * Declares the call that registers the graphics settings class.
 */
#pragma once

void RegisterGraphicsSettingsClasses();
