#pragma once

#include <QString>

class QLabel;

// A caption that does not fit the box it was designed for (another font, a
// larger screen font) is never cut off in the middle of a letter: it ends in
// "…" and its whole text becomes the tool tip.
namespace CaptionFit {

// Shows text on the label as far as the label's width allows. A mnemonic
// ("&Allow Enter") stays on its letter while that letter is shown.
void Fit(QLabel *label, const QString &text);

} // namespace CaptionFit
