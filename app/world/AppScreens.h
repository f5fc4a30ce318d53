#pragma once

namespace lirvo::world {

// The screens whose classes are built, registered with the screen factory
// under their class names; the others stay placeholders. The program does
// this once before the app launches (the shell cannot see the screens built
// on top of it); a test that drives the launcher in its own process chooses
// for itself.
void registerBuiltScreens();

} // namespace lirvo::world
