// Parvela.exe: the phone's loader calls the entry function with the command line.
#include <chat/screens/win_main.h>

#include <device/entry.h>

int main(int argc, char** argv) { return device::run_win_main(argc, argv, WinMain); }
