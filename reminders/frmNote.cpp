/*
 * Builds and runs one note window: a frameless window whose title bar, close controls, status
 * strip, outline and three resize grips are plain child widgets, placed by NoteFrame::Compute in
 * twips and converted to pixels. The window filters its children's events to drag itself by the
 * title bar, resize by the grips, close on Escape, Alt+F4 or the Close controls, and underline
 * "Close" on hover. LoadNote fills the boxes from mFilename, and any later edit sets the changed
 * flag. Closing saves a changed note to a new file through NoteFile, removes the old file, updates
 * the pane and the startup settings, and records the window's place. A failed save keeps the
 * window open.
 */
#include "reminders/frmNote.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/FramePlace.h"
#include "platform/Twips.h"
#include "reminders/NoteArt.h"
#include "reminders/NoteFile.h"
#include "reminders/NoteStartup.h"
#include "reminders/NotesPane.h"
#include "reminders/RemindersLog.h"
#include "reminders/WindowPlace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

// Settings section shared by every note window: read for the first placement and written on each
// accepted close.
const QString kNoteSection = QStringLiteral("Notes");

// A one-pixel grey outline around its whole area, drawn over what lies below.
class Outline : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(NoteArt::lineGrey());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A widget painted in one colour through its palette's Window role; it serves as the title bar,
// the status strip and the one-pixel lines.
QWidget *solid(QWidget *parent, const QColor &colour)
{
    auto *w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    return w;
}

// Plain text, so a title holding markup characters shows exactly as typed.
QLabel *label(QWidget *parent, const QString &text, const QColor &colour, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

QRect toPixels(const QRect &twips)
{
    return Twips::ToPixels(twips);
}

// A placement that comes out negative leaves the control where it was.
void place(QWidget *w, const QRect &twips)
{
    if (twips.width() >= 0 && twips.height() >= 0)
        w->setGeometry(toPixels(twips));
}

// Uses only the start point and x2: the line becomes a strip kTwips twips high, which is one pixel
// after conversion, from x1 to x2, and y2 is ignored.
void placeLine(QWidget *w, const QLine &twips)
{
    place(w, QRect(twips.x1(), twips.y1(), twips.x2() - twips.x1(), frmNote::kTwips));
}

// The label's preferred pixel size scaled to twips, so NoteFrame::Compute can fit the frame around
// the text.
QSize textTwips(const QLabel *l)
{
    return l->sizeHint() * frmNote::kTwips;
}

} // namespace

