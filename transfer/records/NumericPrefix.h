#pragma once

#include <QString>

// The number a text begins with: blanks, tabs and line feeds are skipped
// wherever they stand, a full stop is the decimal point, "&H" and "&O" start
// hexadecimal and octal digits, reading stops at the first other character,
// and a text without a leading number gives 0.
double NumericPrefix(const QString &text);
