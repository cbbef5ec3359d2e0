#include "core/ModCommon.h"

#include "platform/Cp1252Kept.h"
#include "platform/Launcher.h"
#include "platform/WindowDrag.h"
#include "platform/pim/PimStore.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUrl>
#include <QWidget>

namespace ModCommon {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr char16_t kCapitalSigma = u'\u03a3';
constexpr char16_t kFinalSigma = u'\u03c2';

// The letter next to at in direction step, over accents; none at the edge.
bool letterBeside(const QString &s, qsizetype at, qsizetype step)
{
    for (qsizetype i = at + step; i >= 0 && i < s.size(); i += step) {
        if (!s[i].isMark())
            return s[i].isLetter();
    }
    return false;
}
} // namespace

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

std::optional<PimFolder> GetOutlookFolder(PimStore &store, const QString &entryId)
{
    if (entryId.isEmpty())
        return std::nullopt;
    return store.folderFromId(entryId);
}

QString ProperCase(const QString &s)
{
    if (s.isEmpty())
        return s;
    QString out = s.left(1).toUpper() + s.mid(1).toLower();
    if (out.size() != s.size())
        return out; // a letter whose case changes its length: positions differ
    // A capital sigma that ends a word is the final "ς" in lower case, as
    // the name was typed before it was kept in capitals.
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == QChar(kCapitalSigma) && letterBeside(s, i, -1) && !letterBeside(s, i, 1))
            out[i] = QChar(kFinalSigma);
    }
    return out;
}

QString TrimCrLf(const QString &text)
{
    QString out = text;
    while (out.endsWith(kCrLf))
        out.chop(2);
    while (out.startsWith(kCrLf))
        out.remove(0, 2);
    return out;
}

QString FunctionKeyName(int key)
{
    if (key >= Qt::Key_F2 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    return {};
}

bool FileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

QString ReadFileText(const QString &path)
{
    if (!FileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Cp1252Kept::toUnicode(file.readAll());
}

QString CleanClipboardText(const QString &text)
{
    // Only spaces are trimmed, so spaces before a final line break stay.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    QString out = text.mid(start, end - start);
    if (out.endsWith(kCrLf))
        out.chop(2);
    return out;
}

QString GetClipboardText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? CleanClipboardText(clipboard->text()) : QString();
}

void DragForm(QWidget *form, const QPoint &pressedAt)
{
    WindowDrag::Arm(form, pressedAt);
}

void SetWindowZOrder(QWidget *form)
{
    if (!form)
        return;
    form->raise();
}

bool ShellOpen(Launcher &launcher, const QString &path)
{
    const QString target = path.trimmed();
    if (target.isEmpty())
        return false;
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto") || scheme == QLatin1String("file"))
        return launcher.openUrl(url);
    const QFileInfo info(target);
    if (info.isFile() && info.isExecutable())
        return launcher.startProgram(info.absoluteFilePath(), {});
    if (info.exists())
        return launcher.openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    return false;
}

void AutoCompleteCombo(QComboBox *cbo, QChar typed)
{
    if (!cbo || !cbo->lineEdit())
        return;
    QLineEdit *edit = cbo->lineEdit();
    // The caret stands at the end of a completion's selection; the typed
    // prefix ends where the selection starts.
    const int p = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const QString text = edit->text();
    const QString inserted = text.left(p) + typed + text.mid(p);
    const QString prefix = inserted.left(p + 1);

    int stop = -1;
    for (int i = 0; i < cbo->count(); ++i) {
        stop = i;
        if (cbo->itemText(i).left(p + 1).compare(prefix, Qt::CaseInsensitive) == 0)
            break;
    }
    if (stop >= 0 && cbo->itemText(stop).left(p + 1).compare(prefix, Qt::CaseInsensitive) == 0) {
        const QString entry = cbo->itemText(stop);
        cbo->setCurrentIndex(stop);
        edit->setText(entry);
        edit->setSelection(p + 1, entry.size() - (p + 1));
        return;
    }
    edit->setText(prefix);
    edit->setCursorPosition(prefix.size());
}

bool TypeAhead(QComboBox *cbo, const QKeyEvent *key)
{
    // Printable characters from "!" to "~" complete from the list; the blank,
    // Backspace, Enter and the rest reach the box as usual.
    const QString text = key->text();
    if (text.size() != 1 || text.at(0).unicode() < 33 || text.at(0).unicode() > 126)
        return false;
    AutoCompleteCombo(cbo, text.at(0));
    return true;
}

} // namespace ModCommon
