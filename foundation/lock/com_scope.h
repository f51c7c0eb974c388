#pragma once

// Undoes the thread's COM initialisation: the scope-exit action paired with CoInitializeEx.
void co_uninitialize();
