#pragma once

#include "platform/Twips.h"
#include "reminders/NoteFrame.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class NotesPane;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// One sticky note: a frameless window with its own title bar, dragged by it,
// resized by three grips at its right and bottom edges. A changed note is
// saved when the window closes, always to a new file; the window's place and
// size are kept for the next note window.
class frmNote : public QWidget
{
    Q_OBJECT
public:
    frmNote(AppContext &ctx, NotesPane *pane, QWidget *parent = nullptr);

    // The note's file; "" for a new note.
    QString mFilename;

    // Fills the window from mFilename, or empties it for a new note.
    void LoadNote();
    bool isChanged() const { return mChanged; }
    // Saves the note now when it changed (closing does the same); false when
    // it changed and could not be written, and stays changed.
    bool SaveIfChanged();

    QLineEdit *titleBox() const { return txtTitle; }
    QPlainTextEdit *noteBox() const { return txtNote; }
    QCheckBox *startupBox() const { return chkRmdLogin; }
    QString captionText() const;

    // Twips of the stored positions per pixel.
    static constexpr int kTwips = Twips::kPerPixel;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    bool SaveNote();
    void Layout();
    void SetCaption(const QString &name);
    void SetCloseUnderline(bool on);
    bool gripEvent(NoteFrame::Grip grip, QEvent *event);
    void markChanged() { mChanged = true; }

    AppContext &mCtx;
    QPointer<NotesPane> mPane;
    bool mChanged = false;
    bool mbolResizing = false;
    int mStartWidth = 0;
    int mStartHeight = 0;

    QWidget *picTitle;
    QLabel *imgIcon;
    QLabel *lblCaption;
    QLabel *imgClose;
    QWidget *lnTitle;
    QLabel *lblTitle;
    QLineEdit *txtTitle;
    QPlainTextEdit *txtNote;
    QWidget *picStatus;
    QCheckBox *chkRmdLogin;
    QWidget *lnStatus;
    QLabel *lblCloseBg;
    QLabel *lblClose;
    QWidget *spOuter;
    QWidget *imgrtResize;
    QWidget *imgbtResize;
    QWidget *imgallResize;
};
