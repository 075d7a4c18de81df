// The common library's start and end, called once by the program (and by test mains) in place of
// constructors of global objects.
#pragma once

// Reads the screen's resolution into the DPI helper, records the library's own module for its
// resources, and installs the allocation-failure handler; a second call does nothing.
void ucwInitializeLibrary();
// Puts the previous allocation-failure handler back.
void ucwTerminateLibrary();
