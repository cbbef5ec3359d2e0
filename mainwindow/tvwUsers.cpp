/*
 * A single-column tree of users that turns mouse and key input into OpenSelected and RightClick
 * signals, keeps its own tool tip current as the pointer moves, and offers the selected node for
 * dragging as plain text. Each pointer move goes through tvwUsers_MouseMove, which asks TipFor for
 * the node's text and stores it as the widget's tool tip. viewportEvent then shows that stored tip
 * when Qt asks for one. mTipNodeKey and mTipBesideNodes, shared by these steps, stop the tip from
 * being rebuilt while the pointer stays on one node.
 */
#include "mainwindow/tvwUsers.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "mainwindow/UserTree.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolTip>

using ModCommon::ProperCase;

namespace {

// Peer names reach the tip as text, never as markup.
QString plainTip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

tvwUsers::tvwUsers(AppContext &ctx, QWidget *parent)
    : QTreeWidget(parent)
    , mCtx(ctx)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setIndentation(16);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    // Without tracking, mouseMoveEvent arrives only while a button is held, so the tip would not
    // follow the bare pointer.
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setExpandsOnDoubleClick(true);
}

void tvwUsers::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first so that the double-click still expands or collapses the node;
    // the signal follows any double-click, on a node or not.
    QTreeWidget::mouseDoubleClickEvent(event);
    emit OpenSelected();
}

void tvwUsers::mousePressEvent(QMouseEvent *event)
{
    // The right-button press never reaches QTreeWidget, so it neither selects the node under the
    // pointer nor makes it current.
    if (event->button() == Qt::RightButton) {
        emit RightClick(event->position().toPoint(), true);
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void tvwUsers::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Menu) {
        // As a press at 100, 100 twips, keeping the selection.
        emit RightClick(QPoint(7, 7), false);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit OpenSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool tvwUsers::TipFor(const QPoint &pos, QString &tip) const
{
    const QTreeWidgetItem *item = itemAt(pos);
    if (!item) {
        tip = QStringLiteral("Users");
        return true;
    }
    const QString tag = UserTree::Tag(item);
    const QString key = UserTree::Key(item);
    tip.clear();
    if (tag == QLatin1String("U")) {
        const UserPtr *user = mCtx.Users.find(key);
        // The node's user is no longer in mCtx.Users, so tip is left empty.
        if (!user)
            return false;
        tip = ProperCase((*user)->Username()) + QLatin1Char('@') + ProperCase((*user)->Hostname());
    } else if (tag == QLatin1String("O")) {
        tip = ProperCase(key);
    } else if (tag == QLatin1String("G") || tag == QLatin1String("OF")) {
        tip = item->text(0);
    }
    return true;
}

void tvwUsers::tvwUsers_MouseMove(const QPoint &pos)
{
    const QTreeWidgetItem *item = itemAt(pos);
    if (!item) {
        setToolTip(plainTip(QStringLiteral("Users")));
        mTipBesideNodes = true;
        mTipNodeKey.clear();
        return;
    }
    const QString key = UserTree::Key(item);
    // Nodes are told apart only by key, so moving between two nodes with the same key keeps the
    // old tip. A pass beside the nodes sets mTipBesideNodes, which forces a rebuild on the next
    // node.
    if (!mTipBesideNodes && key == mTipNodeKey)
        return;
    setToolTip(QString());
    QString tip;
    // On failure the tip stays empty and mTipNodeKey is not updated, so the next move over that
    // node tries again.
    if (!TipFor(pos, tip))
        return;
    setToolTip(tip.isEmpty() ? QString() : plainTip(tip));
    mTipNodeKey = key;
    mTipBesideNodes = false;
}

void tvwUsers::mouseMoveEvent(QMouseEvent *event)
{
    tvwUsers_MouseMove(event->position().toPoint());
    QTreeWidget::mouseMoveEvent(event);
}

bool tvwUsers::viewportEvent(QEvent *event)
{
    // The tree's tip is set as the pointer moves; the items carry none.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
        // Returning true here means the base class never looks for tips on the items.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

QString tvwUsers::DragText() const
{
    const QTreeWidgetItem *item = currentItem();
    // The current item can outlive the selection, so a node that is current but not selected gives
    // no drag text.
    if (!item || !item->isSelected())
        return {};
    return UserTree::Tag(item) + QLatin1Char(';') + UserTree::Key(item);
}

void tvwUsers::startDrag(Qt::DropActions supportedActions)
{
    // A dragged node is only ever copied: the tree never gives one away.
    (void)supportedActions;
    QTreeWidget::startDrag(Qt::CopyAction);
}

QStringList tvwUsers::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData *tvwUsers::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    (void)items;
    const QString text = DragText();
    if (text.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}
