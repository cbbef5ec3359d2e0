/*
 * Builds and maintains the user tree: one node per department holding its shown active users, and
 * an offline group holding remembered users who are not on line. Every node carries its key, tag
 * and picture name in item data roles and is indexed by key in mNodes, so removing a node must
 * unindex its whole subtree. Siblings stay sorted case-insensitively by text through insertSorted
 * and setText. Arrivals and departures queue in mWaiting and are applied together when the
 * single-shot mPutIn timer fires; most other entry points flush that queue first so they act on a
 * current tree.
 */
#include "mainwindow/UserTree.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "settings/frmUserOpt.h"
#include "widgets/SkinPictures.h"

#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

using ModCommon::ProperCase;

namespace {

// Data roles of column 0: the node's key, its tag, and the picture name behind its icon.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;

// Tags: G marks a department, U a user on line, OF the offline group and O an offline user.
const QString kGroup = QStringLiteral("G");
const QString kUser = QStringLiteral("U");
const QString kOfflineGroup = QStringLiteral("OF");
const QString kOfflineUser = QStringLiteral("O");

QString offlineGroupText(int children)
{
    return QStringLiteral("[Offline users] (%1)").arg(children);
}

void makeBold(QTreeWidgetItem *item)
{
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
}

// Case-insensitive, so "bob" and "Bob" compare equal and keep their arrival order.
int textOrder(const QTreeWidgetItem *a, const QTreeWidgetItem *b)
{
    return QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive);
}

} // namespace

UserTree::UserTree(AppContext &ctx, QTreeWidget &tvwUsers, const SkinPictures &pictures,
                   QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
    , mTree(tvwUsers)
    , mPictures(pictures)
{
    connect(&mTree, &QTreeWidget::itemExpanded, this, &UserTree::tvwUsers_Expand);
    connect(&mTree, &QTreeWidget::itemCollapsed, this, &UserTree::tvwUsers_Collapse);
    // Single-shot: the first queued change starts it, and later ones ride on the same wait.
    mPutIn.setSingleShot(true);
    mPutIn.setInterval(kWaitMilliseconds);
    connect(&mPutIn, &QTimer::timeout, this, &UserTree::PutInWaitingUsers);
}

void UserTree::PutInWaitingUsers()
{
    // Stopped so that a flush called directly does not run again when the timer would have fired.
    mPutIn.stop();
    // Taken first: putting one in may end up asking for the rest.
    const QList<Change> waiting = std::exchange(mWaiting, {});
    // Applied in arrival order, so a user who came and left within one wait ends up gone.
    for (const Change &change : waiting) {
        if (change.mode == kOfflineDropped)
            removeOfflineUserNode(change.key);
        else if (change.mode == clsEvent::UserRemoved)
            userLeft(change.user);
        else
            userCameOnLine(change.user);
    }
}

QString UserTree::Tag(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kTagRole).toString() : QString();
}

QString UserTree::Key(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

QString UserTree::Image(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kImageRole).toString() : QString();
}

QString UserTree::OfflineGroupKey() const
{
    // The offline group's key is this copy's own address followed by OFFLINE; with no current user
    // it is OFFLINE alone.
    const QString own = mCtx.CurrentUser ? mCtx.CurrentUser->HostIp : QString();
    return own + QStringLiteral("OFFLINE");
}

// ---- node primitives ------------------------------------------------------

QTreeWidgetItem *UserTree::addNode(QTreeWidgetItem *parent, const QString &key, const QString &tag,
                                   const QString &text, const QString &image)
{
    // A duplicate key is refused with null, so every caller must cope with a null node.
    if (mNodes.contains(key))
        return nullptr;
    auto *item = new QTreeWidgetItem;
    item->setData(0, kKeyRole, key);
    item->setData(0, kTagRole, tag);
    item->setText(0, text);
    setImage(item, image);
    insertSorted(parent, item);
    mNodes.insert(key, item);
    return item;
}

QTreeWidgetItem *UserTree::addGroupNode(const QString &key, const QString &image)
{
    // Department text is a leading space and then the key through ProperCase; a count known to
    // GroupCounts is appended as " (n)".
    QTreeWidgetItem *group =
        addNode(nullptr, key, kGroup, QLatin1Char(' ') + ProperCase(key), image);
    if (!group)
        return nullptr;
    makeBold(group);
    if (const int *count = mCtx.GroupCounts.find(key))
        setText(group, group->text(0) + QStringLiteral(" (%1)").arg(*count));
    return group;
}

