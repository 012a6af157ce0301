#pragma once
// The text area's classes: Font, whose class start-up and clean-up start and
// end the font engine.

void RegisterTextRenderingClasses();
