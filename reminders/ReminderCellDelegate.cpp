/*
 * Paints the day plan's reminder cell itself. The style draws background, selection and focus from
 * an option stripped of its text and icon; then the picture goes into a fixed 16-pixel square at
 * the left, and the text, without its leading blanks, follows it. sizeHint and paint share
 * initStyleOption, so the width measured is the width drawn.
 */
#include "reminders/ReminderCellDelegate.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace {

// Pixel offsets inside the cell: the text starts at 1 + 16 + 2 = 19 and stops 1 short of the right
// edge.
constexpr int kPictureLeft = 1;
constexpr int kPictureSize = 16;
// The words start where the design's seven blanks end: just past the picture.
constexpr int kTextLeft = kPictureLeft + kPictureSize + 2;
constexpr int kTextRight = 1;

} // namespace

void ReminderCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                           const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Without the decoration flag and icon the style sets aside no room of its own for a picture.
    // The loop strips only leading blanks; inner and trailing ones stay.
    option->features &= ~(QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText);
    option->icon = QIcon();
    option->decorationSize = QSize();
    qsizetype blanks = 0;
    while (blanks < option->text.size() && option->text.at(blanks) == QLatin1Char(' '))
        ++blanks;
    option->text.remove(0, blanks);
}

QSize ReminderCellDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    // The height is the style's own; the width is 19 + text advance + 1, so text 99 px wide gives
    // 119.
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    if (o.text.isEmpty())
        return base;
    return {kTextLeft + o.fontMetrics.horizontalAdvance(o.text) + kTextRight, base.height()};
}

void ReminderCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    // Cleared so the style draws no words; they are drawn below at the offsets sizeHint measured.
    o.text.clear();
    const QWidget *view = option.widget;
    const QStyle *style = view ? view->style() : QApplication::style();
    // Background, selection and focus as every other cell has them.
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, view);

    const bool selected = o.state & QStyle::State_Selected;
    // Matches the view's colour group (disabled, or active or inactive window), so selected text
    // looks like that of the other cells.
    QPalette::ColorGroup group = QPalette::Disabled;
    if (o.state & QStyle::State_Enabled)
        group = (o.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    const QIcon picture = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!picture.isNull()) {
        // Drawn as the view draws an item's picture: in its selected look on
        // the selected cell.
        QIcon::Mode mode = QIcon::Normal;
        if (group == QPalette::Disabled)
            mode = QIcon::Disabled;
        else if (selected)
            mode = QIcon::Selected;
        const QRect at(o.rect.left() + kPictureLeft,
                       o.rect.top() + (o.rect.height() - kPictureSize) / 2, kPictureSize,
                       kPictureSize);
        picture.paint(painter, at, Qt::AlignCenter, mode);
    }
    if (text.isEmpty())
        return;
    painter->save();
    // Clipping to the cell cuts a text longer than the column instead of painting it into the next
    // cell.
    painter->setClipRect(o.rect);
    painter->setFont(o.font);
    painter->setPen(o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(o.rect.adjusted(kTextLeft, 0, -kTextRight, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}