void UserTree::unindex(QTreeWidgetItem *item)
{
    // Recurses first so the children's keys leave mNodes along with the parent's; deleting the
    // item then deletes its whole subtree.
    for (int i = 0; i < item->childCount(); ++i)
        unindex(item->child(i));
    mNodes.remove(Key(item));
}

void UserTree::removeNode(QTreeWidgetItem *item)
{
    if (!item)
        return;
    unindex(item);
    delete item;
}

void UserTree::setImage(QTreeWidgetItem *item, const QString &image)
{
    // An unknown picture name clears both the stored name and the icon, so Dump shows no name for
    // a picture that is not there.
    const bool known = mPictures.contains(image);
    item->setData(0, kImageRole, known ? image : QString());
    item->setIcon(0, known ? mPictures.icon(image) : QIcon());
}

void UserTree::insertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *item)
{
    const int count = parent ? parent->childCount() : mTree.topLevelItemCount();
    auto sibling = [&](int i) {
        return parent ? parent->child(i) : mTree.topLevelItem(i);
    };
    // After the last sibling that does not sort behind the new one, so equal
    // texts keep the order in which they came.
    int low = 0;
    int high = count;
    // Upper-bound binary search: siblings "Ann", "Bob", "bob", "Cy" and a new "BOB" end with low
    // 3, after both Bobs.
    while (low < high) {
        const int mid = (low + high) / 2;
        if (textOrder(sibling(mid), item) > 0)
            high = mid;
        else
            low = mid + 1;
    }
    if (parent)
        parent->insertChild(low, item);
    else
        mTree.insertTopLevelItem(low, item);
}

bool UserTree::inOrder(QTreeWidgetItem *item) const
{
    QTreeWidgetItem *parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : mTree.indexOfTopLevelItem(item);
    const int count = parent ? parent->childCount() : mTree.topLevelItemCount();
    auto sibling = [&](int i) {
        return parent ? parent->child(i) : mTree.topLevelItem(i);
    };
    // True when the node sorts neither before its previous sibling nor after its next, so a text
    // change that keeps its place costs no move.
    if (index > 0 && textOrder(sibling(index - 1), item) > 0)
        return false;
    return index + 1 >= count || textOrder(item, sibling(index + 1)) <= 0;
}

void UserTree::setText(QTreeWidgetItem *item, const QString &text)
{
    item->setText(0, text);
    if (inOrder(item))
        return;
    // Moving a node drops the view's state of it: carry it over.
    const bool expanded = item->isExpanded();
    const bool current = mTree.currentItem() == item;
    const bool selected = item->isSelected();
    QTreeWidgetItem *parent = item->parent();
    // Detaching and reinserting keeps the same item and its children, so its mNodes entries stay
    // valid.
    if (parent)
        parent->removeChild(item);
    else
        mTree.takeTopLevelItem(mTree.indexOfTopLevelItem(item));
    insertSorted(parent, item);
    item->setExpanded(expanded);
    if (current)
        mTree.setCurrentItem(item);
    item->setSelected(selected);
}

bool UserTree::listedInMinNodes(const QString &key) const
{
    // mMinNodes is a bar-separated list with a leading bar, such as "|SALES|HR|", so matching
    // "|HR|" cannot hit a key that merely contains HR.
    return !mMinNodes.isEmpty() &&
           mMinNodes.contains(QLatin1Char('|') + key + QLatin1Char('|'), Qt::CaseSensitive);
}

QString UserTree::offlineGender(const QString &gender) const
{
    const QString upper = gender.toUpper();
    const bool known = upper == QLatin1String("MALE") || upper == QLatin1String("FEMALE");
    // Anything but MALE or FEMALE, in any case, counts as MALE: "female" gives FEMALEOFF and an
    // empty gender gives MALEOFF.
    return (known ? upper : QStringLiteral("MALE")) + QStringLiteral("OFF");
}

// ---- titles and look-ups ----------------------------------------------------

