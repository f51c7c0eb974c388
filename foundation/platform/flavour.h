// Which deliverable this copy of the foundation serves. The program and the installer's setup
// library share the foundation; the setup library's copy differs in two places:
// - registry reads create the key they read (RegCreateKeyExW with KEY_READ instead of
//   RegOpenKeyExW), so reading a missing value leaves its key behind;
// - the path macros "%favorites%" and "%appdata%" are not recognised (they stay as text).
// The deliverable chooses once at start-up, before its first registry read or path expansion.
#pragma once

enum class Flavour {
    Program,
    SetupLibrary,
};

// Program until set.
Flavour foundation_flavour();
void set_foundation_flavour(Flavour flavour);
