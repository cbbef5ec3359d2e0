#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

// The named pictures of the skinned windows: tool-bar buttons, tree images,
// window buttons and the notification-area icon, plus the main window's tab
// pictures. Every picture is drawn once, the first time it is asked for, and
// never changes: a copy sitting in the notification area draws only the few it
// shows, and its start is not held up by the chat windows' tool pictures.
// What it keeps is that fixed set of names, drawn or not; a picture asked
// for costs a look-up.
class SkinPictures
{
public:
    SkinPictures();
    SkinPictures(const SkinPictures &) = delete;
    SkinPictures &operator=(const SkinPictures &) = delete;

    // The picture under an upper-case key; an empty picture for any other key.
    QPixmap GetPicture(const QString &lkey) const;
    // The keys of the shared set, in the set's order.
    const QStringList &keys() const { return mOrder; }
    bool contains(const QString &lkey) const { return mMakers.contains(lkey); }
    // The picture as an icon that looks the same selected as not: the
    // style's selected look would tint it, and a tinted face reads as an
    // offline user's grey one. One icon per picture, shared by everything that
    // shows it: a tree of ten thousand users holds a handful of icons, not
    // ten thousand.
    QIcon icon(const QString &lkey) const;

    // The main window's tab pictures ("USERNORMAL", "USERCLICKED", ...).
    QPixmap TabPicture(const QString &key) const;
    QStringList tabKeys() const { return mTabMakers.keys(); }

private:
    using Maker = std::function<QPixmap()>;

    static QPixmap drawn(const QHash<QString, Maker> &makers, QHash<QString, QPixmap> &cache,
                         const QString &key);
    void add(const QString &key, Maker make);
    void add(const QString &key, QSize size, std::function<void(QPainter &, const QSize &)> paint);
    void addToolPictures();
    void addTreePictures();
    void addWindowPictures();
    void addLastPictures();
    void addTabPictures();

    QStringList mOrder;
    QHash<QString, Maker> mMakers;
    QHash<QString, Maker> mTabMakers;
    mutable QHash<QString, QPixmap> mPictures;
    mutable QHash<QString, QPixmap> mTabs;
    mutable QHash<QString, QIcon> mIcons;
};
