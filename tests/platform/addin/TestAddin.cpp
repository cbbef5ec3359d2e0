// A stand-in for the add-in library: its registration entry point says which
// build of it ran, in the environment of the program that loaded it.

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) long DllRegisterServer()
{
    ::setenv("VELMORA_TEST_ADDIN", TEST_ADDIN_BUILD, 1);
    return 0;
}
