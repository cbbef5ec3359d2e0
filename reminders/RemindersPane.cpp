/*
 * Builds the day plan pane: a strip with the add, edit and delete pictures and a date chooser,
 * over a grid of hour, minute, reminder cell and a hidden column holding each reminder's Date key.
 * Every row carries its minute of the day as a tag on column 0. The rows start at the half hours
 * from DayPlan::BaseTags, and a reminder at another minute gets a row of its own. LoadSpcReminders
 * rebuilds the grid for a day from the list and greys the passed rows when that day is today;
 * MarkCurrentTimeRow greys them again on each tick. Edit and delete find the list row by the row's
 * key on the shown day or by the cell's hidden key. One editor is built on first use and then
 * reused. Two frames over the grid keep the "12 AM" and the AM/PM mark in sight while it scrolls.
 */
#include "reminders/RemindersPane.h"

#include "core/AppContext.h"
#include "core/MainWindowLink.h"
#include "platform/CaptionFit.h"
#include "reminders/DayPlan.h"
#include "reminders/ReminderArt.h"
#include "reminders/ReminderCellDelegate.h"
#include "reminders/ReminderList.h"
#include "reminders/frmReminders.h"
#include "settings/frmUserOpt.h"

#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// kPassed is both how a passed row is painted and how isPassed recognises one.
const QColor kFixedBack(245, 245, 245);
const QColor kPassed(235, 235, 235);
constexpr int kRowHeight = 24;   // at least 350 twips
constexpr int kHourWidth = 19;   // 290 twips
constexpr int kMinuteWidth = 19; // 280 twips
// Column 0 holds the row's minute-of-day tag; column 2 holds the picture key of the reminder it
// shows.
constexpr int kRowDataRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
// Leaves room at the left of the text for the kind's icon.
const QString kIndent = QStringLiteral("       ");
const QString kDateCaption = QStringLiteral("Date:");
constexpr int kArrowWidth = 8;

QFont fixedFont(bool bold)
{
    QFont f(QStringLiteral("Tahoma"), 8);
    f.setBold(bold);
    return f;
}

QTableWidgetItem *fixedItem(const QString &text, Qt::Alignment align, bool bold = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFont(fixedFont(bold));
    item->setTextAlignment(align);
    item->setBackground(kFixedBack);
    // Enabled but not selectable, so a click on the hour or minute never becomes the selection.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The grey of the fixed cells behind a widget.
void fillFixed(QWidget *w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, kFixedBack);
    w->setPalette(p);
}

QTableWidgetItem *cellItem()
{
    auto *item = new QTableWidgetItem;
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QToolButton *tool(QWidget *parent, const QString &tip, const QIcon &icon, Qt::ArrowType arrow)
{
    auto *b = new QToolButton(parent);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(16, 16); // 240 twips
    if (arrow == Qt::NoArrow)
        b->setIcon(icon);
    else
        b->setArrowType(arrow);
    return b;
}

// The width a fixed column needs for the widest of texts in font: the cell's
// text margins on both sides and its grid line.
int columnWidth(const QTableWidget *grid, int design, const QFont &font,
                std::initializer_list<const char *> texts)
{
    // Focus-frame margin plus one on each side and two for the grid line: with a metric of 1 and a
    // widest text of 14 pixels that is 14 + 4 + 2 = 20, which beats the design's 19.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const char *text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(QString::fromLatin1(text)));
    return qMax(design, widest + 2 * margin + 2);
}

} // namespace

