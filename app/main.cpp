// The program's entry.
#include "app/shell/sprigapp.h"

int main(int argc, char **argv) { return WinMain(argc, argv); }
