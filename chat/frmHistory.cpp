/*
 * This is the message-history window. The constructor builds the controls, restores the saved
 * frame (stored in twips) and fills the period list from HistoryLogs::Periods. It then loads
 * today's period. Each new period makes LoadHistory gather the period's day logs from the log
 * folder and hand them to HistoryLoader, which fills rtfHistory, drives the progress bar and ends
 * in loadFinished. The search reuses one frmFind, which reads historyText and selects hits through
 * SelectText; mbolFind records whether it is open, so minimizing hides it and restoring shows it.
 * resizeEvent lays out every control by hand, and closing saves the frame in twips and cancels
 * loading.
 */
#include "chat/frmHistory.h"

#include "chat/HistoryLoader.h"
#include "chat/HistoryLogs.h"
#include "chat/HistorySearch.h"
#include "chat/frmFind.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/Clock.h"
#include "platform/FramePlace.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/ChatPictures.h"
#include "widgets/EditMenu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QShortcut>

namespace {

// This is the settings section that holds Top, Left, Width and Height.
const QString kSection = QStringLiteral("History");
// Saved positions and sizes are in twips. Multiplying by this turns pixels into twips, and
// historyPx turns twips back into pixels.
constexpr int kHistoryTwips = Twips::kPerPixel;
// These minimums are in twips and equal the defaults RestoreHistoryPosition reads.
constexpr int kHistoryMinWidth = 7000;
constexpr int kHistoryMinHeight = 3500;
// This is the height of the status strip under the frame, which holds the progress bar.
constexpr int kStatusHeight = 19; // pixels

int historyPx(int twips)
{
    return Twips::ToPixels(twips);
}

QLabel *commandLabel(const QString &text, QWidget *parent)
{
    // Mouse tracking sends MouseMove without a button held, which eventFilter uses to underline
    // the command under the pointer.
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
    label->setMouseTracking(true);
    return label;
}

void setUnderline(QLabel *label, bool on)
{
    QFont f = label->font();
    // Setting the font only when it changes means repeated mouse moves over a label do not set it
    // again.
    if (f.underline() == on)
        return;
    f.setUnderline(on);
    label->setFont(f);
}

} // namespace

frmHistory::frmHistory(AppContext &ctx)
    : QWidget(nullptr, Qt::Window)
    , mCtx(ctx)
    , mLoader(new HistoryLoader(this))
{
    // Closing deletes the window, and with it the loader and the search window, since both are its
    // children.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Message History - Velmora"));
    createControls();
    connect(mLoader, &HistoryLoader::progress, this, [this](int done, int total) {
        // Keeping the maximum at 1 or more means a period with no logs (total 0) does not give the
        // bar a 0-to-0 range, which Qt shows as a busy indicator.
        prgLoad->setMaximum(qMax(1, total));
        prgLoad->setValue(done);
    });
    connect(mLoader, &HistoryLoader::finished, this, &frmHistory::loadFinished);
    // The first paragraphs are on screen: the notice would hide the first.
    connect(mLoader, &HistoryLoader::firstShown, txtNoHistory, &QWidget::hide);

    // RestoreHistoryPosition needs the controls, because leastWidth measures the captions and the
    // period list.
    RestoreHistoryPosition();
    for (const HistoryLogs::Period &p : HistoryLogs::Periods)
        cboDate->addItem(QString::fromLatin1(p.text), p.days);
    connect(cboDate, &QComboBox::activated, this, &frmHistory::cboDate_Click);
    // This goes through cboDate_Click like a click, so today's text is recorded as loaded.
    ChoosePeriod(HistoryLogs::Today);
}

frmHistory::~frmHistory() = default;

