/*
 * Keeps the conversation windows in keyed registries of guarded pointers and opens or reuses them.
 * Register ties each entry to its widget's destroyed signal, and Find also drops entries whose
 * widget is gone. Chat windows are keyed user@host and placed by CascadePosition in twips.
 * Instant-message and pop windows get unique keys and are found by user name or by the returned
 * key. Pop windows also switch the tray blinking on and off as their registry fills and empties.
 */
#include "core/WindowRegistry.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/InstantMessageWindow.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "core/SendWindow.h"
#include "core/UserDirectory.h"
#include "core/WindowCascade.h"
#include "core/WindowFactory.h"
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>

namespace WindowRegistry {

namespace {

constexpr int kStart = 2000;
constexpr int kStep = 500;

QSize screenTwips()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize px = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    return Twips::FromPixels(px);
}

} // namespace

void Register(AppContext &ctx, Registry &registry, const QString &key, QWidget *window)
{
    if (!window)
        return;
    registry.set(key, window);
    // When the window goes, its entry goes; a newer window under the same key stays.
    QObject::connect(window, &QObject::destroyed, &ctx.lifetime(), [&registry, key](QObject *gone) {
        const QPointer<QWidget> *entry = registry.find(key);
        if (entry && (entry->isNull() || entry->data() == gone))
            registry.remove(key);
    });
}

QWidget *Find(Registry &registry, const QString &key)
{
    const QPointer<QWidget> *entry = registry.find(key);
    if (!entry)
        return nullptr;
    if (entry->isNull()) {
        registry.remove(key);
        return nullptr;
    }
    return entry->data();
}

QPoint CascadePosition(const QPoint *lastTwips, const QSize &screen)
{
    QPoint p(kStart, kStart);
    if (lastTwips)
        p = *lastTwips + QPoint(kStep, kStep);
    // On a 19200-twip-wide screen, a last window at x=17000 gives 17500, which is more than
    // 19200-2000=17200, so x goes back to 2000. With no last window, both coordinates start at
    // 2000.
    if (p.x() > screen.width() - kStart || p.x() < 1)
        p.setX(kStart);
    if (p.y() > screen.height() - kStart || p.y() < 1)
        p.setY(kStart);
    return p;
}

ChatWindow *OpenChatWindow(AppContext &ctx, const QString &user, const QString &host,
                           const QString &ip)
{
    QPoint last;
    bool hasLast = false;
    for (auto it = ctx.ChatWindows.rbegin(); it != ctx.ChatWindows.rend() && !hasLast; ++it) {
        if (const QWidget *w = it->value.data()) {
            last = Twips::FromPixels(w->pos());
            hasLast = true;
        }
    }
    const QPoint place = CascadePosition(hasLast ? &last : nullptr, screenTwips());
    const QString key = user + QLatin1Char('@') + host;

    auto *existing = dynamic_cast<ChatWindow *>(Find(ctx.ChatWindows, key));
    if (existing) {
        existing->mbolConnect = true;
        // A reused window is only cleared and made online when its input was disabled; otherwise
        // its text is kept.
        if (!existing->isInputEnabled()) {
            existing->clearInput();
            existing->MakeOnline(true);
        }
        existing->widget()->show();
        return existing;
    }

    // Set before the factory call, since the new chat window reads its title from NewChatTitle.
    ctx.NewChatTitle = ModCommon::ProperCase(UserDirectory::GetUserDisplayName(ctx, ip));
    ChatWindow *window = ctx.windows().CreateChatWindow();
    if (!window)
        return nullptr;
    window->widget()->move(Twips::ToPixels(place));
    Register(ctx, ctx.ChatWindows, key, window->widget());
    // The id comes from a serial incremented for each new window, and it is the value the voice
    // engine's ChatHandle is compared with.
    window->mWindowId = ++ctx.ChatWindowSerial;
    window->mChatKey = key;
    window->mUserName = user;
    window->mUserip = ip;
    window->mHostName = host;
    window->mbolConnect = true;
    window->MakeOnline(true);
    window->widget()->show();
    window->focusInput();
    return window;
}

InstantMessageWindow *FindInstantMessageWindow(AppContext &ctx, const QString &key)
{
    // Instant-message windows are keyed by widget address, so the user is found by a linear scan;
    // key must already be upper case.
    for (const QPointer<QWidget> &w : ctx.InstantMessageWindows.values()) {
        auto *window = dynamic_cast<InstantMessageWindow *>(w.data());
        if (window && window->mSelUser.toUpper() == key)
            return window;
    }
    return nullptr;
}

void ShowInstantMessageWindow(AppContext &ctx, const QString &userKey, bool bFileTransfer)
{
    InstantMessageWindow *window = FindInstantMessageWindow(ctx, userKey.toUpper());
    if (!window) {
        window = ctx.windows().CreateInstantMessageWindow();
        if (!window)
            return;
        window->mSelUser = ModCommon::ProperCase(userKey);
        Register(ctx, ctx.InstantMessageWindows, QString::number(quintptr(window->widget())),
                 window->widget());
    }
    window->widget()->show();
    if (bFileTransfer)
        window->startFileTransfer();
    else
        window->focusInput();
}

void ShowSendWindow(AppContext &ctx, const QString &user, const QString &host,
                    const QString &details, const QString &caller)
{
    SendWindow *window = ctx.windows().CreateSendWindow();
    if (!window)
        return;
    window->mHost = host;
    window->mUser = user;
    window->mCaller = caller;
    window->mSendFileDetails = details;
    QWidget *w = window->widget();
    const int screenWidth = Twips::ToPixels(screenTwips().width());
    if (w->x() > screenWidth - w->width())
        w->move(Twips::ToPixels(QPoint(kStart, kStart)));
    // Several files of one choice each get a window; none hides another.
    w->move(WindowCascade::FreeSpot(*w, w->pos()));
    window->Start();
    w->show();
}

QString AddPopWindow(AppContext &ctx, QWidget *window)
{
    // Each call takes the next serial, so serial 4 gives the key "T5" and keys do not repeat.
    const QString key = QStringLiteral("T%1").arg(++ctx.PopWindowSerial);
    Register(ctx, ctx.PopWindows, key, window);
    // A count of one right after registering means this is the first pop window, which starts the
    // blinking.
    if (ctx.PopWindows.count() == 1)
        ctx.mainWindow().SetTrayBlink(true);
    return key;
}

void RemovePopWindow(AppContext &ctx, const QString &lkey)
{
    ctx.PopWindows.remove(lkey);
    if (ctx.PopWindows.isEmpty())
        ctx.mainWindow().SetTrayBlink(false);
}

} // namespace WindowRegistry