QString UserTree::GetUserTitle(const clsUser &luser) const
{
    QString title = ProperCase(UserDirectory::GetUserDisplayName(mCtx, luser.HostIp));
    // A status, when there is one, follows the name in brackets.
    if (!luser.UserStatus.isEmpty())
        title += QStringLiteral(" (") + ProperCase(luser.UserStatus) + QLatin1Char(')');
    return title;
}

QString UserTree::GetOfflineUserTitle(const QString &key) const
{
    const LastUserEntry *entry = mCtx.lvwLastUsers.find(key);
    if (!entry)
        return {};
    // A remembered user with no display name is shown by his key; an unknown key gives an empty
    // title.
    return ProperCase(entry->displayName.isEmpty() ? key : entry->displayName);
}

bool UserTree::IsOffUserExist(const QString &pKey) const
{
    return mCtx.lvwLastUsers.contains(pKey);
}

bool UserTree::IsOffline(const QString &pKey) const
{
    const QTreeWidgetItem *item = nodeAt(pKey);
    // Only a node whose parent is the offline group counts; a user node under a department does
    // not.
    return item && item->parent() && Key(item->parent()) == OfflineGroupKey();
}

void UserTree::SetUserNodeText(const QString &ip, const QString &text)
{
    // Flushed first, so a user still in the queue has his node by now.
    PutInWaitingUsers();
    QTreeWidgetItem *item = nodeAt(ip);
    // Only user nodes that already have text are renamed; group and offline nodes are left alone.
    if (!item || Tag(item) != kUser || item->text(0).isEmpty())
        return;
    setText(item, text);
}

void UserTree::RemoveOfflineUserNode(const QString &key)
{
    // Behind the comings and goings that wait, as the list's trim after a
    // newcomer's log-in is.
    if (!mWaiting.isEmpty()) {
        mWaiting.append(Change{nullptr, kOfflineDropped, key});
        return;
    }
    removeOfflineUserNode(key);
}

void UserTree::removeOfflineUserNode(const QString &key)
{
    QTreeWidgetItem *item = nodeAt(key);
    if (!item || Tag(item) != kOfflineUser)
        return;
    QTreeWidgetItem *group = nodeAt(OfflineGroupKey());
    // Removing the last offline user removes the whole group instead of leaving it empty.
    if (group && item->parent() && item->parent()->childCount() == 1) {
        removeNode(group);
        return;
    }
    removeNode(item);
    // Otherwise the count is rewritten, for example to "[Offline users] (3)" after one of four
    // goes.
    if (group)
        setText(group, offlineGroupText(group->childCount()));
}

// ---- the whole tree -----------------------------------------------------------

void UserTree::FillUserlist()
{
    // Every user waiting to be put in is on line, and so in the new tree.
    mWaiting.clear();
    mPutIn.stop();
    mTree.clear();
    mNodes.clear();
    QTreeWidgetItem *first = nullptr;
    for (const UserPtr &user : mCtx.Users.values()) {
        // Inactive and filtered users get no node, and a department gets a node only when one of
        // its users is shown.
        if (!user->Active || user->FilterUser())
            continue;
        const QString key = user->GroupName.toUpper();
        QTreeWidgetItem *group = nodeAt(key);
        if (!group)
            group = addGroupNode(key, QStringLiteral("USERSDOWN"));
        if (!group)
            continue;
        // The first department created becomes current; when there is none, the offline group
        // does.
        if (!first)
            first = group;
        addNode(group, user->HostIp, kUser, GetUserTitle(*user), user->UserGender.toUpper());
        // The fold is decided once per department, when its first user goes in: a department
        // listed in MINNODES shows folded with USERSUP, any other is expanded.
        if (group->childCount() != 1)
            continue;
        if (listedInMinNodes(key))
            setImage(group, QStringLiteral("USERSUP"));
        else
            group->setExpanded(true);
    }
    FillOfflineUsers();
    if (!first)
        first = nodeAt(OfflineGroupKey());
    if (first)
        mTree.setCurrentItem(first);
}

