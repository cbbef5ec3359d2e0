/*
 * Builds and drives the window of a due reminder, which holds three stacked faces and shows at
 * most one of them: an own reminder, a reminder from another user, or a log-off, shut-down or
 * restart question. The constructor lays out every face once and ends with LoadSettings(-1), which
 * matches no kind and leaves all faces and buttons hidden. For a session-ending kind, each tick of
 * tmrDelay counts mCounter down and at zero hands over to DoShutdownAction, which Yes calls at
 * once; No and OK stop the timer and close. DoShutdownAction asks SessionControl to end the
 * session, and when a failure comes back it shows the reason and OK while keeping the window's
 * middle in place.
 */
#include "reminders/frmRmdDisplay.h"

#include "platform/FramePlace.h"
#include "platform/SessionControl.h"
#include "reminders/ReminderArt.h"
#include "reminders/ReminderRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The count-down text before any tick; LoadSettings puts it back at the start of each new
// count-down.
const QString kFirstCount = QStringLiteral("10 second(s) remaining...");
const QString kYellow = QStringLiteral("background: #FFFFC0;");

// Plain text format shows a sender's name and the other texts literally instead of reading them as
// rich text markup.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Both detail boxes are read-only and may wrap inside a word, so an unbroken string still fits the
// width.
QPlainTextEdit *detailsBox(QWidget *parent)
{
    auto *t = new QPlainTextEdit(parent);
    t->setReadOnly(true);
    t->setStyleSheet(kYellow);
    t->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return t;
}

// The fixed frame around the 32-pixel picture keeps every face's picture column the same size.
QLabel *picture(const QString &key, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(ReminderArt::Picture(key, 32));
    l->setFixedSize(36, 36);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    return l;
}

// A face of a reminder: its picture at the left, a heading over its text.
void layOutFace(QFrame *face, const QString &pictureKey, QWidget *heading, QWidget *text)
{
    auto *row = new QHBoxLayout(face);
    auto *column = new QVBoxLayout;
    column->addWidget(heading);
    column->addWidget(text);
    row->addWidget(picture(pictureKey, face), 0, Qt::AlignTop);
    row->addLayout(column);
}

} // namespace

