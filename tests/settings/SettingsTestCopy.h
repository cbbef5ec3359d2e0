/*
 * A test copy set up the way the start-up leaves it for the options form: a current user whose
 * documents folder is the data folder, and a program folder that already exists. load() builds the
 * form, hooks its user-list refresh to count calls in refreshes, and then runs its load. The
 * program-file helpers write and read files in that folder; a file that cannot be opened reads
 * back as "<missing>".
 */
#pragma once

#include "settings/frmUserOpt.h"
#include "support/TestCopy.h"

#include <QDir>
#include <QFile>

// A test copy whose options form is loaded, as the start-up leaves it.
class SettingsTestCopy : public TestCopy
{
public:
    SettingsTestCopy()
    {
        AppContext &c = ctx();
        c.CurrentUser = std::make_shared<clsUser>();
        c.CurrentUser->DocumentsFolder = c.paths.dataFolder;
        mProgramFolder = c.paths.programFolder;
        QDir().mkpath(mProgramFolder);
    }

    frmUserOpt &load()
    {
        ctx().UserOpt = std::make_unique<frmUserOpt>(ctx());
        // The hook is set before Form_Load, so a refresh asked for while loading is counted too.
        UserOptForm(ctx()).RefreshUserList = [this] {
            ++refreshes;
        };
        UserOptForm(ctx()).Form_Load();
        return UserOptForm(ctx());
    }

    QString programFile(const QString &name) const
    {
        return mProgramFolder + QLatin1Char('/') + name;
    }
    void writeProgramFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(programFile(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray readProgramFile(const QString &name) const
    {
        QFile f(programFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    int refreshes = 0;

private:
    QString mProgramFolder;
};
