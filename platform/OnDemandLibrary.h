#pragma once

#include <QtGlobal>

// Code that stands on a large outside library (mail, calendar files) lives in
// a module of its own beside the program's libraries, loaded the first time
// it is needed: a start then maps and links none of those libraries, which is
// most of what a program of this size spends before its first line runs.
namespace OnDemandLibrary {

// The function named symbol: the program's own when it was built in (the
// fuzz targets build everything into one program), else that of the module
// lib<module>.so in the folder of the program or library that holds anchor.
// Nullptr, with a warning that says why, when neither has it.
QFunctionPointer resolve(const char *module, const char *symbol, const void *anchor);

// resolve, as the entry point's own type.
template<typename Function>
Function resolveAs(const char *module, const char *symbol, const void *anchor)
{
    return reinterpret_cast<Function>(resolve(module, symbol, anchor));
}

} // namespace OnDemandLibrary
