// Outbox on a large data folder: 500 recipient folders of 20 files each. The
// tree's counts and the fill of the largest kind's list, beside a plain walk
// of the same folders in the same run.
#include "OutboxExe/OutboxContext.h"
#include "OutboxExe/frmOutbox.h"
#include "platform/Launcher.h"
#include "platform/MessageBoxPrompt.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Each folder gets 20 files: one instant.mes, ten notes, five contacts and four plain files. That
// makes 10000 files in all.
constexpr int kFolders = 500;

bool makeFolders(const QString &data)
{
    for (int i = 0; i < kFolders; ++i) {
        // The single placeholder fills both places, so folder 7 is named USER7@PC7.
        const QString folder = data + QStringLiteral("/USER%1@PC%1").arg(i);
        if (!QDir().mkpath(folder))
            return false;
        QStringList names{QStringLiteral("instant.mes")};
        for (int n = 0; n < 10; ++n)
            names << QStringLiteral("n%1@D@Note %1.Note").arg(n);
        for (int n = 0; n < 5; ++n)
            names << QStringLiteral("c%1@D@Contact %1.Contact").arg(n);
        for (int n = 0; n < 4; ++n)
            names << QStringLiteral("File@D@doc%1.txt").arg(n);
        for (const QString &name : names) {
            QFile file(folder + QLatin1Char('/') + name);
            // Every file holds the same five bytes. A failed open or a short write stops the
            // setup, and main then exits with status 1.
            if (!file.open(QIODevice::WriteOnly) || file.write("0|x|y") != 5)
                return false;
        }
    }
    return true;
}

// The baseline lists each folder and its files sorted by name and reads each file's times. It
// counts a file when either its birth time or its modification time is valid. The count is
// printed, so its result is used.
qint64 plainWalk(const QString &data)
{
    qint64 files = 0;
    const QFileInfoList folders =
        QDir(data).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders) {
        const QFileInfoList entries =
            QDir(folder.filePath()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries)
            files += entry.birthTime().isValid() || entry.lastModified().isValid() ? 1 : 0;
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    // Setting this before QApplication is created lets the widgets be built with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    // The data folder sits inside the temporary root, so it is removed along with the root when
    // main returns.
    const QString data = root.path() + QStringLiteral("/Velmo");
    if (!makeFolders(data)) {
        std::fprintf(stderr, "could not write the folders\n");
        return 1;
    }
    SettingsStore settings(root.path() + QStringLiteral("/Velmora.ini"));
    MessageBoxPrompt prompt;
    DesktopLauncher launcher;
    OutboxContext ctx{data, QStringLiteral("Bench"), settings, prompt, launcher};

    // Once each to warm the file system's caches.
    plainWalk(data);
    {
        // The warm-up form is destroyed at the closing brace, so the timed form below starts from
        // a new instance.
        frmOutbox warm(ctx);
        warm.LoadOutboxTree();
    }

    QElapsedTimer timer;
    timer.start();
    const qint64 walked = plainWalk(data);
    const double walkMs = double(timer.nsecsElapsed()) / 1e6;

    // The form is built before the timer restarts, so its construction is not part of either
    // measurement.
    frmOutbox form(ctx);
    timer.restart();
    form.LoadOutboxTree();
    const double treeMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    // The list is filled after the tree is built, on the same form. With ten notes in each of 500
    // folders, there are 5000 note files on disk.
    form.LoadOutboxItems(QStringLiteral("Note"));
    const double fillMs = double(timer.nsecsElapsed()) / 1e6;
    // The row count is read from the filled list and printed as measured, not assumed from the
    // setup.
    const int rows = form.lvwItems->topLevelItemCount();

    std::printf("outbox: %d folders, %lld files\n", kFolders, static_cast<long long>(walked));
    std::printf("plain walk (names and times):  %8.1f ms\n", walkMs);
    // Each figure is shown as a multiple of the walk time. For example, a 120 ms build against a
    // 40 ms walk prints 3.0x.
    std::printf("tree build (8 counts):          %8.1f ms  (%.1fx the walk)\n", treeMs,
                treeMs / walkMs);
    std::printf("largest kind fill (%d rows):  %8.1f ms  (%.1fx the walk)\n", rows, fillMs,
                fillMs / walkMs);
    std::printf("tree + fill:                    %8.1f ms  (%.1fx the walk)\n", treeMs + fillMs,
                (treeMs + fillMs) / walkMs);
    return 0;
}
