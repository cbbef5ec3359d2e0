#pragma once

#include <QStyledItemDelegate>

// The reminder cell of the day plan. Its text opens with seven blanks that
// leave room for the kind's picture: the picture is drawn there, at the
// cell's left and vertically centred, and the words follow it. The blanks of
// the Tahoma we ship are wider than the design's, so they are drawn as that
// room rather than measured, or "Shut down Computer" would not fit the column
// of the smallest main window.
class ReminderCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // The words without their blanks, and no room set aside by the style.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
