#pragma once

#include "platform/Twips.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

// Where the main window's frame pieces, title, status line, tab strip and
// panes go for a given window size. Everything is in twips, as the window's
// stored position is; the window turns the result into pixels.
struct FrameLayout
{
    static constexpr int kMinWidth = 3600;
    static constexpr int kMinHeight = 6600;
    static constexpr int kFlyOverCount = 4;

    struct Input
    {
        QRect window;               // Left, Top, W, H
        QSize screen;               // the screen's size
        int px = Twips::kPerPixel;  // twips per pixel, across
        int pxV = Twips::kPerPixel; // twips per pixel, down
        QSize lblstatus{600, 195};  // the status label fits its text
        int txtstatusHeight = 285;
    };

    // Lays the window out. A window below the smallest size comes back with
    // only resizeTo set (height first, then width on the next pass).
    static FrameLayout compute(const Input &in);

    std::optional<QSize> resizeTo;
    QPoint position; // the window's place, pulled back onto the screen

    std::array<QRect, 3> imgTop, imgLeft, imgRight, imgBottom;
    QRect imgClose, imgTitle, txtstatus, imgSep, lblstatus, imgStatus, lblWebLink;
    std::array<QRect, kFlyOverCount> lblFlyOver;
    QRect lblFlyHelp;
    QRect picTabBg, tvwUsers, fraReminders, fraNotes;

    // Design sizes of the pieces, in pixels.
    static QSize topPiece(int i);
    static QSize leftPiece(int i);
    static QSize rightPiece(int i);
    static QSize bottomPiece(int i);
};
