#pragma once

#include <QPixmap>

// The program's logo, drawn: two speech bubbles over a blue disc.
namespace VelmoraLogo {

QPixmap Picture(int size);

} // namespace VelmoraLogo
