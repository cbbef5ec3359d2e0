/*
 * Runs the dialog that creates or edits one reminder: a fixed-size window whose rows are shown or
 * hidden by the chosen reminder kind. The owner sets mMode, mDate, mSourceDate and mRmdRowData and
 * then calls StartNew or StartEdit, which fill the boxes and show the window. The kind combo's
 * handler, the "E" guard set by SetKind, and ShowOptions keep the visible rows in step with the
 * chosen kind. OK validates the fields for that kind, packs them into a ReminderSave::Request,
 * stores it through ReminderSave::Store into the shared ReminderList, redraws the affected cells
 * of the pane's day grid and closes. The user picker is opened through the mPickUsers callback and
 * answers through SetRecipients.
 */
#include "reminders/frmReminders.h"

#include "core/AppContext.h"
#include "platform/CodePageHint.h"
#include "platform/LocalTime.h"
#include "reminders/DayPlan.h"
#include "reminders/ReminderArt.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderSave.h"
#include "reminders/RemindersPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Caption of the messages shown by OK.
const QString kTitle = QStringLiteral("Velmora");
// Between a caption and its box.
constexpr int kGap = 6;

// Whitespace-only text counts as empty, so a title of "   " fails the required-field checks.
bool blank(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Every time the dialog sets or keys goes through LocalTime::minuteOf, so the picker and the
// stored key use the same minute.
QDateTime wholeMinute(const QDateTime &t)
{
    return LocalTime::minuteOf(t);
}

} // namespace

