// The platform step that chooses the surface under each fighter and applies the hazard
// platforms, the drawing of the platforms, and the installation of a field's starting layout.
#pragma once

// Writes the layout of `fieldType` into `platforms`, with its `gravity`; `tempo` and
// `scrollStep` start at 0 (and field 6's object is cleared).
void InstallFieldLayout();
// For each side, the last platform in table order under the fighter's feet gives `floorY`;
// a hazard platform close under the feet hurts a fighter that is not already hurt.
void RunPlatformStep();
// Draws the sixteen platforms in table order: filled boxes or pictures by `kind`.
void DrawPlatforms();
