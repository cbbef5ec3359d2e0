#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// Drawing helpers shared by the skin pictures and the window frame. All the
// artwork of the program is drawn here, so no picture file ships with it.
namespace SkinArt {

using Painter = std::function<void(QPainter &p, const QSize &size)>;

// A transparent picture of the given size, drawn with antialiasing.
QPixmap draw(const QSize &size, const Painter &paint);
// The same picture in shades of grey, for off-line and disabled looks.
QPixmap greyed(const QPixmap &source);

// The blue rounded tool button of the conversation tool bars; pressed buttons
// are darker, highlighted ones lighter.
enum class ButtonLook { Raised, Pressed, Highlighted };
void toolButton(QPainter &p, const QSize &size, ButtonLook look = ButtonLook::Raised);

// A round head over rounded shoulders, inside rect.
void person(QPainter &p, const QRectF &rect, const QColor &colour);
// A face; long hair for a woman.
void face(QPainter &p, const QRectF &rect, bool female);
// The program's sign: three small people side by side.
void threePeople(QPainter &p, const QSize &size, bool coloured);
// A triangle pointing right (collapsed) or down (expanded).
void triangle(QPainter &p, const QSize &size, const QColor &colour, bool down);
// The round window button: a cross (close) or a bar (minimise).
void roundButton(QPainter &p, const QSize &size, bool cross, bool lit);
// An open hand, fingers up, filled with fill and outlined in a darker outline.
void openHand(QPainter &p, const QRectF &rect, const QColor &fill, const QColor &outline);

// Colours of the skinned frame.
QColor frameDark();
QColor frameLight();
QColor paneBackground();

} // namespace SkinArt
