#pragma once

#include <QRect>

#include <optional>

class SettingsStore;

// Section "Outbox" of the settings store: the window's place and size and the
// two splitter positions, all in twips.
struct OutboxSettings
{
    std::optional<int> left, top, width, height;
    std::optional<int> hSplit; // top of the list/preview bar
    std::optional<int> vSplit; // left of the tree/list splitter

    // A key that is missing, empty or not a number stays empty.
    static OutboxSettings Read(const SettingsStore &store);
    // Writes every key but "HSplt" when hSplit is empty.
    void Write(SettingsStore &store) const;
};