frmNote::frmNote(AppContext &ctx, NotesPane *pane, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , mCtx(ctx)
    , mPane(pane)
{
    // An accepted close deletes the window; a close refused in closeEvent leaves it alive with its
    // text.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Note"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);

    // Created from the bottom of the stack up: the frame's lines and the
    // Close button, the grips, then the bars and boxes over them.
    lblCloseBg = label(this, QString(), Qt::white);
    lblCloseBg->setAutoFillBackground(true);
    QPalette blue = lblCloseBg->palette();
    blue.setColor(QPalette::Window, NoteArt::titleBlue());
    lblCloseBg->setPalette(blue);
    lblCloseBg->setCursor(Qt::PointingHandCursor);
    lblClose = label(this, QStringLiteral("Close"), Qt::white);
    lblClose->setCursor(Qt::PointingHandCursor);
    lnStatus = solid(this, NoteArt::lineGrey());
    spOuter = new Outline(this);
    // The outline lies over the grips and lines, but clicks pass through it to whatever is under
    // it.
    spOuter->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgbtResize = new QWidget(this);
    imgbtResize->setCursor(Qt::SizeVerCursor);
    imgallResize = new QWidget(this);
    imgallResize->setCursor(Qt::SizeFDiagCursor);
    imgrtResize = new QWidget(this);
    imgrtResize->setCursor(Qt::SizeHorCursor);
    imgrtResize->setObjectName(QStringLiteral("imgrtResize"));
    imgbtResize->setObjectName(QStringLiteral("imgbtResize"));
    imgallResize->setObjectName(QStringLiteral("imgallResize"));
    lblTitle = label(this, QStringLiteral("Title :"), Qt::black, true);

    picTitle = solid(this, NoteArt::titleBlue());
    imgIcon = new QLabel(picTitle);
    imgIcon->setPixmap(NoteArt::titleIcon());
    // Placed once in title-bar coordinates; Layout never moves the icon.
    imgIcon->setGeometry(toPixels(NoteFrame::kIcon));
    lblCaption = label(picTitle, QStringLiteral("Untitled - Note"), Qt::white);
    imgClose = new QLabel(picTitle);
    imgClose->setPixmap(NoteArt::closeCross());
    imgClose->setCursor(Qt::PointingHandCursor);
    imgClose->setToolTip(QStringLiteral("Close"));
    lnTitle = solid(picTitle, NoteArt::lineGrey());

    picStatus = solid(this, Qt::white);
    chkRmdLogin = new QCheckBox(QStringLiteral("Popup at startup."), picStatus);
    chkRmdLogin->setFont(tahoma);
    txtTitle = new QLineEdit(this);
    txtTitle->setFont(tahoma);
    txtTitle->setFrame(false);
    txtNote = new QPlainTextEdit(this);
    txtNote->setFont(tahoma);
    txtNote->setFrameShape(QFrame::NoFrame);

    // Programmatic setText and setPlainText also emit textChanged, which is why LoadNote clears
    // the flag after filling the boxes; the check box uses clicked, so setChecked does not mark
    // the note changed.
    connect(txtTitle, &QLineEdit::textChanged, this, &frmNote::markChanged);
    connect(txtNote, &QPlainTextEdit::textChanged, this, &frmNote::markChanged);
    connect(chkRmdLogin, &QCheckBox::clicked, this, &frmNote::markChanged);
    // The mouse events of a plain text edit arrive at its viewport, so the viewport is filtered as
    // well as the editor; the window itself is filtered for keys.
    for (QObject *o : std::initializer_list<QObject *>{
             this, picTitle, lblCaption, imgClose, lblClose, lblCloseBg, picStatus, txtTitle,
             txtNote, txtNote->viewport(), chkRmdLogin, imgrtResize, imgbtResize, imgallResize})
        o->installEventFilter(this);

    Form_Load();
}

void frmNote::Form_Load()
{
    // The place of the last closed note window, or 105,105 with 5800 by 4500 twips the first time;
    // the first Layout runs at that size.
    const QRect place =
        WindowPlace::Read(mCtx.settings(), kNoteSection, QRect(105, 105, 5800, 4500));
    FramePlace::Apply(*this, place);
    Layout();
}

QString frmNote::captionText() const
{
    return lblCaption->text();
}

void frmNote::SetCaption(const QString &name)
{
    // An empty name shows as "Untitled"; the window title and the caption get different suffixes.
    const QString shown = name.isEmpty() ? QStringLiteral("Untitled") : name;
    setWindowTitle(shown + QStringLiteral(" - Note - Velmora"));
    lblCaption->setText(shown + QStringLiteral(" - Note"));
}

void frmNote::LoadNote()
{
    QString content;
    // The file is read only when NoteFile accepts mFilename as a note path and the file exists;
    // otherwise the result counts as Missing and the window is reset as a new note.
    const bool usable = NoteFile::IsNotePath(mCtx, mFilename) && QFile::exists(mFilename);
    const NoteFile::ReadResult read =
        usable ? NoteFile::Read(mFilename, content) : NoteFile::ReadResult::Missing;
    // A file that is too large is reported and then handled like a missing one, so the window
    // opens empty instead of showing part of it.
    if (read == NoteFile::ReadResult::TooLarge)
        mCtx.prompt().notify(NoteFile::TooLargeMessage(mFilename), QStringLiteral("Velmora"),
                             PromptService::Icon::Warning);
    if (usable && read != NoteFile::ReadResult::TooLarge) {
        const NoteFile::Note note = NoteFile::Parse(content);
        txtTitle->setText(note.title);
        QString text = note.text;
        // Stored text keeps CR LF while the editor works with bare LF: "a\r\nb" shows as "a\nb",
        // and SaveNote turns it back.
        txtNote->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        SetCaption(NoteFile::ListTitle(note.title, note.text));
        chkRmdLogin->setChecked(NoteStartup::LoadStartupFlag(mCtx, mFilename));
    } else {
        mFilename.clear();
        SetCaption(QString());
        txtTitle->clear();
        txtNote->clear();
        chkRmdLogin->setChecked(false);
    }
    // The setText calls above fired markChanged; clearing the flag here makes a freshly loaded
    // note count as unchanged.
    mChanged = false;
}

bool frmNote::SaveIfChanged()
{
    // A note that could not be written stays changed, so the next close tries again.
    if (mChanged && !SaveNote())
        return false;
    // An unchanged note also reaches this point and reports success without writing anything.
    mChanged = false;
    return true;
}

bool frmNote::SaveNote()
{
    const QString title = txtTitle->text();
    // The text box gives bare line feeds; a note keeps CR LF line breaks.
    QString text = txtNote->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString listTitle = NoteFile::ListTitle(title, text);
    // Only a path NoteFile recognises as a note counts as the old file.
    const QString oldPath = NoteFile::IsNotePath(mCtx, mFilename) ? mFilename : QString();

    QString error;
    // Each save writes a new file stamped with the current epoch second; on failure WriteNew
    // returns "" and fills error.
    const QString newPath = NoteFile::WriteNew(mCtx, NoteFile::EpochSeconds(mCtx.clock().now()),
                                               oldPath, title, text, &error);
    if (newPath.isEmpty()) {
        qCWarning(lcReminders, "note not saved: %s", qUtf8Printable(error));
        mCtx.prompt().notify(QStringLiteral("The note could not be saved: %1").arg(error),
                             QStringLiteral("Velmora"), PromptService::Icon::Critical);
        return false;
    }
    // The old file is removed only after the new one is written, so a failed write leaves the old
    // note on disk.
    if (!oldPath.isEmpty())
        QFile::remove(oldPath);
    // The pane may already be gone; when it remains, its list swaps the old path for the new one
    // under the new list title.
    if (mPane)
        mPane->NoteSaved(oldPath, newPath, listTitle);
    // The "Popup at startup" choice moves from the old path to the new one.
    NoteStartup::ModifyNoteSettings(mCtx, newPath, oldPath, chkRmdLogin->isChecked());
    mFilename.clear();
    return true;
}

void frmNote::closeEvent(QCloseEvent *event)
{
    // The text of a note that could not be written exists only here: the
    // window stays open, so the user can try again or copy it elsewhere.
    if (!SaveIfChanged()) {
        event->ignore();
        return;
    }
    // Written only when the close goes ahead, so the next note window opens where this one was
    // closed.
    WindowPlace::Write(mCtx.settings(), kNoteSection, *this);
    event->accept();
}

void frmNote::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void frmNote::Layout()
{
    NoteFrame::TextSizes text;
    text.lblTitle = textTwips(lblTitle);
    text.lblClose = textTwips(lblClose);
    text.chkRmdLogin = chkRmdLogin->sizeHint() * kTwips;
    const NoteFrame::Layout f =
        NoteFrame::Compute(width() * kTwips, height() * kTwips, kTwips, kTwips, text);
    // During a drag the grips stay put, because the mouse positions in their move events are
    // relative to the grip itself; the release lays them out again.
    if (!mbolResizing) {
        place(imgrtResize, f.imgrtResize);
        place(imgbtResize, f.imgbtResize);
        place(imgallResize, f.imgallResize);
    }
    place(spOuter, f.spOuter);
    place(picTitle, f.picTitle);
    place(imgClose, f.imgClose);
    placeLine(lnTitle, f.lnTitle);
    place(lblCaption, f.lblCaption);
    place(picStatus, f.picStatus);
    place(lblCloseBg, f.lblCloseBg);
    place(lblClose, f.lblClose);
    placeLine(lnStatus, f.lnStatus);
    place(chkRmdLogin, f.chkRmdLogin);
    place(txtTitle, f.txtTitle);
    place(lblTitle, f.lblTitle);
    place(txtNote, f.txtNote);
}

void frmNote::SetCloseUnderline(bool on)
{
    QFont font = lblClose->font();
    if (font.underline() == on)
        return;
    font.setUnderline(on);
    lblClose->setFont(font);
}

bool frmNote::gripEvent(NoteFrame::Grip grip, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mbolResizing = true;
        if (grip != NoteFrame::Grip::Bottom)
            mStartWidth = width() * kTwips;
        if (grip != NoteFrame::Grip::Right)
            mStartHeight = height() * kTwips;
        return true;
    case QEvent::MouseMove: {
        const QPoint at = mouse->position().toPoint() * kTwips;
        const auto next = NoteFrame::Drag(grip, size() * kTwips, QSize(mStartWidth, mStartHeight),
                                          at.x(), at.y(), mouse->buttons() == Qt::LeftButton);
        if (next)
            resize(*next / kTwips);
        SetCloseUnderline(false);
        return true;
    }
    case QEvent::MouseButtonRelease:
        mbolResizing = false;
        Layout();
        return true;
    default:
        return false;
    }
}

