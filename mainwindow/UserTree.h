#pragma once

#include "core/clsUser.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class AppContext;
class QTreeWidget;
class QTreeWidgetItem;
class SkinPictures;

// What the user tree shows: departments with their counts, the users on line
// under them, and the remembered users who are off line. Works on a
// QTreeWidget and keeps every node findable by its key. Every level keeps its
// nodes sorted by text, letters compared without regard to case.
//
// Node kinds by Tag: "G" department (key the upper-case name), "U" user on
// line (key his address), "OF" the offline group (key own address and
// "OFFLINE"), "O" offline user (key USERNAME@HOSTNAME).
//
// Users who come on line or leave are put in or taken out together, a few
// times a second: the view lays the whole tree out again after every turn of
// the event loop in which it changed, and when a whole office logs in at once
// that layout, once per turn, costs more than answering the log-ins. The
// layout costs as much as the nodes shown, so in a large office the changes
// wait longer (a tenth of a second for each thousand nodes, a second at
// most), and colleagues coming and going cost the same share of the time in
// an office of 5,000 as in one of 100. Any other change, and anyone who
// reads the tree through this class, puts the waiting changes in first, in
// the order they came, so the tree reads exactly as if each had been made at
// once. What waits grows with the comings and goings of one wait, and one
// costs a node put in or taken out (a look-up and a sorted insertion) when
// the wait ends.
//
// A rebuild costs each user on line and each remembered user one node put
// in at its sorted place, and who is on line is gathered once for all of
// them.
class UserTree : public QObject
{
    Q_OBJECT
public:
    UserTree(AppContext &ctx, QTreeWidget &tvwUsers, const SkinPictures &pictures,
             QObject *parent = nullptr);

    // The collapsed top-level keys as last saved, "|KEY1|KEY2|", or "".
    QString mMinNodes;

    void FillUserlist();
    // After a crowd has left, the tree is made anew once its pages went back,
    // where its nodes lie side by side rather than one on each page the crowd
    // took. LetGo notes how the user left it (the current node, the groups
    // he folded, where he scrolled to) and takes every node out; PutBack
    // fills it again and puts that back. Costs a node put in for each user
    // on line and each remembered one, as a rebuild does.
    void LetGo();
    void PutBack();
    // Stores the collapsed top-level keys in Settings/MINNODES and mMinNodes.
    void SaveExpandedNodes();
    // "expand" or "collapse" every top-level node; anything else does nothing.
    void ExpandAllNodes(const QString &pMode);

    QString GetUserTitle(const clsUser &luser) const;
    QString GetOfflineUserTitle(const QString &key) const;
    bool IsNodeExist(const QString &pKey)
    {
        PutInWaitingUsers();
        return mNodes.contains(pKey);
    }
    bool IsOffUserExist(const QString &pKey) const;
    // The node is shown, and under the offline group. It reads the tree as it
    // stands, so the change that puts a waiting user in can ask it too.
    bool IsOffline(const QString &pKey) const;
    QString OfflineGroupKey() const;

    // The text of an on-line user's node; a missing node or one without text
    // stays as it is.
    void SetUserNodeText(const QString &ip, const QString &text);
    // Removes an offline user's node; the offline group goes with its last
    // user, or else shows its new count.
    void RemoveOfflineUserNode(const QString &key);

    QTreeWidgetItem *node(const QString &key)
    {
        PutInWaitingUsers();
        return mNodes.value(key);
    }
    // Puts the users who came on line or left since the last time into the
    // tree now.
    void PutInWaitingUsers();
    // How long a user who came on line or left may wait before the tree
    // shows it: at least kWaitMilliseconds, and a millisecond more for each
    // kNodesPerMillisecond nodes, up to kLongestWaitMilliseconds.
    static constexpr int kWaitMilliseconds = 100;
    static constexpr int kNodesPerMillisecond = 10;
    static constexpr int kLongestWaitMilliseconds = 1000;
    static QString Tag(const QTreeWidgetItem *item);
    static QString Key(const QTreeWidgetItem *item);
    static QString Image(const QTreeWidgetItem *item);

    // The whole tree as text, one node a line, children indented by two blanks:
    // Tag, key, the text in quotes, the picture, and "+" or "-" for an
    // expanded or collapsed group.
    QString Dump();

public slots:
    void mEvent_Usermodify(const UserPtr &luser, int lmode);
    void mEvent_Groupmodify(const QString &lGroup, int lmode);

private:
    void userCameOnLine(const UserPtr &luser);
    void userLeft(const UserPtr &luser);
    int waitMilliseconds() const;
    QTreeWidgetItem *nodeAt(const QString &key) const { return mNodes.value(key); }
    void FillOfflineUsers();
    void tvwUsers_Expand(QTreeWidgetItem *node);
    void tvwUsers_Collapse(QTreeWidgetItem *node);

    // Adds a node at its sorted place; null when the key is taken.
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &tag,
                             const QString &text, const QString &image);
    QTreeWidgetItem *addGroupNode(const QString &key, const QString &image);
    void removeNode(QTreeWidgetItem *item);
    void unindex(QTreeWidgetItem *item);
    void setText(QTreeWidgetItem *item, const QString &text);
    // A picture that is not in the set clears the node's picture.
    void setImage(QTreeWidgetItem *item, const QString &image);
    void insertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *item);
    bool inOrder(QTreeWidgetItem *item) const;
    bool listedInMinNodes(const QString &key) const;
    QString groupCountText(const QString &key) const;
    QString offlineGender(const QString &gender) const;
    void dumpNode(const QTreeWidgetItem *item, int depth, QString &out) const;

    AppContext &mCtx;
    QTreeWidget &mTree;
    const SkinPictures &mPictures;
    QHash<QString, QTreeWidgetItem *> mNodes;
    void removeOfflineUserNode(const QString &key);
    // A remembered user dropped from the offline-user list (key).
    static constexpr int kOfflineDropped = -1;
    struct Change
    {
        UserPtr user;
        int mode; // clsEvent::UserAdded, UserReactivated, UserRemoved, or kOfflineDropped
        QString key;
    };
    QList<Change> mWaiting;
    QTimer mPutIn;
    // How the user left the tree at LetGo, until PutBack.
    struct Look
    {
        bool letGo = false;
        QString current;
        bool selected = false;
        QStringList folded;
        int top = 0;
        int left = 0;
    };
    Look mLook;
};
