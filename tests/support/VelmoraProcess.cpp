/*
 * Gives a real velmora run a private home, its own one or another run's, and points HOME, the XDG
 * folders, the bind and broadcast addresses and an offscreen platform there; start launches the
 * built binary, and destruction kills a run still going. The environment is set in the
 * constructor, so it is in place before start.
 */
#include "VelmoraProcess.h"
#include "support/TestTime.h"

#include <QDir>
#include <QProcessEnvironment>

VelmoraProcess::VelmoraProcess(const QString &bindAddress, const QString &broadcast,
                               const VelmoraProcess *sameHomeAs)
{
    // With sameHomeAs the folder belongs to the other object's temporary directory, so that object
    // must outlive this one or the home disappears underneath this run.
    mHome = sameHomeAs ? sameHomeAs->mHome : mRoot.path();
    QDir().mkpath(runtimeFolder());
    // Owner-only access, as an XDG runtime folder is expected to have.
    QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), mHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), mHome + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), mHome + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_BIND_ADDRESS"), bindAddress);
    env.insert(QStringLiteral("VELMORA_BROADCAST"), broadcast);
    env.insert(QStringLiteral("VELMORA_HOSTNAME"), QStringLiteral("TESTHOST"));
    env.insert(QStringLiteral("VELMORA_SESSION_DRYRUN"), QStringLiteral("1"));
    mProcess.setProcessEnvironment(env);
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

VelmoraProcess::~VelmoraProcess()
{
    if (mProcess.state() != QProcess::NotRunning) {
        mProcess.kill();
        // Stretched by load: 3000 ms at a load of 1.0 per core waits up to 6000 ms.
        mProcess.waitForFinished(TestTime::program(3000));
    }
}

QString VelmoraProcess::programPath()
{
    return QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora");
}

bool VelmoraProcess::start(const QStringList &arguments)
{
    mProcess.start(programPath(), arguments);
    return mProcess.waitForStarted(TestTime::program(5000));
}