RemindersPane::RemindersPane(AppContext &ctx, ReminderList &list, PickUsers pickUsers,
                             QWidget *parent)
    : QWidget(parent)
    , mCtx(ctx)
    , lsvRmd(list)
    , mPickUsers(std::move(pickUsers))
{
    setAutoFillBackground(true);
    picRmdTools = new QWidget(this);
    picRmdTools->setFixedHeight(21);
    fillFixed(picRmdTools);
    auto *tools = new QHBoxLayout(picRmdTools);
    // Tools at the left, the day's choice at the right edge: caption, previous
    // day, date, next day. No gaps: the strip of the smallest main window has
    // just the room for every picture and the whole caption.
    tools->setContentsMargins(1, 1, 0, 1);
    tools->setSpacing(0);
    const struct
    {
        const char *tip;
        const char *picture;
    } toolArt[] = {{"Add New Reminder", "REMINDME"},
                   {"Edit Reminder", "RUNEXE"},
                   {"Delete Reminder", "SHUTDOWN"}};
    // The button's index is the operation: 0 add, 1 edit, 2 delete.
    for (int i = 0; i < 3; ++i) {
        QToolButton *b =
            tool(picRmdTools, QString::fromLatin1(toolArt[i].tip),
                 QIcon(ReminderArt::Picture(QString::fromLatin1(toolArt[i].picture))), Qt::NoArrow);
        connect(b, &QToolButton::clicked, this, [this, i] { DoReminderOperations(i); });
        imgRmdTools.append(b);
        tools->addWidget(b);
    }
    // The caption takes the room the tools leave, next to the date: where
    // that is too little for the whole word it ends in "…", whole in its tip.
    lblDate = new QLabel(kDateCaption, picRmdTools);
    lblDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ignored lets the caption shrink below its text; the event filter fits it to whatever width
    // it is given.
    lblDate->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblDate->installEventFilter(this);
    tools->addWidget(lblDate, 1);
    ImgDateSrl = {tool(picRmdTools, QStringLiteral("Previous date"), {}, Qt::LeftArrow),
                  tool(picRmdTools, QStringLiteral("Next date"), {}, Qt::RightArrow)};
    dtpDate = new QDateEdit(picRmdTools);
    dtpDate->setFont(QFont(QStringLiteral("Tahoma"), 8));
    lblDate->setFont(dtpDate->font());
    dtpDate->setDisplayFormat(QStringLiteral("MMM dd,yyyy"));
    dtpDate->setCalendarPopup(true);
    // The layout may squeeze everything else in the strip, never the date.
    dtpDate->setMinimumWidth(dtpDate->sizeHint().width());
    const QDate today = mCtx.clock().now().date();
    // Past days cannot be chosen, so the plan only shows today and later.
    dtpDate->setMinimumDate(today);
    dtpDate->setDate(today);
    // The arrows need less than a picture's width: what they leave goes to
    // the caption.
    for (QToolButton *arrow : ImgDateSrl)
        arrow->setFixedWidth(kArrowWidth);
    tools->addWidget(ImgDateSrl[0]);
    tools->addWidget(dtpDate);
    tools->addWidget(ImgDateSrl[1]);
    connect(ImgDateSrl[0], &QToolButton::clicked, this, [this] {
        // Stops at today, as the minimum date does for the date box itself.
        if (dtpDate->date() != mCtx.clock().now().date())
            dtpDate->setDate(dtpDate->date().addDays(-1));
    });
    connect(ImgDateSrl[1], &QToolButton::clicked, this,
            [this] { dtpDate->setDate(dtpDate->date().addDays(1)); });
    // Every change of day, by arrow, by calendar or by setShownDate, rebuilds the grid.
    connect(dtpDate, &QDateEdit::dateChanged, this, &RemindersPane::LoadSpcReminders);

    fgRemainders = new QTableWidget(this);
    fgRemainders->setFont(QFont(QStringLiteral("Tahoma"), 8));
    fgRemainders->horizontalHeader()->hide();
    fgRemainders->verticalHeader()->hide();
    fgRemainders->verticalHeader()->setMinimumSectionSize(kRowHeight);
    fgRemainders->verticalHeader()->setDefaultSectionSize(kRowHeight);
    fgRemainders->setSelectionMode(QAbstractItemView::SingleSelection);
    fgRemainders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgRemainders->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row by row, so the top row is always whole and the AM/PM mark over its
    // minute hides no other row's, also scrolled to the end of the day.
    fgRemainders->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    fgRemainders->setIconSize(QSize(16, 16));
    // Only the reminder column is drawn by ReminderCellDelegate.
    fgRemainders->setItemDelegateForColumn(2, new ReminderCellDelegate(fgRemainders));
    fgRemainders->setStyleSheet(
        QStringLiteral("QTableWidget { selection-background-color: rgb(209,223,255); "
                       "selection-color: black; background: white; }"));
    fgRemainders->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter handles Delete, Enter and the menu key, and moves the overlays when the grid is
    // resized.
    fgRemainders->installEventFilter(this);
    connect(fgRemainders, &QTableWidget::cellDoubleClicked, this, [this] { EditReminder(); });
    connect(fgRemainders, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                const int row = fgRemainders->rowAt(pos.y());
                if (row < 0)
                    return;
                // Selects the clicked row's reminder cell first, so the menu's state and its
                // action apply to that row.
                fgRemainders->setCurrentCell(row, 2);
                Popup(fgRemainders->viewport()->mapToGlobal(pos));
            });
    // Scrolling changes which row is on top, so the AM/PM mark and the first-row frame follow it.
    connect(fgRemainders->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &RemindersPane::UpdateOverlays);
    // Each fixed column is at least its design width, and wider when the bold hours or the minute
    // texts need it in this style.
    mHourWidth = columnWidth(fgRemainders, kHourWidth, fixedFont(true), {"10", "11", "12"});
    mMinuteWidth =
        columnWidth(fgRemainders, kMinuteWidth, fixedFont(false), {"00", "30", "45", "PM", "AM"});

    // The overlays stand on the grid itself, over the corner of its viewport:
    // children of the viewport would be moved along when it scrolls.
    fraFirstRow = new QFrame(fgRemainders);
    fillFixed(fraFirstRow);
    auto *lblFirstRow = new QLabel(QStringLiteral("12"), fraFirstRow);
    QFont bold(QStringLiteral("Tahoma"), 8);
    bold.setBold(true);
    lblFirstRow->setFont(bold);
    lblFirstRow->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblFirstRow->setGeometry(0, 1, mHourWidth - 2, kRowHeight - 3);
    auto *lblFirstAm = new QLabel(QStringLiteral("AM"), fraFirstRow);
    lblFirstAm->setFont(QFont(QStringLiteral("Tahoma"), 8));
    lblFirstAm->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFirstAm->setGeometry(mHourWidth, 1, mMinuteWidth - 1, kRowHeight - 3);
    fraFirstRow->resize(mHourWidth + mMinuteWidth - 1, kRowHeight - 1);
    // The small AM/PM mark, 12 pixels high, laid over the minute cell of the top visible row.
    fraMoon = new QFrame(fgRemainders);
    fillFixed(fraMoon);
    lblMoon = new QLabel(QStringLiteral("AM"), fraMoon);
    lblMoon->setFont(QFont(QStringLiteral("Tahoma"), 7));
    lblMoon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMoon->setGeometry(0, 0, mMinuteWidth - 1, 12);
    fraMoon->resize(mMinuteWidth - 1, 12);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picRmdTools);
    layout->addWidget(fgRemainders, 1);
    // Last, because the columns take the widths measured above.
    InitReminderGrid();
}