void frmHistory::createControls()
{
    frBorder = new QFrame(this);
    frBorder->setFrameShape(QFrame::StyledPanel);
    picHold = new QWidget(frBorder);
    picHold->setMouseTracking(true);
    picHold->installEventFilter(this);
    frBorder->setMouseTracking(true);
    frBorder->installEventFilter(this);

    Image1 = new QLabel(picHold);
    // Positions are given in twips and converted, for example historyPx(45) for the picture's
    // corner.
    Image1->setGeometry(historyPx(45), historyPx(45), historyPx(480), historyPx(480));
    Image1->setPixmap(ChatPictures::GetPicture(QStringLiteral("HISTORY"), Image1->size()));
    lblShowMsg = new QLabel(QStringLiteral("&Show chatting information from "), picHold);
    lblShowMsg->move(historyPx(555), historyPx(270));
    lblShowMsg->adjustSize();
    cboDate = new QComboBox(picHold);
    // The caption may be wider in the desktop's font than it was designed.
    cboDate->setGeometry(qMax(historyPx(2880), lblShowMsg->geometry().right() + 4), historyPx(180),
                         historyPx(1665), cboDate->sizeHint().height());
    lblShowMsg->setBuddy(cboDate);

    imgSearch = new QLabel(picHold);
    imgSearch->setToolTip(QStringLiteral("Find"));
    lblSearch = commandLabel(QStringLiteral("Search"), picHold);
    lblSearch->setToolTip(QStringLiteral("Find"));
    imgClrHistory = new QLabel(picHold);
    imgClrHistory->setToolTip(QStringLiteral("Clear the history information"));
    lblClrHistory = commandLabel(QStringLiteral("Clear History"), picHold);
    lblClrHistory->setToolTip(QStringLiteral("Clear the history information"));
    // Both the pictures and the captions are watched, so a release on either one runs the command.
    for (QLabel *l : {imgSearch, lblSearch, imgClrHistory, lblClrHistory}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }
    imgSearch->setFixedSize(16, 16);
    imgSearch->setPixmap(ChatPictures::GetPicture(QStringLiteral("FIND"), imgSearch->size()));
    imgClrHistory->setFixedSize(16, 16);
    imgClrHistory->setPixmap(
        ChatPictures::GetPicture(QStringLiteral("CLEARHISTORY"), imgClrHistory->size()));
    lblSearch->adjustSize();
    lblClrHistory->adjustSize();

    rtfHistory = new RichTextBox(picHold);
    // The box is read-only and keeps no undo history; only the loader fills it, and ClearHistory
    // empties it.
    rtfHistory->setLocked(true);
    rtfHistory->installEventFilter(this);
    rtfHistory->document()->setUndoRedoEnabled(false);
    rtfHistory->move(historyPx(15), historyPx(555));
    auto *editMenu = new EditMenu(mCtx, nullptr, this);
    editMenu->Install(rtfHistory, EditMenu::Role::History);
    // The edit menu's Find, like Ctrl+F below, opens the search with the current selection.
    connect(editMenu, &EditMenu::Find, this, [this] { FindLog(rtfHistory->SelText()); });
    txtNoHistory = new QLineEdit(picHold);
    txtNoHistory->setReadOnly(true);
    txtNoHistory->setFrame(false);
    // The notice lies over the top of the history box and stays hidden until a load starts.
    txtNoHistory->setGeometry(historyPx(75), historyPx(615), historyPx(6600), historyPx(210) + 4);
    txtNoHistory->hide();

    picStatus = new QWidget(this);
    prgLoad = new QProgressBar(picStatus);
    prgLoad->setTextVisible(false);
    // The bar sits 3 pixels in from the top of the 19-pixel strip and is 6 pixels shorter, leaving
    // 3 pixels below as well.
    prgLoad->setGeometry(historyPx(75), 3, historyPx(2625), kStatusHeight - 6);
    prgLoad->hide();

    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] { FindLog(rtfHistory->SelText()); });
}

void frmHistory::RestoreHistoryPosition()
{
    SettingsStore &s = mCtx.settings();
    // Missing settings give the defaults: a corner at 0,0 and 7000 by 3500 twips.
    const int top = s.GetSetting(kSection, QStringLiteral("Top"), QStringLiteral("0")).toInt();
    const int left = s.GetSetting(kSection, QStringLiteral("Left"), QStringLiteral("0")).toInt();
    // Never so narrow that the period list runs into Search: the window is
    // widened where the captions are wider than designed.
    const int width =
        qMax(qMax(kHistoryMinWidth, leastWidth() * kHistoryTwips),
             s.GetSetting(kSection, QStringLiteral("Width"), QStringLiteral("7000")).toInt());
    const int height =
        qMax(kHistoryMinHeight,
             s.GetSetting(kSection, QStringLiteral("Height"), QStringLiteral("3500")).toInt());
    // While Apply moves and sizes the window, resizeEvent returns early. The call with null
    // afterwards lays out once for the final size and skips the base class, which has no event to
    // take.
    mRestoring = true;
    FramePlace::Apply(*this,
                      QRect(historyPx(left), historyPx(top), historyPx(width), historyPx(height)));
    mRestoring = false;
    resizeEvent(nullptr);
}

int frmHistory::leastWidth() const
{
    // The layout lines the Search and Clear History commands up from the
    // right of the frame, which is 12 pixels narrower than the window; the
    // period list is in the same panel's coordinates.
    const int commands = imgSearch->width() + 4 + lblSearch->width() + 20 + imgClrHistory->width() +
                         2 + lblClrHistory->width() + 10;
    // For example, with the period list's right edge at 299 and captions 40 and 70 wide, commands
    // = 16+4+40+20+16+2+70+10 = 178. The total is 300 + 8 + 178 + 12 = 498 pixels; the +1 turns
    // the inclusive right edge into a width.
    return cboDate->geometry().right() + 1 + 8 + commands + 12;
}

