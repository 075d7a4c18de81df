// The same environment as the cargo tests.
#include "jpegutility/cargo/testsupport/jpegtestenv.cpp"
