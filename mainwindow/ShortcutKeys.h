#pragma once

#include "mainwindow/ChatShortcuts.h"

#include <QObject>

#include <memory>

class AppContext;
class GlobalKeyGrab;

// The chat hot keys: Ctrl+Shift+letter opens the conversation with the user
// given that letter. The keys are read while any window of this program has
// the focus and, where the desktop lets a program take keys for itself (X11),
// from the whole desktop.
class ShortcutKeys : public QObject
{
    Q_OBJECT
public:
    explicit ShortcutKeys(AppContext &ctx, QObject *parent = nullptr);
    ~ShortcutKeys() override;

    // Reads the local user's file (start-up, once the main window stands) and
    // starts listening for the keys.
    void LoadShortcuts();
    // The chat window of an active user, else the instant-message window of
    // his user key. Only the first character of key counts.
    void OpenShortcutChat(const QString &key);
    // Drops the letter of a user taken off the offline list.
    void RemoveShortcut(const QString &userKey);
    // Writes the records to the file and takes the keys they now name.
    void SaveShortcuts();

    ChatShortcuts &shortcuts() { return mShortcuts; }
    bool dataFolderExists() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &mCtx;
    ChatShortcuts mShortcuts;
    std::unique_ptr<GlobalKeyGrab> mGrab;
    bool mListening = false;
};