void UserTree::LetGo()
{
    // The current node, the folded top-level nodes and the scroll positions are remembered by key,
    // because the items themselves are deleted below.
    mLook = {};
    mLook.letGo = true;
    if (const QTreeWidgetItem *current = mTree.currentItem()) {
        mLook.current = Key(current);
        mLook.selected = current->isSelected();
    }
    for (int i = 0; i < mTree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = mTree.topLevelItem(i);
        if (!item->isExpanded())
            mLook.folded << Key(item);
    }
    mLook.top = mTree.verticalScrollBar()->value();
    mLook.left = mTree.horizontalScrollBar()->value();
    // What waits is in the tree PutBack makes from who is on line now.
    mPutIn.stop();
    mWaiting = {};
    mTree.clear();
    mNodes = {};
}

void UserTree::PutBack()
{
    // Acts only after a LetGo; a second PutBack, or one without LetGo, does nothing.
    if (!std::exchange(mLook.letGo, false))
        return;
    FillUserlist();
    for (int i = 0; i < mTree.topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = mTree.topLevelItem(i);
        // Any top-level node not in the folded list is expanded, including departments that
        // appeared while the tree was let go.
        item->setExpanded(!mLook.folded.contains(Key(item)));
    }
    // The old current node is found again by key; when that user has left, FillUserlist's choice
    // stands, and an empty key means no node was current.
    if (QTreeWidgetItem *current = nodeAt(mLook.current)) {
        mTree.setCurrentItem(current, 0,
                             mLook.selected ? QItemSelectionModel::ClearAndSelect
                                            : QItemSelectionModel::Clear);
    } else if (mLook.current.isEmpty()) {
        mTree.setCurrentItem(nullptr);
    }
    // Laid out now, so the scroll bars reach as far as before.
    mTree.doItemsLayout();
    mTree.verticalScrollBar()->setValue(mLook.top);
    mTree.horizontalScrollBar()->setValue(mLook.left);
    mLook = {};
}

void UserTree::FillOfflineUsers()
{
    // With no remembered users there is no offline group at all.
    if (mCtx.lvwLastUsers.isEmpty())
        return;
    const QString key = OfflineGroupKey();
    QTreeWidgetItem *group = nodeAt(key);
    if (!group)
        group = addNode(nullptr, key, kOfflineGroup, QStringLiteral("[Offline users]"),
                        QStringLiteral("USERSOFFDOWN"));
    if (!group)
        return;
    // The tag and bold are set again even on a group that already existed.
    group->setData(0, kTagRole, kOfflineGroup);
    makeBold(group);
    const frmUserOpt *options = mCtx.UserOpt ? &UserOptForm(mCtx) : nullptr;
    // Who is on line is gathered once: asked of each remembered user in turn,
    // a rebuild cost a walk of everyone on line for each of them.
    const QSet<QString> online = UserDirectory::ActiveUserKeys(mCtx);
    for (const auto &entry : mCtx.lvwLastUsers) {
        // Keys are upper-cased both in this comparison and as node keys, so "bob@pc1" becomes
        // "BOB@PC1".
        if (online.contains(entry.key.toUpper()))
            continue;
        if (options && options->IsFilterUser(entry.key, entry.value.group))
            continue;
        addNode(group, entry.key.toUpper(), kOfflineUser, GetOfflineUserTitle(entry.key),
                offlineGender(entry.value.gender));
    }
    // When every remembered user is on line or filtered, the empty group is removed rather than
    // shown.
    if (group->childCount() == 0) {
        removeNode(group);
        return;
    }
    setText(group, offlineGroupText(group->childCount()));
    group->setExpanded(true);
}

void UserTree::SaveExpandedNodes()
{
    PutInWaitingUsers();
    QString collapsed;
    for (int i = 0; i < mTree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = mTree.topLevelItem(i);
        if (!item->isExpanded())
            collapsed += Key(item) + QLatin1Char('|');
    }
    mCtx.settings().SaveSetting(QStringLiteral("Settings"), QStringLiteral("MINNODES"), collapsed);
    mMinNodes = QLatin1Char('|') + collapsed;
}

void UserTree::ExpandAllNodes(const QString &pMode)
{
    const bool expand = pMode == QLatin1String("expand");
    // Any mode other than "expand" or "collapse" is ignored before the queue is even flushed.
    if (!expand && pMode != QLatin1String("collapse"))
        return;
    PutInWaitingUsers();
    for (int i = 0; i < mTree.topLevelItemCount(); ++i)
        mTree.topLevelItem(i)->setExpanded(expand);
}