RemindersPane::~RemindersPane()
{
    // The pane owns the editor; the QPointer is null once the editor is gone.
    delete mEditor.data();
}

frmReminders *RemindersPane::editor() const
{
    return mEditor;
}

QDate RemindersPane::shownDate() const
{
    return dtpDate->date();
}

void RemindersPane::setShownDate(const QDate &date)
{
    dtpDate->setDate(date);
}

bool RemindersPane::isToday() const
{
    return dtpDate->date() == mCtx.clock().now().date();
}

int RemindersPane::rowTag(int row) const
{
    const QTableWidgetItem *item = fgRemainders->item(row, 0);
    // -1 for a row with no item, so searches by tag never match it.
    return item ? item->data(kRowDataRole).toInt() : -1;
}

void RemindersPane::SetRowData(int row, int rowData)
{
    fgRemainders->item(row, 0)->setData(kRowDataRole, rowData);
}

bool RemindersPane::isPassed(int row) const
{
    const QTableWidgetItem *item = fgRemainders->item(row, 2);
    // SetGrey(false) sets an empty brush, whose style is NoBrush, so only a row greyed by SetGrey
    // counts as passed.
    return item && item->background().color() == kPassed &&
           item->background().style() != Qt::NoBrush;
}

void RemindersPane::SetGrey(int row, bool grey)
{
    // Only the reminder cell turns grey; the hour and minute keep their fixed grey.
    if (QTableWidgetItem *item = fgRemainders->item(row, 2))
        item->setBackground(grey ? QBrush(kPassed) : QBrush());
}

