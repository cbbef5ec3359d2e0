#pragma once

#include <QObject>
#include <QString>

class AppContext;

// The hidden core form: runs the start-up order of the core and the exit order
// of the program, and owns the sockets.
class frmStart : public QObject
{
    Q_OBJECT
public:
    enum class LoadResult { Loaded, EndSilently, Interrupted };

    explicit frmStart(AppContext &ctx);
    ~frmStart() override;

    void Form_Initialize();
    LoadResult Form_Load();
    // The exit order; runs once, later calls do nothing.
    void Form_Unload();

    QString GetCurrentUserName() const;
    void DeleteTempFile(const QString &pStrfilename);

signals:
    // The exit order has run: the program ends.
    void programEnded();

private:
    void CreateDataFolder();

    AppContext &mCtx;
    bool mUnloaded = false;
};
