#pragma once

#include <QList>
#include <QStringView>

namespace TextLines {

// The lines of a text file written on any desktop: a line ends at CR LF, at a
// lone LF or at a lone CR. The views point into text. A final line break adds
// no empty line after it; empty lines inside the text are kept.
QList<QStringView> Split(QStringView text);

} // namespace TextLines
