/*
 * Declares the single call that registers the renderer classes.
 */
#pragma once

void RegisterRendererClasses();
