/*
 * Each override appends one line to calls: the method's name, followed by its argument when it has
 * one, so a test compares the window requests in order as a string list.
 */
#pragma once

#include "core/MainWindowLink.h"

#include <QStringList>

// Remembers what the core asked of the main window, in order.
class RecordingMainWindow : public MainWindowLink
{
public:
    void ShowTrayIcon(const QString &tipText) override { calls << "ShowTrayIcon " + tipText; }
    void DeleteTrayIcon() override { calls << QStringLiteral("DeleteTrayIcon"); }
    // Unlike the others, this line does not carry the method's name: it is "Blink on" or "Blink
    // off".
    void SetTrayBlink(bool on) override { calls << (on ? "Blink on" : "Blink off"); }
    void LoadUsersWindow() override { calls << QStringLiteral("LoadUsersWindow"); }
    void ActivateUsersWindow() override { calls << QStringLiteral("ActivateUsersWindow"); }
    void UnloadUsersWindow() override { calls << QStringLiteral("UnloadUsersWindow"); }
    void LoadShortcuts() override { calls << QStringLiteral("LoadShortcuts"); }
    void RemoveShortcut(const QString &key) override { calls << "RemoveShortcut " + key; }
    void RemoveOfflineUserNode(const QString &key) override
    {
        calls << "RemoveOfflineUserNode " + key;
    }
    void SetStatusLabel(const QString &text) override { calls << "SetStatusLabel " + text; }
    void ShowProfileDialog(int mode) override
    {
        // mode is written as a decimal number, as in "ShowProfileDialog 2".
        calls << QStringLiteral("ShowProfileDialog %1").arg(mode);
    }

    QStringList calls;
};
