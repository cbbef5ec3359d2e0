#pragma once

#include <QString>

// Where one running copy keeps and finds its files. Built from the process
// environment for the program; tests build one per copy, each under its own
// temporary folder, so several copies can run in one process.
struct AppPaths
{
    QString documents;       // the user's Documents folder
    QString dataFolder;      // Documents + "/Velmo"
    QString programFolder;   // per-user data files (VL00x.dat, the theme manifest)
    QString shippedFolder;   // files that ship beside the executable (sounds, help, helpers)
    QString configFile;      // the settings store
    QString runtimeFolder;   // the single-instance socket; private to the user
    QString autostartFolder; // the desktop's autostart entries
    QString programFile;     // the running executable, for its own name and the autostart entry

    static AppPaths fromEnvironment();
    // Every folder below one root, as a test copy uses it.
    static AppPaths underRoot(const QString &root);
};