void frmHistory::ChoosePeriod(int index)
{
    cboDate->setCurrentIndex(index);
    cboDate_Click(index);
}

void frmHistory::cboDate_Click(int index)
{
    const QString text = cboDate->itemText(index);
    // The last loaded period's text is kept in a dynamic property of the list, so choosing the
    // shown period again does not reload it.
    if (text == cboDate->property("loaded").toString())
        return;
    cboDate->setProperty("loaded", text);
    LoadHistory();
}

QString frmHistory::logFolder() const
{
    // The folder comes from the options' log path. Without options there is no folder, and
    // LoadHistory and ClearHistory stop early.
    return mCtx.UserOpt ? UserOptForm(mCtx).txtLogPath.Text : QString();
}

void frmHistory::LoadHistory()
{
    const QString folder = logFolder();
    const QDir dir(folder);
    // With no folder, nothing changes: the earlier text and notice stay.
    if (folder.isEmpty() || !dir.exists())
        return;
    // Sorted by name, the day logs come in the order of their days.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QList<HistoryReader::Log> logs;
    for (const QString &name :
         HistoryLogs::LogsOfPeriod(names, cboDate->currentIndex(), mCtx.clock().now().date()))
        logs.append({dir.filePath(name), HistoryLogs::LogDate(name)});
    // "Searching..." shows until the loader's firstShown hides it or loadFinished gives the final
    // text.
    txtNoHistory->setText(QStringLiteral("Searching..."));
    txtNoHistory->show();
    txtNoHistory->raise();
    showLoading(true);
    mLoader->start(rtfHistory, logs);
}

bool frmHistory::isLoading() const
{
    return mLoader->isRunning();
}

const QString &frmHistory::historyText() const
{
    return mLoader->text();
}

void frmHistory::showLoading(bool on)
{
    prgLoad->setVisible(on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void frmHistory::loadFinished()
{
    txtNoHistory->setText(QStringLiteral("There is no history information to display."));
    // The empty-history notice stays visible only when the load left the box empty.
    txtNoHistory->setVisible(rtfHistory->document()->isEmpty());
    showLoading(false);
    // The box gets the focus only when it has text and the window is shown.
    if (!rtfHistory->document()->isEmpty() && isVisible())
        rtfHistory->setFocus();
    emit historyLoaded();
}

frmFind *frmHistory::findForm() const
{
    return mFind;
}

void frmHistory::SelectText(int at, int length)
{
    rtfHistory->setSelStart(at);
    rtfHistory->setSelLength(length);
    rtfHistory->ensureCursorVisible();
}

void frmHistory::FindLog(const QString &selectedText)
{
    // One search window is reused. The guarded pointer turns null once that window is deleted, and
    // a new one is then made.
    if (!mFind)
        mFind = new frmFind(mCtx, *this);
    const QString text = HistorySearch::TextOfSelection(selectedText);
    // A null result keeps the previous search text.
    if (!text.isNull()) {
        mFind->txtFind->setText(text);
        mFind->txtFind->selectAll();
    }
    mFind->show();
    mFind->raise();
    mFind->activateWindow();
    // frmFind's finished handler and closeEvent clear this flag again.
    mbolFind = true;
}

void frmHistory::ClearHistory()
{
    // Enter keeps the logs: Yes deletes every one of them.
    if (mCtx.prompt().ask(QStringLiteral("Are you sure to clear History?"),
                          QStringLiteral("Clear History"), PromptService::Buttons::YesNo,
                          PromptService::Icon::Question,
                          PromptService::Answer::No) != PromptService::Answer::Yes)
        return;
    const QDir dir(logFolder());
    // The folder is checked only after the user has answered Yes.
    if (logFolder().isEmpty() || !dir.exists())
        return;
    QStringList failed;
    bool deleted = false;
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        // Only names that contain ".rtf" and that HistoryLogs::IsLogFile accepts are deleted;
        // every other entry stays.
        if (!name.contains(QLatin1String(".rtf")) || !HistoryLogs::IsLogFile(name))
            continue;
        // A log that cannot go does not keep the others.
        if (!QFile::remove(dir.filePath(name))) {
            failed << name;
            continue;
        }
        deleted = true;
    }
    // The view is emptied only when at least one log went. The loader is cancelled before the box
    // is cleared, and its text is emptied so the search finds nothing.
    if (deleted) {
        mLoader->cancel();
        showLoading(false);
        rtfHistory->clear();
        mLoader->clearText();
        txtNoHistory->setText(QStringLiteral("There is no history information to display."));
        txtNoHistory->show();
    }
    // Every log that could not be deleted is named, one per line.
    if (!failed.isEmpty())
        mCtx.prompt().notify(QStringLiteral("These logs could not be deleted:\r\n") +
                                 failed.join(QStringLiteral("\r\n")),
                             QStringLiteral("Clear History"), PromptService::Icon::Information);
}

void frmHistory::resizeEvent(QResizeEvent *event)
{
    if (event)
        QWidget::resizeEvent(event);
    if (mRestoring)
        return;
    const int pixel = 1;
    const int W = width();
    const int H = height();
    // Compared in whole pixels, as the window was sized: 3500 twips are 233
    // pixels, which are 3495 twips again.
    if (W >= historyPx(kHistoryMinWidth)) {
        // Below the minimum width the horizontal layout keeps its last state. For W = 600 the
        // frame is 588 wide, Clear History's right edge is 10 pixels inside it, its picture is 2
        // pixels left of it, Search is 20 pixels further left and its picture 4 more; leastWidth
        // adds the same steps.
        frBorder->resize(W - 12 * pixel, frBorder->height());
        lblClrHistory->move(frBorder->width() - 10 - lblClrHistory->width(), historyPx(270));
        imgClrHistory->move(lblClrHistory->x() - 2 - imgClrHistory->width(), historyPx(255));
        lblSearch->move(imgClrHistory->x() - 20 - lblSearch->width(), historyPx(270));
        imgSearch->move(lblSearch->x() - 4 - imgSearch->width(), historyPx(255));
        picHold->resize(frBorder->width() - historyPx(80), picHold->height());
        rtfHistory->setGeometry(historyPx(50), rtfHistory->y(), frBorder->width() - historyPx(150),
                                rtfHistory->height());
        txtNoHistory->resize(rtfHistory->width() - 4, txtNoHistory->height());
    }
    if (H >= historyPx(kHistoryMinHeight)) {
        // The frame runs from the top to 3 pixels above the status strip, 6 pixels in from the
        // left.
        frBorder->setGeometry(6, 0, frBorder->width(), H - 3 - kStatusHeight);
        picHold->setGeometry(historyPx(40), historyPx(40), picHold->width(),
                             frBorder->height() - historyPx(80));
        rtfHistory->resize(rtfHistory->width(),
                           frBorder->height() - rtfHistory->y() - historyPx(200));
    }
    // The status strip always goes under the frame, 2 pixels below it and 4 pixels wider, whatever
    // the size.
    picStatus->setGeometry(frBorder->x(), frBorder->height() + 2, frBorder->width() + 4,
                           kStatusHeight);
}

void frmHistory::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only window-state changes matter, and only while a search window exists and is open.
    if (event->type() != QEvent::WindowStateChange || !mFind || !mbolFind)
        return;
    // The search follows the history window down and up again.
    mFind->setVisible(!isMinimized());
}

