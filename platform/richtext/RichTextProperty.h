#pragma once

#include <QTextBlockFormat>
#include <QTextFormat>

#include <cmath>

// Properties of our own that ride on the formats of a rich-text document.
namespace RichTextProperty {

enum : int {
    // Block format: the left indent in twips exactly as it was read or set, so that
    // a value that is not a whole number of pixels survives a read and a write.
    IndentTwips = QTextFormat::UserProperty + 1,
    // Image format: the emoticon code that a picture stands for. Copying as text and
    // the writer's own destination give the code back.
    EmoticonCode = QTextFormat::UserProperty + 2,
};

// Twips per pixel at our fixed scale.
constexpr int TwipsPerPixel = 15;

// A block format that indents by the given twips.
inline QTextBlockFormat indentFormat(int twips)
{
    QTextBlockFormat f;
    f.setLeftMargin(double(twips) / TwipsPerPixel);
    f.setProperty(IndentTwips, twips);
    return f;
}

// The block's left indent in twips: the exact value while it still matches the shown
// margin, else the margin converted.
inline int indentTwips(const QTextBlockFormat &f)
{
    const double margin = f.leftMargin();
    if (f.hasProperty(IndentTwips)) {
        const int twips = f.intProperty(IndentTwips);
        if (std::abs(double(twips) / TwipsPerPixel - margin) < 0.01)
            return twips;
    }
    return int(std::lround(margin * TwipsPerPixel));
}

} // namespace RichTextProperty
