/*
 * Answers 0 whatever the argument, so callers see the installer as not started.
 */
#include "app/shell/servicestandins.h"

int StartSwatchloader(int) { return 0; }

