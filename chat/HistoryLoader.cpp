#include "chat/HistoryLoader.h"

#include "chat/ReplaceRTFPictures.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTextCursor>

namespace {

// Long enough to get work done, short enough that a click is answered at once.
constexpr int kStepMilliseconds = 30;
const QColor kSeparatorColour(255, 0, 0);

} // namespace

HistoryLoader::HistoryLoader(QObject *parent)
    : QObject(parent)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(0);
    connect(&mTimer, &QTimer::timeout, this, &HistoryLoader::step);
}

QString HistoryLoader::SeparatorLine(const QDate &date)
{
    const QString dashes(30, QLatin1Char('-'));
    return dashes + QStringLiteral(" Created Date #") +
           QLocale::system().toString(date, QLocale::ShortFormat) + QStringLiteral("# ") + dashes;
}

void HistoryLoader::start(RichTextBox *box, const QStringList &files, const QList<QDate> &dates)
{
    cancel();
    mBox = box;
    mFiles = files;
    mDates = dates;
    mNext = 0;
    box->document()->setUndoRedoEnabled(false);
    box->clear();
    box->setSelBold(false);
    emit progress(0, int(mFiles.size()));
    mTimer.start();
}

void HistoryLoader::cancel()
{
    mTimer.stop();
    mFiles.clear();
    mDates.clear();
}

void HistoryLoader::step()
{
    QElapsedTimer spent;
    spent.start();
    while (mBox && mNext < mFiles.size() && spent.elapsed() < kStepMilliseconds) {
        if (!appendLogFile(mFiles.at(mNext), mDates.value(mNext))) {
            mNext = int(mFiles.size());
            break;
        }
        ++mNext;
    }
    emit progress(mNext, int(mFiles.size()));
    if (mBox && mNext < mFiles.size()) {
        mTimer.start();
        return;
    }
    mFiles.clear();
    mDates.clear();
    emit finished();
}

bool HistoryLoader::appendLogFile(const QString &path, const QDate &date)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.read(MaxLogBytes);
    if (file.error() != QFileDevice::NoError)
        return false;

    QTextDocument &doc = *mBox->document();
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    const int from = c.position();
    if (!doc.isEmpty())
        c.insertBlock();
    QTextCharFormat separator;
    separator.setFontFamilies({QStringLiteral("Tahoma")});
    separator.setFontPointSize(9);
    separator.setFontWeight(QFont::Bold);
    separator.setForeground(kSeparatorColour);
    c.insertText(SeparatorLine(date), separator);
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());

    RtfLimits limits;
    limits.maxInputBytes = MaxLogBytes;
    if (auto *rich = qobject_cast<RichTextDocument *>(&doc))
        limits.documentPictures = &rich->pictureBudget();
    RtfReader::insert(c, content, limits);
    ::ReplaceRTFPictures(doc, from);
    return true;
}
