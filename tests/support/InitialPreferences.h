#pragma once

// The preferences (forPlefs) as they are when the program starts, kept so that every test can
// begin from them. The test main remembers them before the first test runs; restore() writes them
// back through the module's public globals.
namespace InitialPreferences {

// Takes the picture; later calls keep the first one.
void remember();
// Puts every preference back to its value at program start.
void restore();

} // namespace InitialPreferences