void UserTree::tvwUsers_Expand(QTreeWidgetItem *item)
{
    // Department and offline group pictures follow the fold, DOWN when open and UP when folded;
    // user nodes are untouched.
    if (Tag(item) == kGroup)
        setImage(item, QStringLiteral("USERSDOWN"));
    else if (Tag(item) == kOfflineGroup)
        setImage(item, QStringLiteral("USERSOFFDOWN"));
}

void UserTree::tvwUsers_Collapse(QTreeWidgetItem *item)
{
    if (Tag(item) == kGroup)
        setImage(item, QStringLiteral("USERSUP"));
    else if (Tag(item) == kOfflineGroup)
        setImage(item, QStringLiteral("USERSOFFUP"));
}

// ---- live changes ---------------------------------------------------------------

void UserTree::userCameOnLine(const UserPtr &luser)
{
    const QString groupKey = luser->GroupName.toUpper();
    // Offline nodes are keyed "user@host" upper-cased, so a returning user's offline node can be
    // found.
    const QString offlineKey = (luser->Username() + QLatin1Char('@') + luser->Hostname()).toUpper();
    if (luser->FilterUser()) {
        // The department node the group event made for him stays only
        // when someone else is shown in it.
        QTreeWidgetItem *group = nodeAt(groupKey);
        if (group && group->childCount() == 0)
            removeNode(group);
        return;
    }
    // His offline node goes, and the offline group is then recounted, or removed once empty.
    if (IsOffline(offlineKey)) {
        removeNode(nodeAt(offlineKey));
        if (QTreeWidgetItem *offline = nodeAt(OfflineGroupKey())) {
            if (offline->childCount() > 0)
                setText(offline, offlineGroupText(offline->childCount()));
            else
                removeNode(offline);
        }
    }
    QTreeWidgetItem *group = nodeAt(groupKey);
    if (!group)
        group = addGroupNode(groupKey, QStringLiteral("USERSUP"));
    if (!group)
        return;
    QTreeWidgetItem *added =
        addNode(group, luser->HostIp, kUser, GetUserTitle(*luser), luser->UserGender.toUpper());
    // Only a department's first user expands it and scrolls to him, unless the department is in
    // MINNODES; a user already shown makes addNode return null, and then nothing moves.
    if (added && group->childCount() == 1 && !listedInMinNodes(groupKey)) {
        group->setExpanded(true);
        mTree.scrollToItem(added);
    }
    // The count here is the number of child nodes, while userLeft uses the GroupCounts figure.
    setText(group, QLatin1Char(' ') + ProperCase(groupKey) +
                       QStringLiteral(" (%1)").arg(group->childCount()));
}

void UserTree::mEvent_Usermodify(const UserPtr &luser, int lmode)
{
    if (!luser)
        return;
    // Arrivals, returns and departures wait; a timer already running is not restarted, so a steady
    // stream is still applied when the first wait ends.
    if (lmode == clsEvent::UserAdded || lmode == clsEvent::UserReactivated ||
        lmode == clsEvent::UserRemoved) {
        mWaiting.append(Change{luser, lmode, QString()});
        if (!mPutIn.isActive())
            mPutIn.start(waitMilliseconds());
        return;
    }
    // Any other change flushes the queue first, so it finds the user's node even if that node was
    // waiting.
    PutInWaitingUsers();
    switch (lmode) {
    case clsEvent::NameChanged:
        if (QTreeWidgetItem *item = nodeAt(luser->HostIp))
            setText(item, GetUserTitle(*luser));
        break;
    case clsEvent::GenderChanged:
        if (QTreeWidgetItem *item = nodeAt(luser->HostIp)) {
            const QString image = luser->UserGender.toUpper();
            // An unknown gender picture leaves the old icon in place.
            if (mPictures.contains(image))
                setImage(item, image);
        }
        break;
    default:
        break;
    }
}

int UserTree::waitMilliseconds() const
{
    // Each change lays out every node shown again: in a large office the
    // changes wait longer, so that laying out costs the same share of the
    // time however many are on line.
    return int(std::clamp<qsizetype>(mNodes.size() / kNodesPerMillisecond, kWaitMilliseconds,
                                     kLongestWaitMilliseconds));
}

