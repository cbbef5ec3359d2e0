/*
 * Fills the preview for a clicked row, chosen by the upper-case extension of the row's key. Text
 * kinds go to the rich text pane and MESSAGE files to the header labels and mail view; any other
 * kind switches the layout to Files mode. mTextKey and mMailKey keep the row already shown from
 * being reloaded.
 */
#include "OutboxExe/MailView.h"
#include "OutboxExe/OutboxEmoticons.h"
#include "OutboxExe/OutboxFolder.h"
#include "OutboxExe/OutboxItems.h"
#include "OutboxExe/frmOutbox.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfReader.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QTextCursor>
#include <QTreeWidget>

namespace {

// Extensions shown in the rich text pane; MES is read as RTF, the others as text in the office's
// code page.
const QStringList kTextKinds{"MES", "NOTE", "CONTACT", "JOURNAL", "TASK"};

QByteArray readRtf(const QString &path)
{
    const QFileInfo info(path);
    // Only a regular file that is not a link is read, and at most OutboxItems::kMaxTextFile bytes
    // of it; any failure gives an empty array.
    if (path.isEmpty() || info.isSymLink() || !info.isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(OutboxItems::kMaxTextFile);
}

} // namespace

QString frmOutbox::viewMode() const
{
    return mLayout.mode() == OutboxLayout::Mode::Files ? QStringLiteral("Files")
                                                       : QStringLiteral("Normal");
}

void frmOutbox::showTextPane()
{
    fraHeader->hide();
    dhtPreview->hide();
    rtfMesshow->show();
    // The layout is told, so that showing or hiding the header changes how much room the text
    // gets.
    mLayout.setHeaderVisible(false);
}

void frmOutbox::showMailPane()
{
    rtfMesshow->hide();
    fraHeader->show();
    dhtPreview->show();
    mLayout.setHeaderVisible(true);
}

void frmOutbox::ItemClick(QTreeWidgetItem *row)
{
    if (!row)
        return;
    const QString key = rowKey(row);
    const QString kind = OutboxFolder::ExtensionOf(key).toUpper();
    if (kTextKinds.contains(kind)) {
        mFilesMarker.clear();
        setMode(OutboxLayout::Mode::Normal);
        // The pane is switched only when the other one is showing, but the view mode is applied on
        // every click.
        if (rtfMesshow->isHidden())
            showTextPane();
        ApplyViewMode();
        if (key != mTextKey) {
            ShowItemText(kind, rowPath(row));
            mTextKey = key;
        }
    } else if (kind == QLatin1String("MESSAGE")) {
        mFilesMarker.clear();
        setMode(OutboxLayout::Mode::Normal);
        if (!rtfMesshow->isHidden())
            showMailPane();
        ApplyViewMode();
        if (key != mMailKey) {
            // The wait cursor covers reading and rendering the mail; focus goes back to the list
            // afterwards.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ShowMailPreview(rowPath(row));
            mMailKey = key;
            QApplication::restoreOverrideCursor();
            lvwItems->setFocus();
        }
    } else if (mFilesMarker.isEmpty()) {
        setMode(OutboxLayout::Mode::Files);
        ApplyViewMode();
        mFilesMarker = QString::number(lvwItems->indexOfTopLevelItem(row));
    }
}

void frmOutbox::ResetPreview(bool relayout)
{
    fraHeader->hide();
    dhtPreview->hide();
    rtfMesshow->clear();
    mTextKey.clear();
    rtfMesshow->show();
    mLayout.setHeaderVisible(false);
    if (relayout)
        place(mLayout.SizeControls(mLayout.splitterLeft(), mLayout.barTop()));
}

void frmOutbox::ShowItemText(const QString &kind, const QString &path)
{
    rtfMesshow->clear();
    QTextCharFormat format;
    format.setForeground(Qt::black);
    format.setFontFamilies({QStringLiteral("Courier New"), QStringLiteral("monospace")});
    format.setFontFixedPitch(true);
    format.setFontStyleHint(QFont::TypeWriter);
    format.setFontWeight(QFont::Normal);
    // The fixed-pitch black format is set before any text goes in, so the item text inserted below
    // takes it.
    rtfMesshow->setCurrentCharFormat(format);
    if (kind == QLatin1String("MES")) {
        const QByteArray rtf = readRtf(path);
        if (!rtf.isEmpty())
            ShowInstantMessages(rtf);
        return;
    }
    // An empty path or an empty read leaves the pane blank.
    const QString text = path.isEmpty() ? QString() : OutboxItems::ReadTextFile(path, mCodePage);
    if (text.isEmpty())
        return;
    QString shown;
    if (kind == QLatin1String("NOTE"))
        shown = OutboxItems::FormatNoteItem(text);
    else if (kind == QLatin1String("CONTACT"))
        shown = OutboxItems::FormatContactItem(text);
    else if (kind == QLatin1String("JOURNAL"))
        shown = OutboxItems::FormatJournalItem(text);
    else if (kind == QLatin1String("TASK"))
        shown = OutboxItems::FormatTaskItem(text);
    // The text is inserted at position 0, and the selection is then reset to 0, which leaves the
    // caret at the top.
    rtfMesshow->setSelStart(0);
    rtfMesshow->setSelText(shown);
    rtfMesshow->setSelStart(0);
}

void frmOutbox::ShowMailPreview(const QString &path)
{
    const OutboxItems::MailItem mail =
        path.isEmpty() ? OutboxItems::ReadMailItem(QString()) : OutboxItems::ReadMailItem(path);
    lblFrom->setText(mail.from);
    lblTo->setText(mail.to);
    lblSubject->setText(mail.subject);
    if (mail.html)
        dhtPreview->setHtml(mail.body);
    else
        dhtPreview->setPlainText(mail.body); // plain text stays plain text
}

void frmOutbox::ShowInstantMessages(const QByteArray &rtf)
{
    rtfMesshow->clear();
    QTextCursor cursor(rtfMesshow->document());
    cursor.movePosition(QTextCursor::End);
    RtfReader::insert(cursor, rtf);
    OutboxEmoticons::InsertEmoticonPictures(*rtfMesshow->document());
    cursor.movePosition(QTextCursor::End);
    // After the RTF and its emoticon pictures, an empty block is added at the end and the caret is
    // put at the start.
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::Start);
    rtfMesshow->setTextCursor(cursor);
}