bool frmNote::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Every event of a grip goes to gripEvent, before the key and mouse rules below.
    if (watched == imgrtResize)
        return gripEvent(NoteFrame::Grip::Right, event);
    if (watched == imgbtResize)
        return gripEvent(NoteFrame::Grip::Bottom, event);
    if (watched == imgallResize)
        return gripEvent(NoteFrame::Grip::Corner, event);

    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Alt+F4 with no other modifier counts; other keys reach the focused box unchanged.
        const bool altF4 = key->key() == Qt::Key_F4 && key->modifiers() == Qt::AltModifier;
        if (key->key() == Qt::Key_Escape || altF4) {
            close();
            return true;
        }
        return false;
    }
    if (type == QEvent::MouseButtonPress && (watched == picTitle || watched == lblCaption)) {
        // A press on the caption label starts the drag too, because the label covers most of the
        // title bar.
        ModCommon::DragForm(this, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    if (type == QEvent::MouseButtonRelease &&
        (watched == imgClose || watched == lblClose || watched == lblCloseBg)) {
        close();
        return true;
    }
    if (type == QEvent::Enter && (watched == lblClose || watched == lblCloseBg))
        SetCloseUnderline(true);
    // No Leave event is handled: entering the neighbouring status strip or text area removes the
    // underline instead.
    if (type == QEvent::Enter && (watched == picStatus || watched == txtNote->viewport()))
        SetCloseUnderline(false);
    return QWidget::eventFilter(watched, event);
}
