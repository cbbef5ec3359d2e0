#pragma once

#include <QImage>
#include <QSize>

// The notice card: a rounded card on pure white, so that the white around it
// can be cut away from the window.
namespace GreetingCard {

inline constexpr QSize Size{123, 53};

// The card at the top left of a white picture of the given size.
QImage Picture(const QSize &window);

} // namespace GreetingCard