QString RemindersPane::cellText(int row) const
{
    const QTableWidgetItem *item = fgRemainders->item(row, 2);
    return item ? item->text() : QString();
}

QString RemindersPane::cellKey(int row) const
{
    const QTableWidgetItem *item = fgRemainders->item(row, 3);
    return item ? item->text() : QString();
}

QString RemindersPane::cellPicture(int row) const
{
    const QTableWidgetItem *item = fgRemainders->item(row, 2);
    return item ? item->data(kPictureRole).toString() : QString();
}

QString RemindersPane::overlayText() const
{
    return lblMoon->text();
}

bool RemindersPane::firstRowOverlayShown() const
{
    return !fraFirstRow->isHidden();
}

void RemindersPane::InitReminderGrid()
{
    fgRemainders->clear();
    fgRemainders->setRowCount(0);
    // Column 3 stays hidden: it holds the Date of the reminder that the row shows.
    fgRemainders->setColumnCount(4);
    fgRemainders->setColumnWidth(0, mHourWidth);
    fgRemainders->setColumnWidth(1, mMinuteWidth);
    // The reminder column takes the width the others leave, never less than 40 pixels.
    fgRemainders->setColumnWidth(2, qMax(40, fgRemainders->width() - keyMargin()));
    fgRemainders->setColumnHidden(3, true);
    const QList<int> tags = DayPlan::BaseTags();
    fgRemainders->setRowCount(int(tags.size()));
    int hour = 0;
    // Even rows are whole hours and show the hour; odd rows show "30". Traced: row 0 shows 12 and
    // sets hour to 1, row 22 shows 11, row 24 shows 12 and restarts at 1, so row 26 shows 1 again.
    for (int i = 0; i < tags.size(); ++i) {
        const bool full = i % 2 == 0;
        QString hourText;
        if (full) {
            hourText = QString::number(i == 0 ? 12 : hour);
            ++hour;
            if (i == 24)
                hour = 1;
        }
        fgRemainders->setItem(i, 0, fixedItem(hourText, Qt::AlignRight | Qt::AlignTop, true));
        // Row 46's minute cell reads "PM" instead of "00".
        const QString minute = i == 46 ? QStringLiteral("PM")
                               : full  ? QStringLiteral("00")
                                       : QStringLiteral("30");
        fgRemainders->setItem(i, 1, fixedItem(minute, Qt::AlignLeft | Qt::AlignTop));
        fgRemainders->setItem(i, 2, cellItem());
        fgRemainders->setItem(i, 3, new QTableWidgetItem);
        // The tag is the row's minute of the day, as DayPlan::BaseTags gives it.
        SetRowData(i, tags.at(i));
    }
}

