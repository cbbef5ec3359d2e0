#pragma once

// The windows are laid out for Tahoma 8. Debian ships a Tahoma in fonts-wine,
// but in wine's own folder where fontconfig does not look, so each program
// loads it itself before it opens a window.
namespace DesignFont {

// Loads the regular Tahoma file and, when the family is then available, makes
// Tahoma 8.25 point the application's font. True when Tahoma is in use.
bool Install();

// Lists the bold, italic and bold italic styles for Tahoma, so that a font
// dialog offers them: the regular face under each style's name, which is
// still drawn heavier or slanted. Only where Install loaded Tahoma's regular
// face; done once.
void OfferStyles();

} // namespace DesignFont
