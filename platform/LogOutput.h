#pragma once

// Where the program's warnings go: what was refused, dropped or failed is
// written to standard error and, where the desktop runs a journal, to the
// journal too, so it can be read after the fact. Each layer logs under a
// category of its own ("velmora.core", "velmora.transfer", ...); warnings are
// on by default and the rest off, and QT_LOGGING_RULES turns more on.
namespace LogOutput {

// Made once at the start of a program, before any thread runs.
void Install();

} // namespace LogOutput