int RemindersPane::keyMargin() const
{
    // The design's 58 pixels are the hour and minute columns, the scroll bar
    // and the grid's frame; the reminder column takes what they leave.
    const int scrollBar = fgRemainders->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                             fgRemainders->verticalScrollBar());
    // Hour and minute widths, the vertical scroll bar's width and the frame on both sides.
    return fgRemainders->columnWidth(0) + fgRemainders->columnWidth(1) + scrollBar +
           2 * fgRemainders->frameWidth();
}

void RemindersPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the reminder column filling the grid's new width.
    fgRemainders->setColumnWidth(2, qMax(40, fgRemainders->width() - keyMargin()));
}

int RemindersPane::GetRowByTag(int rowData) const
{
    // The first row with that tag, or -1; a linear pass over every row.
    for (int i = 0; i < fgRemainders->rowCount(); ++i) {
        if (rowTag(i) == rowData)
            return i;
    }
    return -1;
}

void RemindersPane::InsertMinuteRow(int at, int rowData)
{
    fgRemainders->insertRow(at);
    fgRemainders->setItem(at, 0, fixedItem(QString(), Qt::AlignRight | Qt::AlignTop));
    // An inserted row shows no hour, only its minute: tag 605 gives "05".
    fgRemainders->setItem(at, 1,
                          fixedItem(QStringLiteral("%1").arg(rowData % 60, 2, 10, QLatin1Char('0')),
                                    Qt::AlignLeft | Qt::AlignTop));
    fgRemainders->setItem(at, 2, cellItem());
    fgRemainders->setItem(at, 3, new QTableWidgetItem);
    SetRowData(at, rowData);
}

void RemindersPane::DisplayIconAndText(int row, int type, const QString &text, const QString &date,
                                       bool grey)
{
    QTableWidgetItem *cell = fgRemainders->item(row, 2);
    QTableWidgetItem *key = fgRemainders->item(row, 3);
    if (!cell || !key)
        return;
    // Placing moves the current cell; LoadSpcReminders sets it again once every row is placed.
    fgRemainders->setCurrentCell(row, 2);
    cell->setText(kIndent + text);
    key->setText(date);
    // Greyed only on request, and only when the row's minute has come already: with the clock at
    // 10:00, a row tagged 600 is greyed.
    if (grey && !isPassed(row)) {
        const QTime now = mCtx.clock().now().time();
        if (rowTag(row) <= now.hour() * 60 + now.minute())
            SetGrey(row, true);
    }
    const QString picture = ReminderKinds::PictureKey(type);
    // A Type outside 0-6 has no picture key, and the cell gets no icon or picture data.
    if (!picture.isEmpty()) {
        cell->setIcon(QIcon(ReminderArt::Picture(picture)));
        cell->setData(kPictureRole, picture);
    }
}

namespace {

QList<int> tagsOf(const RemindersPane &pane)
{
    QList<int> tags;
    for (int i = 0; i < pane.grid()->rowCount(); ++i)
        tags.append(pane.rowTag(i));
    return tags;
}

int minuteOfDay(const QTime &t)
{
    return t.hour() * 60 + t.minute();
}

} // namespace

void RemindersPane::PlaceReminderInGrid(const ReminderRow &row)
{
    // In the row of its time as written, which is its key also on the
    // night the clocks skip that time.
    const LocalTime::Reading due = ReminderDates::Read(row.Date);
    if (!due.isValid())
        return;
    // DayPlan::Place picks the row for that minute and says whether a new row must be inserted; a
    // negative row leaves the reminder out.
    const DayPlan::Placement p = DayPlan::Place(tagsOf(*this), minuteOfDay(due.time));
    if (p.row < 0)
        return;
    if (p.inserted)
        InsertMinuteRow(p.row, minuteOfDay(due.time));
    DisplayIconAndText(p.row, row.kind(), ReminderKinds::CellText(row), row.Date, false);
}

