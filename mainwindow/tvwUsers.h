#pragma once

#include <QString>
#include <QTreeWidget>

class AppContext;

// The user tree control of the main window: opens the selected node on a
// double-click or Enter, shows who a node is in its tool tip, and drags a node
// as the text Tag;Key, which the group-chat window takes as an invitation.
class tvwUsers : public QTreeWidget
{
    Q_OBJECT
public:
    explicit tvwUsers(AppContext &ctx, QWidget *parent = nullptr);

    // The tool tip for the node under a point of the viewport, as plain text;
    // "Users" beside the nodes. False when the node's user is gone.
    bool TipFor(const QPoint &pos, QString &tip) const;
    // The drag text of the selected node, "" with none selected.
    QString DragText() const;

signals:
    // A double-click or Enter on the tree.
    void OpenSelected();
    // A right-button press at a point of the viewport (realPress true), or the
    // context-menu key (false), which pops up the menu of the selected node.
    void RightClick(const QPoint &pos, bool realPress);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void tvwUsers_MouseMove(const QPoint &pos);

    AppContext &mCtx;
    // The node whose tip was last set, so hovering over it again keeps the
    // tip; mTipBesideNodes while the pointer was last beside the nodes.
    QString mTipNodeKey;
    bool mTipBesideNodes = false;
};