void UserTree::userLeft(const UserPtr &luser)
{
    const QString groupKey = luser->GroupName.toUpper();
    const QString offlineKey = (luser->Username() + QLatin1Char('@') + luser->Hostname()).toUpper();
    // A missing node gives null, which removeNode ignores.
    removeNode(nodeAt(luser->HostIp));
    const frmUserOpt *options = mCtx.UserOpt ? &UserOptForm(mCtx) : nullptr;
    const bool filtered = options && options->IsFilterUser(offlineKey, groupKey);
    // He moves to the offline group only when remembered and not filtered; a group created for him
    // is expanded once he is in it.
    if (IsOffUserExist(offlineKey) && !filtered) {
        QTreeWidgetItem *offline = nodeAt(OfflineGroupKey());
        const bool created = !offline;
        if (!offline) {
            offline = addNode(nullptr, OfflineGroupKey(), kOfflineGroup,
                              QStringLiteral("Offline User"), QStringLiteral("USERSOFFDOWN"));
            if (offline)
                makeBold(offline);
        }
        QTreeWidgetItem *added =
            offline ? addNode(offline, offlineKey, kOfflineUser,
                              GetOfflineUserTitle(luser->Username() + QLatin1Char('@') +
                                                  luser->Hostname()),
                              offlineGender(luser->UserGender))
                    : nullptr;
        if (added) {
            setText(offline, offlineGroupText(offline->childCount()));
            if (created)
                offline->setExpanded(true);
        }
    }
    // An emptied department is removed; otherwise its text shows the GroupCounts figure and is
    // left unchanged when none is known.
    if (QTreeWidgetItem *group = nodeAt(groupKey)) {
        if (group->childCount() == 0)
            removeNode(group);
        else if (const int *count = mCtx.GroupCounts.find(groupKey))
            setText(group,
                    QLatin1Char(' ') + ProperCase(groupKey) + QStringLiteral(" (%1)").arg(*count));
    }
}

void UserTree::mEvent_Groupmodify(const QString &lGroup, int lmode)
{
    PutInWaitingUsers();
    const QString key = lGroup.toUpper();
    // A new department gets a folded-picture node unless it is filtered or already there.
    if (lmode == clsEvent::GroupAdded) {
        const frmUserOpt *options = mCtx.UserOpt ? &UserOptForm(mCtx) : nullptr;
        if ((options && options->IsFilterGroup(lGroup)) || nodeAt(key))
            return;
        addGroupNode(key, QStringLiteral("USERSUP"));
        return;
    }
    if (lmode == clsEvent::GroupEmptied) {
        QTreeWidgetItem *group = nodeAt(key);
        if (!group)
            return;
        const int *count = mCtx.GroupCounts.find(key);
        // The department stays with its count while GroupCounts still reports users, and is
        // removed otherwise.
        if (!count || *count == 0)
            removeNode(group);
        else
            setText(group, ProperCase(key) + QStringLiteral(" (%1)").arg(*count));
        return;
    }
    // Any other group event rebuilds the whole tree.
    FillUserlist();
}

// ---- text dump -----------------------------------------------------------------

void UserTree::dumpNode(const QTreeWidgetItem *item, int depth, QString &out) const
{
    const QString tag = Tag(item);
    // One line per node, indented two spaces per level: tag, key, quoted text, picture name, and +
    // or - for an open or folded group.
    out += QString(depth * 2, QLatin1Char(' ')) + tag + QLatin1Char(' ') + Key(item) +
           QStringLiteral(" \"") + item->text(0) + QStringLiteral("\" ") + Image(item);
    if (tag == kGroup || tag == kOfflineGroup)
        out += item->isExpanded() ? QStringLiteral(" +") : QStringLiteral(" -");
    out += QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
        dumpNode(item->child(i), depth + 1, out);
}

QString UserTree::Dump()
{
    // Flushed first, so the dump shows queued changes as already applied.
    PutInWaitingUsers();
    QString out;
    for (int i = 0; i < mTree.topLevelItemCount(); ++i)
        dumpNode(mTree.topLevelItem(i), 0, out);
    return out;
}
