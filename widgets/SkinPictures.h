#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The named pictures of the skinned windows: tool-bar buttons, tree images,
// window buttons and the notification-area icon, plus the main window's tab
// pictures. Every picture is drawn once when the set is made and never changes.
class SkinPictures
{
public:
    SkinPictures();

    // The picture under an upper-case key; an empty picture for any other key.
    QPixmap GetPicture(const QString &lkey) const;
    // The keys of the shared set, in the set's order.
    const QStringList &keys() const { return mOrder; }
    bool contains(const QString &lkey) const { return mPictures.contains(lkey); }
    // The picture as an icon that looks the same selected as not: the
    // style's selected look would tint it, and a tinted face reads as an
    // offline user's grey one.
    QIcon icon(const QString &lkey) const;

    // The main window's tab pictures ("USERNORMAL", "USERCLICKED", ...).
    QPixmap TabPicture(const QString &key) const { return mTabs.value(key); }
    QStringList tabKeys() const { return mTabs.keys(); }

private:
    void add(const QString &key, const QPixmap &picture);
    void addToolPictures();
    void addTreePictures();
    void addWindowPictures();
    void addLastPictures();
    void addTabPictures();

    QStringList mOrder;
    QHash<QString, QPixmap> mPictures;
    QHash<QString, QPixmap> mTabs;
};