frmReminders::frmReminders(AppContext &ctx, RemindersPane &pane, ReminderList &list,
                           PickUsers pickUsers)
    : QWidget(&pane, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                         Qt::WindowTitleHint)
    , mCtx(ctx)
    , mPane(pane)
    , lsvRmd(list)
    , mPickUsers(std::move(pickUsers))
{
    // Parented to the pane, so it goes when the pane goes, and it is deleted on close; callers
    // must not keep it past its close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Reminder"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    dtpDate = new QDateTimeEdit(this);
    dtpDate->setDisplayFormat(QStringLiteral("MMM dd,yyyy hh:mm AP"));
    dtpDate->setCalendarPopup(true);
    lblDate = new QLabel(this);
    lblDate->setTextFormat(Qt::PlainText);
    // A rich-text link, so a click arrives through linkActivated; the href itself is never read.
    lblCurrentTime = new QLabel(QStringLiteral("<a href=\"now\">Current time</a>"), this);
    lblCurrentTime->setCursor(Qt::PointingHandCursor);
    connect(lblCurrentTime, &QLabel::linkActivated, this, &frmReminders::lblCurrentTime_Click);

    cboType = new QComboBox(this);
    // The combo index is the kind number, from 0 up to kReminderKinds - 1.
    for (int k = 0; k < kReminderKinds; ++k)
        cboType->addItem(QIcon(ReminderArt::Picture(ReminderKinds::PictureKey(k))),
                         ReminderKinds::Caption(k));
    // Starting with no kind means the handler's first comparison always sees a different index.
    cboType->setCurrentIndex(-1);
    imgType = new QLabel(this);
    imgType->setFixedSize(16, 16);
    // mKindTag holds the last kind shown, as text. While SetKind holds it at "E", changes made by
    // code are ignored, and the caller shows the rows itself. Otherwise only a real change
    // redraws: with the tag at "0", picking index 2 calls ShowOptions(2) and stores "2".
    connect(cboType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (mKindTag == QLatin1String("E"))
            return;
        if (QString::number(index) != mKindTag) {
            ShowOptions(index);
            mKindTag = QString::number(index);
        }
    });

    fraUsers = new QFrame(this);
    lblTitle = new QLabel(QStringLiteral("&Title:"), fraUsers);
    txtTitle = new QLineEdit(fraUsers);
    lblTitle->setBuddy(txtTitle);
    lblSendTo = new QLabel(QStringLiteral("&Send to:"), fraUsers);
    txtUsers = new QLineEdit(fraUsers);
    // Read-only, so names come only from the picker, together with their keys in txtUsersTag, and
    // the two stay in step.
    txtUsers->setReadOnly(true);
    picBrwUser = new QWidget(fraUsers);
    cmdBrwUsr = new QToolButton(picBrwUser);
    cmdBrwUsr->setText(QStringLiteral("..."));
    new QHBoxLayout(picBrwUser);
    picBrwUser->layout()->setContentsMargins(0, 0, 0, 0);
    picBrwUser->layout()->addWidget(cmdBrwUsr);
    lblSendTo->setBuddy(cmdBrwUsr);
    auto *lblDetails = new QLabel(QStringLiteral("D&etails:"), fraUsers);
    txtDetails = new QPlainTextEdit(fraUsers);
    // A fixed height, so showing or hiding the hint below never resizes the box.
    txtDetails->setFixedHeight(97);
    lblDetails->setBuddy(txtDetails);
    auto *users = new QGridLayout(fraUsers);
    users->setContentsMargins(0, 0, 0, 0);
    users->setHorizontalSpacing(kGap);
    users->addWidget(lblTitle, 0, 0);
    users->addWidget(txtTitle, 0, 1, 1, 2);
    users->addWidget(lblSendTo, 1, 0);
    users->addWidget(txtUsers, 1, 1);
    users->addWidget(picBrwUser, 1, 2);
    users->addWidget(lblDetails, 2, 0, Qt::AlignTop);
    users->addWidget(txtDetails, 2, 1, 1, 2);
    // The details travel to the chosen users as 8-bit text. The hint has a
    // line of its own under the box, kept whether or not it shows, so the
    // dialog does not jump and the box keeps its height.
    hintDetails = CodePageHint::For(mCtx.wireCodePage(), txtDetails, QStringLiteral("hintDetails"));
    QSizePolicy kept = hintDetails->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    hintDetails->setSizePolicy(kept);
    users->addWidget(hintDetails, 3, 1, 1, 2);
    connect(cmdBrwUsr, &QToolButton::clicked, this, &frmReminders::cmdBrwUsr_Click);

    fraApplication = new QFrame(this);
    auto *lblApplication = new QLabel(QStringLiteral("A&pplication:"), fraApplication);
    txtApplication = new QLineEdit(fraApplication);
    lblApplication->setBuddy(txtApplication);
    cmdBrowse = new QToolButton(fraApplication);
    cmdBrowse->setText(QStringLiteral("..."));
    auto *app = new QHBoxLayout(fraApplication);
    app->setContentsMargins(0, 0, 0, 0);
    app->setSpacing(kGap);
    app->addWidget(lblApplication);
    app->addWidget(txtApplication, 1);
    app->addWidget(cmdBrowse);
    connect(cmdBrowse, &QToolButton::clicked, this, &frmReminders::cmdBrowse_Click);

    fraWebsite = new QFrame(this);
    auto *lblWebsite = new QLabel(QStringLiteral("&Website:"), fraWebsite);
    txtWebsite = new QLineEdit(fraWebsite);
    lblWebsite->setBuddy(txtWebsite);
    auto *web = new QHBoxLayout(fraWebsite);
    web->setContentsMargins(0, 0, 0, 0);
    web->setSpacing(kGap);
    web->addWidget(lblWebsite);
    web->addWidget(txtWebsite, 1);

    lblShutdown = new QLabel(this);
    lblShutdown->setWordWrap(true);
    lblShutdown->setAlignment(Qt::AlignCenter);

    chkRepeat = new QCheckBox(QStringLiteral("Repeat this action everyday."), this);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmReminders::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    auto *lblDateCaption = new QLabel(QStringLiteral("&Date:"), this);
    lblDateCaption->setBuddy(dtpDate);
    auto *lblAction = new QLabel(QStringLiteral("&Action:"), this);
    lblAction->setBuddy(cboType);
    auto *top = new QGridLayout;
    top->setHorizontalSpacing(kGap);
    top->addWidget(lblDateCaption, 0, 0);
    top->addWidget(dtpDate, 0, 1);
    // The fixed date stands where the picker stood and takes no more room
    // than the picker and "Current time" had, so the Action row stays put.
    lblDate->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(lblDate, 0, 1, 1, 2);
    top->addWidget(lblCurrentTime, 0, 2);
    // Keeps row 0 at the picker's height when the picker is hidden behind the fixed date.
    top->setRowMinimumHeight(0, dtpDate->sizeHint().height());
    top->addWidget(lblAction, 1, 0);
    top->addWidget(cboType, 1, 1);
    top->addWidget(imgType, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    // The spare width goes to an empty column, so the picker, combo and icon keep their natural
    // widths.
    top->setColumnStretch(3, 1);
    // One column of captions for the whole dialog: every box starts at the
    // same place, whichever kind shows its row.
    int captions = 0;
    // First the widest caption is measured, then all seven captions get that width.
    for (QLabel *caption :
         {lblDateCaption, lblAction, lblTitle, lblSendTo, lblDetails, lblApplication, lblWebsite})
        captions = qMax(captions, caption->sizeHint().width());
    for (QLabel *caption :
         {lblDateCaption, lblAction, lblTitle, lblSendTo, lblDetails, lblApplication, lblWebsite})
        caption->setFixedWidth(captions);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkRepeat);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Only the frames of the current kind are visible; the stretch below them takes the spare
    // height, so the buttons stay at the bottom.
    for (QWidget *w : {static_cast<QWidget *>(fraUsers), static_cast<QWidget *>(fraApplication),
                       static_cast<QWidget *>(fraWebsite), static_cast<QWidget *>(lblShutdown)})
        layout->addWidget(w);
    layout->addStretch();
    layout->addLayout(buttons);
    // The design's size, made taller where the details, their hint and the
    // buttons need more (the hint's lines are not in the design).
    ShowOptions(1); // the tallest kind; the caller shows the kind it opens
    // Hidden widgets do not count in sizeHint, which is why kind 1's rows are shown before
    // measuring; the hint keeps its room while hidden, so it counts as well.
    setFixedSize(370, qMax(220, layout->sizeHint().height()));

    // Load: no earlier day can be picked; the time starts at this minute.
    const QDateTime now = mCtx.clock().now();
    // Earlier days are refused by the picker, but earlier times today are not; ValidateReminder
    // catches those.
    dtpDate->setMinimumDate(now.date());
    dtpDate->setDateTime(wholeMinute(now));
    ShowPicker(true);
}

