// Which kind of phone this is: a keypad Smartphone or a touch-screen Pocket PC.
#pragma once

// True on a Smartphone: the platform type, lower-cased, is exactly "smartphone". Asked of the
// system and logged on the first call only; every later call returns the same answer.
bool static_capability_is_smartphone();
