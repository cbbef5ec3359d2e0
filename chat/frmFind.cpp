/*
 * The history's search window reads the search text, the direction and the two settings, asks
 * HistorySearch::FindNext for the next hit in the history's plain text starting from the current
 * selection, and has frmHistory select what it finds. After a hit the window moves itself off the
 * selection so the hit stays in view. After a miss it collapses the selection, shows a notice, and
 * then takes the focus back. Find Next is enabled only while the text holds something besides
 * spaces. However the dialog finishes, the history's mbolFind flag is cleared, so the history
 * stops showing and hiding it along with itself.
 */
#include "chat/frmFind.h"

#include "chat/HistorySearch.h"
#include "chat/frmHistory.h"
#include "core/AppContext.h"
#include "platform/FramePlace.h"
#include "platform/richtext/RichTextBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

// The history window is the parent, so Qt deletes this dialog with it. Qt::Tool with the
// stay-on-top hint keeps the dialog above the history while both can be used.
frmFind::frmFind(AppContext &ctx, frmHistory &history)
    : QDialog(&history, Qt::Tool | Qt::WindowStaysOnTopHint)
    , mCtx(ctx)
    , mHistory(history)
{
    setWindowTitle(QStringLiteral("Find - History - Velmora"));
    setModal(false);
    Label1 = new QLabel(QStringLiteral("Fi&nd what:"), this);
    txtFind = new QLineEdit(this);
    Label1->setBuddy(txtFind);

    fraDirection = new QGroupBox(QStringLiteral("&Direction"), this);
    optDirection[0] = new QRadioButton(QStringLiteral("&Up"), fraDirection);
    optDirection[1] = new QRadioButton(QStringLiteral("&Down"), fraDirection);
    // Down is the starting direction. options.up reads only the Up button, so any state other than
    // Up means down.
    optDirection[1]->setChecked(true);
    auto *direction = new QHBoxLayout(fraDirection);
    direction->addWidget(optDirection[0]);
    direction->addWidget(optDirection[1]);

    fraSettings = new QGroupBox(QStringLiteral("&Settings"), this);
    chkSettings[0] = new QCheckBox(QStringLiteral("&Find Whole Word &Only"), fraSettings);
    chkSettings[1] = new QCheckBox(QStringLiteral("&Match Case"), fraSettings);
    auto *options = new QVBoxLayout(fraSettings);
    options->addWidget(chkSettings[0]);
    options->addWidget(chkSettings[1]);

    cmdFind = new QPushButton(QStringLiteral("&Find Next"), this);
    cmdFind->setDefault(true);
    // The button stays disabled until txtFind_Change sees non-blank text, so the default button
    // cannot start a search for nothing.
    cmdFind->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtFind, 0, 1, 1, 2);
    grid->addWidget(cmdFind, 0, 3);
    grid->addWidget(fraSettings, 1, 0, 1, 2);
    grid->addWidget(fraDirection, 1, 2);
    grid->addWidget(cmdCancel, 1, 3, Qt::AlignTop);

    connect(txtFind, &QLineEdit::textChanged, this, &frmFind::txtFind_Change);
    connect(cmdFind, &QPushButton::clicked, this, &frmFind::cmdFind_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Esc, Cancel and the close box all end here.
    connect(this, &QDialog::finished, this, [this] { mHistory.mbolFind = false; });
}

namespace {

// Where the selected text of the box is on the screen.
QRect selectionOnScreen(const RichTextBox &box)
{
    // The selection's box is the union of the caret rectangles at its start and end, in viewport
    // coordinates. Only the top-left corner is mapped to the screen, and the size is kept.
    QTextCursor start = box.textCursor();
    QTextCursor end = start;
    start.setPosition(start.selectionStart());
    end.setPosition(end.selectionEnd());
    const QRect inView = box.cursorRect(start) | box.cursorRect(end);
    return QRect(box.viewport()->mapToGlobal(inView.topLeft()), inView.size());
}

} // namespace

void frmFind::StayClearOf(const QRect &hit)
{
    // The hit is grown by kGap on every side, so a window within 8 pixels of the hit counts as
    // covering it. A hidden window never moves.
    constexpr int kGap = 8;
    const QRect frame = frameGeometry();
    if (!isVisible() || !frame.intersects(hit.adjusted(-kGap, -kGap, kGap, kGap)))
        return;
    // Below the hit where the screen has room, else above it.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // This area is used only when neither this window nor the application reports a screen.
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    // For example, with the hit's bottom at 400, a frame 150 high and the area's bottom at 700, y
    // becomes 408 and 558 fits. With the hit's bottom at 600, 608 + 150 = 758 does not fit, so the
    // frame goes to hit.top - 8 - 150. The x position never changes.
    QPoint corner(frame.x(), hit.bottom() + kGap);
    if (corner.y() + frame.height() > area.bottom())
        corner.setY(hit.top() - kGap - frame.height());
    FramePlace::Move(*this, corner);
}

void frmFind::txtFind_Change()
{
    cmdFind->setEnabled(!txtFind->text().trimmed().isEmpty());
}

bool frmFind::cmdFind_Click()
{
    // The search uses the untrimmed text, so leading and trailing spaces are part of what is
    // sought; only the emptiness test trims.
    const QString what = txtFind->text();
    if (what.trimmed().isEmpty())
        return false;
    HistorySearch::Options options;
    options.up = optDirection[0]->isChecked();
    options.wholeWord = chkSettings[0]->isChecked();
    options.matchCase = chkSettings[1]->isChecked();
    const RichTextBox &box = *mHistory.rtfHistory;
    // FindNext gets the selection's start and length along with the loader's plain text of the
    // history, so each search continues from the current selection.
    const int start = box.SelStart();
    const int at =
        HistorySearch::FindNext(mHistory.historyText(), what, start, box.SelLength(), options);
    if (at >= 0) {
        // The hit is selected over exactly as many characters as the search text has.
        mHistory.SelectText(at, int(what.size()));
        StayClearOf(selectionOnScreen(*mHistory.rtfHistory));
        return true;
    }
    // On a miss the selection collapses to a caret at its old start.
    mHistory.SelectText(start, 0);
    // The box takes the focus, and when it goes the desktop hands it to the
    // history behind this window, where Esc and Enter would not reach here:
    // the focus comes back to the search text.
    QPointer<frmFind> self(this);
    mCtx.prompt().askLater(QStringLiteral("Can't find the given word!"),
                           QStringLiteral("Find History"), PromptService::Buttons::Ok,
                           PromptService::Icon::Information, [self](PromptService::Answer) {
                               if (!self || !self->isVisible())
                                   return;
                               self->raise();
                               self->activateWindow();
                               self->txtFind->setFocus();
                           });
    return false;
}