// The picker and the "Current time" link are hidden and disabled together, and lblDate takes their
// place; Key and ValidateReminder test the picker's visibility to tell the fixed-date mode.
void frmReminders::ShowPicker(bool shown)
{
    dtpDate->setVisible(shown);
    dtpDate->setEnabled(shown);
    lblCurrentTime->setVisible(shown);
    lblCurrentTime->setEnabled(shown);
    lblDate->setVisible(!shown);
}

void frmReminders::SetKind(int kind)
{
    mKindTag = QStringLiteral("E");
    cboType->setCurrentIndex(kind);
    mKindTag.clear();
}

void frmReminders::StartNew()
{
    // A new reminder always picks its own date, whatever the last use fixed.
    ShowPicker(true);
    // Starts at the moment held in mDate when it reads as a valid date text, otherwise at now.
    const QDateTime start = DayPlan::ReadDateText(mDate);
    dtpDate->setDateTime(wholeMinute(start.isValid() ? start : mCtx.clock().now()));
    SetKind(0);
    setWindowTitle(QStringLiteral("New Reminder - Velmora"));
    for (QLineEdit *e : {txtUsers, txtTitle, txtApplication, txtWebsite})
        e->clear();
    txtDetails->clear();
    txtUsersTag.clear();
    // Called directly because SetKind kept the combo handler from doing it.
    ShowOptions(0);
    // Raising and activating bring an already open dialog to the front as well.
    show();
    raise();
    activateWindow();
}

void frmReminders::StartEdit(const ReminderRow &row, bool dateFixed)
{
    ShowPicker(!dateFixed);
    // Keeps the row's own date text, so a fixed-date edit is saved under exactly the same key.
    mFixedDate = row.Date;
    const QDateTime due = ReminderDates::Parse(row.Date);
    if (dateFixed)
        lblDate->setText(ReminderDates::Display(due));
    else
        dtpDate->setDateTime(due);
    setWindowTitle(QStringLiteral("Reminders - Velmora"));
    mType = row.kind();
    SetKind(mType);
    ShowOptions(mType);
    chkRepeat->setChecked(row.repeats());
    switch (mType) {
    case 0:
        txtTitle->setText(row.Title);
        txtDetails->setPlainText(row.Details);
        break;
    case 1:
        txtUsers->setText(row.Users);
        txtUsersTag = row.HostIP;
        txtDetails->setPlainText(row.Details);
        break;
    case 2:
        txtApplication->setText(row.Application);
        break;
    case 3:
        // A website is stored in the Application field too, as kind 2 does.
        txtWebsite->setText(row.Application);
        break;
    default:
        break;
    }
    show();
    raise();
    activateWindow();
}