void RemindersPane::PlaceSaved(const QString &date, int type, const QString &text)
{
    const LocalTime::Reading due = ReminderDates::Read(date);
    if (!due.isValid())
        return;
    const DayPlan::Placement p = DayPlan::Place(tagsOf(*this), minuteOfDay(due.time));
    if (p.row >= 0) {
        if (p.inserted)
            InsertMinuteRow(p.row, minuteOfDay(due.time));
        // Grey is asked for only when the row was inserted for this reminder.
        DisplayIconAndText(p.row, type, text, date, p.inserted);
    }
    // Keeps a current cell in the reminder column, row 0 when there is none.
    fgRemainders->setCurrentCell(qMax(0, fgRemainders->currentRow()), 2);
}

QStringList RemindersPane::PlanKeys() const
{
    QStringList keys;
    // One key per row, top to bottom, empty for rows with no reminder: what ReminderSave reads as
    // planKeys.
    for (int i = 0; i < fgRemainders->rowCount(); ++i)
        keys.append(cellKey(i));
    return keys;
}

void RemindersPane::LoadSpcReminders(const QDate &pDate)
{
    setCursor(Qt::WaitCursor);
    // One repaint after the whole rebuild instead of one per placed row.
    fgRemainders->setUpdatesEnabled(false);
    InitReminderGrid();
    const QDateTime now = mCtx.clock().now();
    const bool today = pDate == now.date();
    // The day's own reminders, plus every repeating one; on today a repeating one is left out once
    // its Clear is "1", and it shows again on any later day.
    for (const ReminderRow &row : lsvRmd.rows()) {
        if (ReminderDates::Read(row.Date).date == pDate)
            PlaceReminderInGrid(row);
        else if (row.repeats() && (!today || row.Clear == QLatin1String("0")))
            PlaceReminderInGrid(row);
    }
    const bool shownToday = dtpDate->date() == now.date();
    int current = 0;
    // Rows before the current minute turn grey and the first one not passed becomes current. The
    // last row is tested apart so that i stays a valid row: with the clock at 10:15, rows 600 and
    // 630 give grey on 600 and current on 630.
    if (shownToday) {
        const int nowMinute = minuteOfDay(now.time());
        int i = 0;
        for (; i < fgRemainders->rowCount() - 1 && rowTag(i) < nowMinute; ++i)
            SetGrey(i, true);
        if (i == fgRemainders->rowCount() - 1 && rowTag(i) < nowMinute)
            SetGrey(i, true);
        current = i;
    } else {
        // Another day has nothing passed: every row loses its grey, and the first filled row, or
        // row 0, is current.
        int filled = -1;
        for (int i = 0; i < fgRemainders->rowCount(); ++i) {
            SetGrey(i, false);
            if (filled < 0 && !cellText(i).isEmpty())
                filled = i;
        }
        current = qMax(0, filled);
    }
    fgRemainders->setCurrentCell(current, 2);
    // The current row goes to the top of the view.
    fgRemainders->scrollToItem(fgRemainders->item(current, 2), QAbstractItemView::PositionAtTop);
    fgRemainders->setUpdatesEnabled(true);
    unsetCursor();
    // Runs after the scroll, which decides the top row.
    UpdateOverlays();
}

void RemindersPane::MarkCurrentTimeRow(bool keep)
{
    // Other days have nothing that passes while the pane shows them.
    if (!isToday())
        return;
    fgRemainders->setUpdatesEnabled(false);
    const int kept = fgRemainders->currentRow();
    const int nowMinute = minuteOfDay(mCtx.clock().now().time());
    int i = 0;
    // Here the loop may run past the last row, so current is clamped to the last row when every
    // row has passed.
    for (; i < fgRemainders->rowCount() && rowTag(i) < nowMinute; ++i)
        SetGrey(i, true);
    int current = qMin(i, fgRemainders->rowCount() - 1);
    // keep leaves the selection on the user's row and only brings the grey up to date.
    if (keep && kept >= 0)
        current = kept;
    fgRemainders->setCurrentCell(current, 2);
    fgRemainders->scrollToItem(fgRemainders->item(current, 2), QAbstractItemView::PositionAtTop);
    fgRemainders->setUpdatesEnabled(true);
    UpdateOverlays();
}

