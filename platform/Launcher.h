#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Starts programs and opens documents and web pages. Arguments always travel as
// a list; nothing is ever handed to a shell.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
};

class DesktopLauncher : public Launcher
{
public:
    bool startProgram(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QUrl &url) override;
};
