/*
 * Declares the call that registers the GI classes.
 */
#pragma once

void RegisterGIClasses();