void frmReminders::ShowOptions(int pIndex)
{
    for (QWidget *w :
         {static_cast<QWidget *>(fraUsers), static_cast<QWidget *>(lblTitle),
          static_cast<QWidget *>(txtTitle), static_cast<QWidget *>(lblSendTo),
          static_cast<QWidget *>(txtUsers), picBrwUser, static_cast<QWidget *>(fraApplication),
          static_cast<QWidget *>(fraWebsite), static_cast<QWidget *>(lblShutdown)})
        w->hide();
    // Only the details of "Remind user" leave this machine; a title and the
    // details of "Remind Me" are kept whole.
    hintDetails->setTravels(pIndex == 1);
    switch (pIndex) {
    case 0:
        for (QWidget *w : {static_cast<QWidget *>(fraUsers), static_cast<QWidget *>(lblTitle),
                           static_cast<QWidget *>(txtTitle)})
            w->show();
        break;
    case 1:
        for (QWidget *w : {static_cast<QWidget *>(fraUsers), static_cast<QWidget *>(lblSendTo),
                           static_cast<QWidget *>(txtUsers), picBrwUser})
            w->show();
        break;
    case 2:
        fraApplication->show();
        break;
    case 3:
        fraWebsite->show();
        // The prefix is filled in and selected only for a blank box, so typing replaces it and an
        // entered address is kept.
        if (blank(txtWebsite->text())) {
            txtWebsite->setText(QStringLiteral("http://"));
            txtWebsite->selectAll();
        }
        break;
    case 4:
    case 5:
    case 6: {
        const char *const starts[] = {"This option automatically log off your computer ",
                                      "This option automatically Shut down your computer ",
                                      "This option automatically reboot your computer "};
        // The sentence start is picked by pIndex - 4: for example, index 5 takes the second one.
        lblShutdown->setText(QString::fromLatin1(starts[pIndex - 4]) +
                             QStringLiteral("after remind you 10 seconds by the time you "
                                            "specified."));
        lblShutdown->show();
        break;
    }
    default:
        return;
    }
    imgType->setPixmap(ReminderArt::Picture(ReminderKinds::PictureKey(pIndex)));
}

void frmReminders::lblCurrentTime_Click()
{
    const QTime now = mCtx.clock().now().time();
    // The minimum date is renewed in case the day has changed since the dialog opened; only the
    // time is set, to the current hour and minute with zero seconds, and the picked date stays.
    dtpDate->setMinimumDate(mCtx.clock().now().date());
    dtpDate->setTime(QTime(now.hour(), now.minute()));
}

void frmReminders::cmdBrowse_Click()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Select file to send"), QString(),
                                     QStringLiteral("All files (*);;Executable files (*)"));
    // A cancelled dialog returns "", which leaves the box as it was.
    if (!file.isEmpty())
        txtApplication->setText(file);
}

void frmReminders::cmdBrwUsr_Click()
{
    if (mPickUsers)
        mPickUsers(this, txtUsers->text());
}

void frmReminders::SetRecipients(const QString &names, const QString &keys)
{
    // Names are shown and their keys kept side by side; Values copies the keys into HostIP.
    txtUsers->setText(names);
    txtUsersTag = keys;
}

