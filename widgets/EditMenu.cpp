/*
 * One context menu serves several rich-text boxes of a window, each recorded with its role. A
 * right-click runs Prepare, which makes the clicked box the target and shows or hides items by
 * role, selection and connected signals before the menu pops up. Copy, copy last message, find and
 * select all act on that target. Cut, paste and delete always act on the edit box given at
 * construction. Every clipboard write goes through one helper that clears the clipboard first.
 */
#include "widgets/EditMenu.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

// mnuRtf is declared before mPresets, so it already exists when the submenu is parented to it.
EditMenu::EditMenu(AppContext &ctx, RichTextBox *editBox, QObject *parent)
    : QObject(parent)
    , mCtx(ctx)
    , mEditBox(editBox)
    , mnuRtf(new QMenu)
    , mPresets(new QMenu(QStringLiteral("&Preset Messages"), mnuRtf))
{
    mnuRtf->setTitle(QStringLiteral("Rtf Menus"));
    mnuCut = mnuRtf->addAction(QStringLiteral("Cu&t"), this, &EditMenu::mnuCut_Click);
    mnuCopy = mnuRtf->addAction(QStringLiteral("&Copy"), this, &EditMenu::mnuCopy_Click);
    mnuCpyLstMsg = mnuRtf->addAction(QStringLiteral("Copy &last message"), this,
                                     &EditMenu::mnuCpyLstMsg_Click);
    mnuFind = mnuRtf->addAction(QStringLiteral("&Find"), this, &EditMenu::mnuFind_Click);
    // Stays hidden until Prepare finds a History box and a receiver for Find.
    mnuFind->setVisible(false);
    mnuPaste = mnuRtf->addAction(QStringLiteral("&Paste"), this, &EditMenu::mnuPaste_Click);
    mnuDelete = mnuRtf->addAction(QStringLiteral("&Delete"), this, &EditMenu::mnuDelete_Click);
    mnuSep6 = mnuRtf->addSeparator();
    mnuSelectAll =
        mnuRtf->addAction(QStringLiteral("Select &All"), this, &EditMenu::mnuSelectAll_Click);
    mnuSep4 = mnuRtf->addSeparator();
    mnuPresetMsg = mnuRtf->addMenu(mPresets);
}

EditMenu::~EditMenu()
{
    // mnuRtf has no QObject parent, so it is deleted here; mPresets goes with it as its child.
    delete mnuRtf;
}

void EditMenu::Install(RichTextBox *box, Role role)
{
    if (!box)
        return;
    mRoles.insert(box, role);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint &pos) {
        // A scroll area reports the point in its viewport's coordinates.
        PopupAt(box, box->viewport()->mapToGlobal(pos));
    });
    // Removing the entry on destruction stops a later box at the same address from inheriting a
    // stale role.
    connect(box, &QObject::destroyed, this, [this, box] { mRoles.remove(box); });
}

bool EditMenu::Prepare(RichTextBox *box)
{
    if (!box || !mRoles.contains(box))
        return false;
    const Role role = mRoles.value(box);
    const bool editable = role == Role::Source;
    // A read-only box with no text gets no menu at all, while an empty Source box still gets one.
    if (!editable && box->Text().isEmpty())
        return false;
    mTarget = box;
    mTargetRole = role;

    const bool selected = box->textCursor().hasSelection();
    // The separator goes with the editing items because only editable boxes can show presets below
    // it.
    for (QAction *item : {mnuSep4, mnuCut, mnuPaste, mnuDelete})
        item->setVisible(editable);
    mnuCopy->setEnabled(selected);
    mnuCut->setEnabled(selected);
    mnuDelete->setEnabled(selected);
    mnuCpyLstMsg->setVisible(role == Role::Preview);
    mnuFind->setVisible(role == Role::History && handled(QMetaMethod::fromSignal(&EditMenu::Find)));

    const bool presets = editable && handled(QMetaMethod::fromSignal(&EditMenu::ProcessPresetMsg));
    mnuPresetMsg->setVisible(presets);
    // With the presets hidden, the separator before them would dangle at the end of the menu.
    if (editable && !presets)
        mnuSep4->setVisible(false);
    // The submenu is cleared and refilled at each pop-up.
    if (presets)
        fillPresets();
    return true;
}

void EditMenu::fillPresets()
{
    mPresets->clear();
    // Without user options the submenu is left empty after the clear.
    if (!mCtx.UserOpt)
        return;
    UserOptForm(mCtx).FillPresetMenu(*mPresets, [this](const QString &, const QString &message) {
        // The preset's key is dropped; the signal always receives an empty key and the message as
        // given.
        emit ProcessPresetMsg(QString(), message);
    });
}

void EditMenu::PopupAt(RichTextBox *box, const QPoint &globalPos)
{
    if (!Prepare(box))
        return;
    mnuRtf->popup(globalPos);
}

void EditMenu::copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

void EditMenu::mnuCut_Click()
{
    if (!mEditBox)
        return;
    // The selection is read before it is erased, or nothing would be left to copy.
    const QString taken = mEditBox->SelText();
    mEditBox->setSelText(QString());
    copyToClipboard(taken);
}

void EditMenu::mnuCopy_Click()
{
    if (!mTarget)
        return;
    // Plain text only: pictures travel as their emoticon codes.
    const QString text = mTarget->SelText();
    if (!text.isEmpty())
        copyToClipboard(text);
}

bool EditMenu::LastMessageRange(const QString &text, int &start, int &length)
{
    // Case-insensitive, and it matches any "says" directly before a line break. Example: "Ann
    // says\r\nHi" finds it at 4, so start = 4 + 6 = 10 and length = 12 - 10 = 2, which gives "Hi".
    const qsizetype says = text.lastIndexOf(QLatin1String("says\r\n"), -1, Qt::CaseInsensitive);
    if (says < 0)
        return false;
    start = int(says) + 6;
    length = int(text.size()) - start;
    return true;
}

void EditMenu::mnuCpyLstMsg_Click()
{
    if (!mTarget || mTargetRole != Role::Preview)
        return;
    int start = 0;
    int length = 0;
    // The range is selected in the box and read back through SelText, so the message stays
    // selected afterwards.
    if (!LastMessageRange(mTarget->Text(), start, length))
        return;
    mTarget->setSelStart(start);
    mTarget->setSelLength(length);
    const QString message = mTarget->SelText();
    if (message.isEmpty())
        return;
    copyToClipboard(message);
    // Focus goes back to the edit box only when one exists and is enabled.
    if (mEditBox && mEditBox->isEnabled())
        mEditBox->setFocus();
}

void EditMenu::mnuFind_Click()
{
    // Checked again so that Find is only emitted for a pop-up prepared over a History box.
    if (mTargetRole == Role::History)
        emit Find();
}

void EditMenu::mnuPaste_Click()
{
    if (!mEditBox)
        return;
    // Only text is pasted; a picture on the clipboard gives nothing.
    const QString text = ModCommon::GetClipboardText();
    if (!text.isEmpty())
        mEditBox->setSelText(text);
}

void EditMenu::mnuDelete_Click()
{
    if (mEditBox)
        mEditBox->setSelText(QString());
}

void EditMenu::mnuSelectAll_Click()
{
    if (!mTarget)
        return;
    mTarget->setSelStart(0);
    // Selecting from 0 for the full Text length covers the whole box.
    mTarget->setSelLength(int(mTarget->Text().size()));
}