void RemindersPane::UpdateOverlays()
{
    // The row at the viewport's top edge; -1 for an empty grid.
    const int top = fgRemainders->rowAt(0);
    // Scrolled to the end of the day, the top row may be partly out of view;
    // when too little of it is left for the mark, the mark goes on the next
    // row, over that row's minute, instead of over half of it.
    int marked = top;
    int markY = 0;
    // The top row's bottom edge in the viewport: a row at -15 with height 24 leaves 9 pixels,
    // fewer than the mark's 12, so the mark goes on the next row at y 9.
    const int topLeft = fgRemainders->rowViewportPosition(top) + fgRemainders->rowHeight(top);
    if (top >= 0 && topLeft < fraMoon->height() && top + 1 < fgRemainders->rowCount()) {
        marked = top + 1;
        markY = fgRemainders->rowViewportPosition(marked);
    }
    // 720 minutes is noon: tags from there on are PM.
    lblMoon->setText(rowTag(marked) >= 720 ? QStringLiteral("PM") : QStringLiteral("AM"));
    // The overlays are children of the grid, so they are placed from the viewport's corner in the
    // grid's coordinates.
    const QPoint corner = fgRemainders->viewport()->geometry().topLeft();
    fraFirstRow->move(corner);
    fraMoon->move(corner + QPoint(mHourWidth, markY));
    fraFirstRow->setVisible(top == 0);
    // Raised so that they stay above the viewport.
    fraFirstRow->raise();
    fraMoon->raise();
}

bool RemindersPane::IsReminderExist() const
{
    // No current row gives no item, an empty text, and so false.
    return !cellText(fgRemainders->currentRow()).isEmpty();
}

void RemindersPane::Popup(const QPoint &globalPos)
{
    const int row = fgRemainders->currentRow();
    // Which of New, Open and Delete are enabled follows from whether the row is filled and whether
    // it has passed.
    const DayPlan::MenuState m = DayPlan::MenuRule(!cellText(row).isEmpty(), isPassed(row));
    mCtx.mainWindow().PopupRemindersMenu(m.newOk, m.openOk, m.deleteOk, globalPos);
}

