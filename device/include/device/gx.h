// gx.dll's input (GAPI): the program can take the phone's keys for itself. Here the keys always
// reach the window, so both calls only keep the state and succeed.
#pragma once

#include <device/base.h>

// Nonzero on success.
int GXOpenInput();
int GXCloseInput();