void frmReminders::keyPressEvent(QKeyEvent *event)
{
    // Escape closes without saving; other keys get the default handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmReminders::Refuse(const QString &text, const QString &title, QWidget *focus)
{
    mCtx.prompt().ask(text, title, PromptService::Buttons::Ok, PromptService::Icon::Information);
    focus->setFocus();
    return false;
}

bool frmReminders::ValidateReminder()
{
    const int kind = cboType->currentIndex();
    if (!dtpDate->isHidden() && Picked() < LocalTime::secondOf(mCtx.clock().now()))
        return Refuse(QStringLiteral("You can't add a reminder to the past"), kTitle, dtpDate);
    if (kind == 0 && blank(txtTitle->text()))
        return Refuse(QStringLiteral("Please fill title of the reminder!"),
                      QStringLiteral("Title required"), txtTitle);
    if (kind == 1 && blank(txtUsers->text()))
        return Refuse(QStringLiteral("Please select any one of the users!"),
                      QStringLiteral("Users required"), cmdBrwUsr);
    if (kind == 1 && blank(txtDetails->toPlainText()))
        return Refuse(QStringLiteral("Please fill details to be send!"),
                      QStringLiteral("Details required"), txtDetails);
    if (kind == 2 && blank(txtApplication->text()))
        return Refuse(QStringLiteral("Please select any one application!"),
                      QStringLiteral("Application required"), cmdBrowse);
    if (kind == 2 && !QFileInfo::exists(txtApplication->text())) {
        txtApplication->selectAll();
        return Refuse(QStringLiteral("File doesn't exist."), QStringLiteral("Application required"),
                      txtApplication);
    }
    if (kind == 3 && blank(txtWebsite->text()))
        return Refuse(QStringLiteral("Please specify any website address!"),
                      QStringLiteral("Website Address required"), txtWebsite);
    return kind >= 0 && kind < kReminderKinds;
}

QDateTime frmReminders::Picked() const
{
    const QTime t = dtpDate->time();
    return LocalTime::at(dtpDate->date(), QTime(t.hour(), t.minute(), t.second()));
}

QString frmReminders::GetReminderDateText() const
{
    // The day and time as picked, which is the moment the picker shows.
    return ReminderDates::Key(wholeMinute(Picked()));
}

QString frmReminders::GetReminderDisplayText() const
{
    switch (cboType->currentIndex()) {
    case 0:
        return txtTitle->text();
    case 1:
        return ReminderKinds::OneLine(txtDetails->toPlainText());
    case 2:
        return txtApplication->text().trimmed();
    case 3:
        return txtWebsite->text().trimmed();
    default:
        return ReminderKinds::SessionText(cboType->currentIndex());
    }
}

QString frmReminders::Key() const
{
    // In the fixed-date mode the row's original key is returned unchanged, so editing it never
    // moves the reminder to another slot.
    return dtpDate->isHidden() ? mFixedDate : GetReminderDateText();
}

ReminderRow frmReminders::Values() const
{
    ReminderRow r;
    const int kind = cboType->currentIndex();
    r.Type = QString::number(kind);
    r.Repeat = chkRepeat->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (kind == 0)
        r.Title = txtTitle->text();
    if (kind == 0 || kind == 1)
        r.Details = txtDetails->toPlainText();
    if (kind == 1) {
        r.Users = txtUsers->text();
        r.HostIP = txtUsersTag;
    }
    if (kind == 2)
        r.Application = txtApplication->text();
    if (kind == 3)
        r.Application = txtWebsite->text();
    return r;
}

void frmReminders::cmdOK_Click()
{
    if (!ValidateReminder())
        return;
    ReminderSave::Request q;
    // Only the exact text "Add" makes an add; any other mode updates the reminder.
    q.add = mMode == QLatin1String("Add");
    q.key = Key();
    q.mDate = mDate;
    q.mSourceDate = mSourceDate;
    q.pickerVisible = !dtpDate->isHidden();
    q.values = Values();
    q.planKeys = mPane.PlanKeys();
    q.now = mCtx.clock().now();
    q.shownDay = mPane.shownDate();
    const ReminderSave::Outcome outcome = ReminderSave::Store(lsvRmd, q);
    // A repeated reminder already holds that time: the picker goes back to mDate when it reads as
    // valid, and the dialog stays open for another choice.
    if (outcome.repeatConflict) {
        mCtx.prompt().ask(QStringLiteral("You can't overwrite! Because a repeated action alreay "
                                         "exist in the time you specified!"),
                          kTitle, PromptService::Buttons::Ok, PromptService::Icon::Information);
        const QDateTime back = DayPlan::ReadDateText(mDate);
        if (back.isValid())
            dtpDate->setDateTime(back);
        dtpDate->setFocus();
        return;
    }
    // Only the cell that shows this very reminder is emptied before it is drawn again.
    const QTime due = ReminderDates::Read(q.key).time;
    // The cell is found by the minute of the day: a key at 14:30 gives 14 * 60 + 30 = 870.
    mPane.ClearReminder(due.hour() * 60 + due.minute(), {q.key});
    if (!outcome.clearCellOnly)
        UpdateDayGrid();
    close();
}

void frmReminders::UpdateDayGrid()
{
    const QString key = Key();
    const int kind = cboType->currentIndex();
    if (key == mDate) {
        const int row = mPane.GetRowByTag(mRmdRowData);
        if (row >= 0)
            mPane.DisplayIconAndText(row, kind, GetReminderDisplayText(), key, false);
        return;
    }
    if (mRmdRowData != -1)
        mPane.ClearReminder(mRmdRowData, {mDate, mSourceDate, QString()});
    // A reminder moved to another day is not drawn on this grid.
    if (ReminderDates::Read(key).date != DayPlan::ReadDateText(mDate).date())
        return;
    mPane.PlaceSaved(key, kind, GetReminderDisplayText());
}