void frmHistory::closeEvent(QCloseEvent *event)
{
    // Only the normal state is saved, so a maximized or minimized frame never overwrites the last
    // normal one.
    if (windowState() == Qt::WindowNoState) {
        SettingsStore &s = mCtx.settings();
        // Top and Left are the frame's corner, as they are read back.
        const QRect g = geometry();
        // x() and y() give the frame's corner, which Apply reads back; the pixel values are
        // multiplied to store twips.
        s.SaveSetting(kSection, QStringLiteral("Top"), QString::number(y() * kHistoryTwips));
        s.SaveSetting(kSection, QStringLiteral("Left"), QString::number(x() * kHistoryTwips));
        s.SaveSetting(kSection, QStringLiteral("Width"),
                      QString::number(g.width() * kHistoryTwips));
        s.SaveSetting(kSection, QStringLiteral("Height"),
                      QString::number(g.height() * kHistoryTwips));
    }
    // Loading stops before the window is deleted on close.
    mLoader->cancel();
    if (mFind)
        mFind->close();
    mbolFind = false;
    event->accept();
}

bool frmHistory::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Hovering underlines the command under the pointer. The panel clears both underlines, and the
    // border clears only Clear History's. Returning false lets every mouse move go on as usual.
    if (type == QEvent::MouseMove) {
        if (watched == lblSearch)
            setUnderline(lblSearch, true);
        else if (watched == lblClrHistory || watched == imgClrHistory)
            setUnderline(lblClrHistory, true);
        else if (watched == picHold) {
            setUnderline(lblSearch, false);
            setUnderline(lblClrHistory, false);
        } else if (watched == frBorder)
            setUnderline(lblClrHistory, false);
        return false;
    }
    // A release on a caption or its picture runs the command and is consumed.
    if (type == QEvent::MouseButtonRelease) {
        if (watched == lblSearch || watched == imgSearch) {
            FindLog(rtfHistory->SelText());
            return true;
        }
        if (watched == lblClrHistory || watched == imgClrHistory) {
            ClearHistory();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
