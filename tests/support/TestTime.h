#pragma once

#include <QtGlobal>

// Time bounds of tests that measure the program's own speed. A sanitizer
// build runs several times slower; its runs set VELMORA_TEST_TIME_SCALE so
// that a bound keeps its meaning there instead of failing on the build.
namespace TestTime {

inline int scaled(int ms)
{
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("VELMORA_TEST_TIME_SCALE", &ok);
    return ok && scale > 1 ? ms * scale : ms;
}

} // namespace TestTime
