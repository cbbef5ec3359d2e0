#pragma once

#include <array>

// The upper halves (bytes 0x80-0xFF) of the code pages an office may choose
// besides Windows-1252, made by scripts/codepage-tables.
namespace CodePageTables {

struct Table
{
    int number;
    std::array<char16_t, 128> high;
};

extern const std::array<Table, 5> kTables;

} // namespace CodePageTables
