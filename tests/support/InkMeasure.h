#pragma once

#include <QImage>
#include <QtGlobal>

// How text came out on the screen, read from its pixels: how much ink, and
// how far it leans.
namespace InkMeasure {

// The ink of an image of dark text on a light ground, in grey levels summed.
inline qint64 Ink(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    }
    return sum;
}

// How many pixels further right the ink of the upper half of the inked rows
// stands than that of the lower half: about 0 for upright letters, clearly
// more for slanted ones.
inline double Lean(const QImage &image)
{
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                top = qMin(top, y);
                bottom = y;
            }
        }
    }
    if (bottom < top)
        return 0;
    const int middle = (top + bottom + 1) / 2;
    double sums[2] = {0, 0};
    double weights[2] = {0, 0};
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int ink = 255 - qGray(image.pixel(x, y));
            sums[y < middle ? 0 : 1] += double(ink) * x;
            weights[y < middle ? 0 : 1] += ink;
        }
    }
    if (weights[0] == 0 || weights[1] == 0)
        return 0;
    return sums[0] / weights[0] - sums[1] / weights[1];
}

} // namespace InkMeasure
