#pragma once

// The windows are laid out for Tahoma 8. Debian ships a Tahoma in fonts-wine,
// but in wine's own folder where fontconfig does not look, so each program
// loads it itself before it opens a window.
class QPainter;
class QRectF;
class QString;

namespace DesignFont {

// Loads the regular Tahoma file and, when the family is then available, makes
// Tahoma 8.25 point the application's font. True when Tahoma is in use.
bool Install();

// Lists the bold, italic and bold italic styles for Tahoma, so that a font
// dialog offers them: the regular face under each style's name, which is
// still drawn heavier or slanted. Only where Install loaded Tahoma's regular
// face; done once.
void OfferStyles();

// One line of text in Tahoma, pixelSize pixels high, placed in rect by the
// alignment flags as QPainter::drawText places it, in the painter's pen. For
// the words drawn into pictures: it is drawn from Tahoma at the size the
// windows use, scaled, where asking for the font at each size anew looks it up
// in the desktop's font configuration each time, about a millisecond a size,
// at every start.
void DrawText(QPainter &p, const QRectF &rect, int flags, const QString &line, int pixelSize,
              bool bold);

} // namespace DesignFont
