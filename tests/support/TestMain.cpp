#include "TestRegistry.h"

#include <QApplication>

#include <sched.h>
#include <sys/mount.h>

int main(int argc, char **argv)
{
    // A mount namespace of the whole test program's own, entered while it
    // has one thread: what a test mounts (ReadOnlyFolder) reaches every
    // thread of the program, the file writer's too, and nothing outside it.
    if (::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        qputenv("VELMORA_TEST_OWN_MOUNTS", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraTests"));
    return TestRegistry::runAll(argc, argv);
}
