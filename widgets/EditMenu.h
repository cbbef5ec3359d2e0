#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QMetaMethod>

class AppContext;
class QAction;
class QMenu;
class QPoint;
class RichTextBox;

// The edit menu of the conversation windows' rich-text boxes: cut, copy,
// copy last message, find, paste, delete, select all and the preset messages.
// A window makes one, installs it on each of its boxes with the box's role,
// and the menu pops up on a right-click there. Cut, paste and delete always
// act on the window's edit box; the other commands on the box clicked.
class EditMenu : public QObject
{
    Q_OBJECT
public:
    // Which box of its window a box is; read-only roles show no cut, paste,
    // delete or presets.
    enum class Role { Preview, Source, History, Offline };

    // editBox: the window's edit box (null for windows without one).
    EditMenu(AppContext &ctx, RichTextBox *editBox, QObject *parent = nullptr);
    ~EditMenu() override;

    void Install(RichTextBox *box, Role role);

    // Sets the items for a pop-up over box; false when the menu should not
    // show (a read-only box that holds no text, or a box never installed).
    bool Prepare(RichTextBox *box);
    // Prepares and pops the menu up at a global position.
    void PopupAt(RichTextBox *box, const QPoint &globalPos);
    QMenu &menu() { return *mnuRtf; }

    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuCpyLstMsg_Click();
    void mnuFind_Click();
    void mnuPaste_Click();
    void mnuDelete_Click();
    void mnuSelectAll_Click();

    // The last message of a conversation text (positions of RichTextBox::Text):
    // everything after the line break of the last line that ends in "says".
    // False when no such header is there.
    static bool LastMessageRange(const QString &text, int &start, int &length);

    QAction *mnuCut = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuCpyLstMsg = nullptr;
    QAction *mnuFind = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuSep6 = nullptr;
    QAction *mnuSelectAll = nullptr;
    QAction *mnuSep4 = nullptr;
    QAction *mnuPresetMsg = nullptr;

signals:
    // A preset picked for the window to handle: key "" and "message|flag",
    // the flag "Yes" meaning send at once. While nothing is connected to it
    // the preset entries are hidden.
    void ProcessPresetMsg(const QString &pKey, const QString &pMessage);
    // The history viewer's search on the selected text; shown only for a
    // History box, and only while something is connected to it.
    void Find();

private:
    bool handled(QMetaMethod signal) const { return isSignalConnected(signal); }

    void fillPresets();
    void copyToClipboard(const QString &text);

    AppContext &mCtx;
    QPointer<RichTextBox> mEditBox;
    QMenu *mnuRtf;
    QMenu *mPresets;
    QHash<RichTextBox *, Role> mRoles;
    // The box of the pop-up the commands act on.
    QPointer<RichTextBox> mTarget;
    Role mTargetRole = Role::Preview;
};