bool RemindersPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblDate && event->type() == QEvent::Resize)
        CaptionFit::Fit(lblDate, kDateCaption);
    // The viewport's corner moves when the grid is laid out or resized.
    if (watched == fgRemainders && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &RemindersPane::UpdateOverlays);
    if (watched == fgRemainders && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            DeleteReminder();
            // Consuming the key keeps the grid from acting on it as well.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditReminder();
            return true;
        }
        if (key == Qt::Key_Menu) {
            Popup(fgRemainders->viewport()->mapToGlobal(QPoint(7, 7)));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RemindersPane::DoReminderOperations(int pIndex)
{
    // On a filled cell, Add opens a blank reminder at the current time; on an empty one it goes
    // through EditReminder, which offers a new reminder at that row's time.
    if (pIndex == 0) {
        if (IsReminderExist())
            NewReminder(QString());
        else
            EditReminder();
    } else if (pIndex == 1) {
        if (IsReminderExist())
            EditReminder();
    } else if (pIndex == 2) {
        DeleteReminder();
    }
}

QString RemindersPane::GetGridRowKey(const QDate &date) const
{
    const int row = fgRemainders->currentRow();
    if (row < 0)
        return QString();
    // The key of the row's minute on that day, the shown day when none is given.
    return DayPlan::RowKey(date.isValid() ? date : dtpDate->date(), rowTag(row));
}

frmReminders *RemindersPane::Editor()
{
    if (!mEditor) {
        // Built once and reused; the pane deletes it in its destructor.
        mEditor = new frmReminders(mCtx, *this, lsvRmd, mPickUsers);
        // The editor opens in the middle of the screen, clear of the corner
        // where the user picker and the due reminders appear.
        if (mCtx.UserOpt)
            UserOptForm(mCtx).CenterForm(mEditor);
    }
    return mEditor;
}

void RemindersPane::NewReminder(const QString &text)
{
    frmReminders *e = Editor();
    e->mMode = QStringLiteral("Add");
    e->mType = 0;
    // With a key, the reminder starts at that row's time and tag; without one, at the current
    // time, with tag -1.
    if (!text.isEmpty()) {
        e->mDate = text;
        e->mRmdRowData = rowTag(fgRemainders->currentRow());
    } else {
        e->mDate = DayPlan::CurrentDateText(mCtx.clock().now());
        e->mRmdRowData = -1;
    }
    e->StartNew();
}

void RemindersPane::EditReminder()
{
    const int row = fgRemainders->currentRow();
    if (row < 0)
        return;
    const bool empty = cellText(row).isEmpty();
    // A passed row with no reminder opens nothing, so no reminder is started in the past.
    if (isPassed(row) && empty)
        return;
    // First the row's key on the shown day; when that is not in the list, the hidden Date of what
    // the cell shows. A reminder found that way belongs to another day and always opens fixed.
    QString key = GetGridRowKey(QDate());
    int found = lsvRmd.find(key);
    bool fixed = false;
    if (found < 0) {
        if (empty) {
            NewReminder(key);
            return;
        }
        key = cellKey(row);
        found = lsvRmd.find(key);
        if (found < 0) {
            NewReminder(key);
            return;
        }
        fixed = true;
    } else {
        const ReminderRow &r = lsvRmd.at(found);
        // A reminder of this day opens fixed when it repeats or has passed or run already.
        fixed = r.repeats() || r.Clear == QLatin1String("1");
    }
    frmReminders *e = Editor();
    e->mMode = QStringLiteral("Edit");
    // mSourceDate is what the cell shows, mDate the list row found.
    e->mSourceDate = cellKey(row);
    e->mDate = key;
    e->mRmdRowData = rowTag(row);
    e->StartEdit(lsvRmd.at(found), fixed);
}

void RemindersPane::DeleteReminder()
{
    const int row = fgRemainders->currentRow();
    if (row < 0)
        return;
    // The same lookup as EditReminder: the row's own key first, then the cell's hidden Date.
    QString key = GetGridRowKey(QDate());
    if (lsvRmd.find(key) < 0) {
        if (cellText(row).isEmpty())
            return;
        key = cellKey(row);
        if (lsvRmd.find(key) < 0)
            return;
    }
    if (mCtx.prompt().ask(QStringLiteral("Are you sure to delete the selected Reminder?"),
                          QStringLiteral("Delete Reminder"), PromptService::Buttons::YesNo,
                          PromptService::Icon::Question) != PromptService::Answer::Yes)
        return;
    if (QTableWidgetItem *cell = fgRemainders->item(row, 2)) {
        cell->setText(QString());
        cell->setIcon(QIcon());
        cell->setData(kPictureRole, QVariant());
    }
    // Removing emits changed(), which saves the file.
    lsvRmd.remove(key);
}

void RemindersPane::ClearReminder(int rowData, const QStringList &keys)
{
    // Only when keys is not empty must the row's hidden Date be one of them; an empty list clears
    // the row whatever it shows.
    const int row = GetRowByTag(rowData);
    if (row < 0)
        return;
    if (!keys.isEmpty() && !keys.contains(cellKey(row)))
        return;
    fgRemainders->setCurrentCell(row, 2);
    if (QTableWidgetItem *cell = fgRemainders->item(row, 2)) {
        cell->setText(QString());
        cell->setIcon(QIcon());
        cell->setData(kPictureRole, QVariant());
    }
}