frmRmdDisplay::frmRmdDisplay(SessionControl &session, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , mSession(session)
{
    setWindowTitle(QStringLiteral("Reminder message - Velmora"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(290, 129);

    fraRmdMe = new QFrame(this);
    txtmeTitle = new QLineEdit(fraRmdMe);
    txtmeTitle->setReadOnly(true);
    txtmeDetails = detailsBox(fraRmdMe);
    layOutFace(fraRmdMe, QStringLiteral("REMINDME"), txtmeTitle, txtmeDetails);

    fraRmdUser = new QFrame(this);
    lblUsr = plainLabel(QStringLiteral("From : <>"), fraRmdUser);
    txtUsrDetails = detailsBox(fraRmdUser);
    layOutFace(fraRmdUser, QStringLiteral("REMINDUSER"), lblUsr, txtUsrDetails);

    fraShutdown = new QFrame(this);
    imgLog = picture(QStringLiteral("LOGOFF"), fraShutdown);
    imgShut = picture(QStringLiteral("SHUTDOWN"), fraShutdown);
    imgReboot = picture(QStringLiteral("REBOOT"), fraShutdown);
    lblShutDown = plainLabel(QStringLiteral("Shut down Computer."), fraShutdown);
    QFont bold = lblShutDown->font();
    bold.setBold(true);
    lblShutDown->setFont(bold);
    lblRes = plainLabel(QStringLiteral("Do you want to shut down?"), fraShutdown);
    lblTime = plainLabel(kFirstCount, fraShutdown);
    auto *shut = new QHBoxLayout(fraShutdown);
    for (QLabel *p : {imgLog, imgShut, imgReboot})
        shut->addWidget(p, 0, Qt::AlignTop);
    auto *shutText = new QVBoxLayout;
    for (QLabel *l : {lblShutDown, lblRes, lblTime})
        shutText->addWidget(l);
    shutText->addStretch();
    shut->addLayout(shutText, 1);

    lblRmdTme = plainLabel(QStringLiteral("Time :"), this);
    lblRmdMeTime = plainLabel(QString(), this);
    cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblRmdTme);
    bottom->addWidget(lblRmdMeTime, 1);
    for (QPushButton *b : {cmdYes, cmdNo, cmdOK})
        bottom->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    for (QFrame *f : {fraRmdMe, fraRmdUser, fraShutdown})
        layout->addWidget(f, 1);
    layout->addLayout(bottom);

    // One tick a second, so ten ticks take mCounter from 10 to 0.
    tmrDelay.setInterval(1000);
    connect(&tmrDelay, &QTimer::timeout, this, &frmRmdDisplay::tmrDelay_Timer);
    connect(cmdOK, &QPushButton::clicked, this, &frmRmdDisplay::cmdOK_Click);
    connect(cmdYes, &QPushButton::clicked, this, &frmRmdDisplay::cmdYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmRmdDisplay::cmdNo_Click);
    LoadSettings(-1, nullptr, QString());
}

void frmRmdDisplay::ShowFace(QFrame *face)
{
    for (QFrame *f : {fraRmdMe, fraRmdUser, fraShutdown})
        f->setVisible(f == face);
}

// Every face and button is hidden first, so nothing of the previous reminder stays visible when
// the window is filled again; ltime is shown in display form when ReminderDates::Parse accepts it,
// otherwise exactly as given.
void frmRmdDisplay::LoadSettings(int pType, const ReminderRow *row, const QString &ltime)
{
    ShowFace(nullptr);
    for (QPushButton *b : {cmdYes, cmdNo, cmdOK})
        b->hide();
    const QDateTime when = ReminderDates::Parse(ltime);
    lblRmdMeTime->setText(when.isValid() ? ReminderDates::Display(when) : ltime);
    if (pType == 0 || pType == 1) {
        cmdOK->show();
        lblRmdTme->show();
        lblRmdMeTime->show();
    }
    if (pType == 0) {
        ShowFace(fraRmdMe);
        txtmeTitle->setText(row ? row->Title : QString());
        txtmeDetails->setPlainText(row ? row->Details : QString());
    } else if (pType == 1) {
        ShowFace(fraRmdUser);
        lblUsr->setText(QStringLiteral("From : ") + mSender + QLatin1Char('.'));
        // Escaped so the sender data shows as text in the tool tip instead of being taken as rich
        // text.
        lblUsr->setToolTip(mSenderData.toHtmlEscaped());
        // A text with a word longer than any line breaks anywhere: looking for
        // the end of a word of thousands of letters on every line costs the
        // window most of a second.
        static const QRegularExpression longWord(QStringLiteral("\\S{200}"));
        txtUsrDetails->setWordWrapMode(mdetails.contains(longWord)
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere);
        txtUsrDetails->setPlainText(mdetails);
    } else if (ReminderKinds::EndsSession(pType)) {
        ShowFace(fraShutdown);
        // Kept as text for DoShutdownAction, which picks the session action from it.
        mKind = QString::number(pType);
        // Every count-down starts afresh, with its question and both answers.
        mCounter = 10;
        mEnding = false;
        lblTime->setText(kFirstCount);
        lblRes->show();
        cmdYes->setEnabled(true);
        cmdNo->setEnabled(true);
        cmdYes->show();
        cmdNo->show();
        // Only the picture of this kind shows: 4 log off, 5 shut down, 6 restart.
        imgLog->setVisible(pType == 4);
        imgShut->setVisible(pType == 5);
        imgReboot->setVisible(pType == 6);
        const char *const questions[] = {"Do you want to Log off?", "Do you want to shut down?",
                                         "Do you want to Reboot?"};
        // pType 4, 5 and 6 pick the first, second and third question.
        lblRes->setText(QString::fromLatin1(questions[pType - 4]));
        lblShutDown->setText(ReminderKinds::SessionText(pType));
    }
}

void frmRmdDisplay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Besides the stay-on-top hint given at construction, brings the window to the front every
    // time it is shown.
    raise();
}

void frmRmdDisplay::cmdOK_Click()
{
    tmrDelay.stop();
    close();
}

void frmRmdDisplay::cmdNo_Click()
{
    // Stops the count-down first, so no later tick ends the session after the user declined.
    tmrDelay.stop();
    cmdOK_Click();
}

void frmRmdDisplay::cmdYes_Click()
{
    tmrDelay.stop();
    DoShutdownAction();
}

// Example: the first tick takes mCounter from 10 to 9 and shows "9 Second(s) remaining..."; the
// tenth takes it to 0, shows the ending text, stops the timer and acts.
void frmRmdDisplay::tmrDelay_Timer()
{
    --mCounter;
    lblTime->setText(mCounter < 1
                         ? QStringLiteral("Shutdowning...")
                         : QString::number(mCounter) + QStringLiteral(" Second(s) remaining..."));
    if (mCounter < 1) {
        tmrDelay.stop();
        DoShutdownAction();
    }
}

void frmRmdDisplay::DoShutdownAction()
{
    // Disabling both answers and hiding the question keeps the action from starting twice; mEnding
    // keeps busy() true until SessionControl answers.
    tmrDelay.stop();
    cmdYes->setEnabled(false);
    cmdNo->setEnabled(false);
    lblRes->hide();
    // Any mKind other than "4" or "5" restarts.
    int mode = SessionControl::Restart;
    if (mKind == QLatin1String("4")) {
        lblTime->setText(QStringLiteral("Log off..."));
        mode = SessionControl::LogOff;
    } else if (mKind == QLatin1String("5")) {
        lblTime->setText(QStringLiteral("Shutdowning..."));
        mode = SessionControl::ShutDown;
    } else {
        lblTime->setText(QStringLiteral("Rebooting..."));
    }
    mEnding = true;
    // The answer may arrive after the window is destroyed; the QPointer then turns the callback
    // into a no-op.
    QPointer<frmRmdDisplay> self(this);
    mSession.ExitWindowsSession(mode, [self, mode](int result) {
        if (!self)
            return;
        self->mEnding = false;
        // A result of 0 leaves the ending text in place; any other is shown as a failure, 1 as not
        // allowed and the rest as refused, with OK to close the window.
        if (result == 0)
            return;
        const char *const what[] = {"log off", "shut down", "restart"};
        // The middle is taken before the longer text widens the window, so KeepMiddle can put it
        // back.
        const QPoint middle = self->geometry().center();
        self->lblTime->setText(
            QStringLiteral("The computer did not %1 (%2).")
                .arg(QString::fromLatin1(what[mode]),
                     result == 1 ? QStringLiteral("not allowed") : QStringLiteral("refused")));
        self->cmdOK->show();
        self->KeepMiddle(middle);
    });
}

void frmRmdDisplay::KeepMiddle(QPoint middle)
{
    // The longer line widens the window; it grows to both sides, so a window
    // in the middle of the screen stays there. Inside out: a face's layout
    // passes its new size on to the window's.
    for (QFrame *face : {fraRmdMe, fraRmdUser, fraShutdown})
        face->layout()->activate();
    layout()->activate();
    // Nothing moves when the new layout left the middle where it was.
    if (geometry().center() == middle)
        return;
    // Move gets the outer top-left: with width 300, a left frame margin of 8 and middle x 500, the
    // x is 500 - 149 - 8 = 343.
    const QMargins frame = FramePlace::Margins(*this);
    FramePlace::Move(
        *this, middle - QPoint((width() - 1) / 2 + frame.left(), (height() - 1) / 2 + frame.top()));
}
