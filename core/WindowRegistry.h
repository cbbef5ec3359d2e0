#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include "platform/KeyedCollection.h"
#include "platform/Twips.h"

class AppContext;
class ChatWindow;
class InstantMessageWindow;

// Finding, creating and registering the conversation windows. A registered
// window leaves its registry when it is destroyed.
//
// The registries grow with the windows open: those peers open are bounded
// by the dispatcher's PeerWindowBudget (and the group invitations' own
// bound), those the user opens are his. Finding, adding and removing one
// costs a look-up (KeyedCollection).
namespace WindowRegistry {

using Registry = KeyedCollection<QPointer<QWidget>>;

// Twips per pixel of the stored positions.
inline constexpr int kTwipsPerPixel = Twips::kPerPixel;

// Registers window under key; it is removed again when the window is destroyed.
void Register(AppContext &ctx, Registry &registry, const QString &key, QWidget *window);
// The live window under key, or null (a stale entry is dropped).
QWidget *Find(Registry &registry, const QString &key);

// Where the next new chat window goes, in twips: 500 right and down of the last
// open one, back to 2000 for a coordinate that would leave the screen.
QPoint CascadePosition(const QPoint *lastTwips, const QSize &screenTwips);

ChatWindow *OpenChatWindow(AppContext &ctx, const QString &user, const QString &host,
                           const QString &ip);
void ShowInstantMessageWindow(AppContext &ctx, const QString &userKey, bool bFileTransfer);
InstantMessageWindow *FindInstantMessageWindow(AppContext &ctx, const QString &key);
void ShowSendWindow(AppContext &ctx, const QString &user, const QString &host,
                    const QString &details, const QString &caller);

// Item-transfer windows: each under a key of its own, which is returned. The
// first one starts the tray icon blinking; the last one to go stops it.
QString AddPopWindow(AppContext &ctx, QWidget *window);
void RemovePopWindow(AppContext &ctx, const QString &lkey);

} // namespace WindowRegistry
