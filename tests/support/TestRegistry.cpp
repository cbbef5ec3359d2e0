#include "TestRegistry.h"

#include <QApplication>
#include <QtTest>

#include <map>
#include <string>

namespace TestRegistry {

namespace {

std::map<std::string, Factory> &classes()
{
    static std::map<std::string, Factory> all;
    return all;
}

} // namespace

bool add(const char *name, Factory factory)
{
    classes().emplace(name, std::move(factory));
    return true;
}

int runAll(int argc, char **argv)
{
    // "-class Name" runs one class; the other arguments go to Qt Test.
    QStringList args;
    QString only;
    for (int i = 0; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("-class") && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    int failed = 0;
    for (const auto &[name, factory] : classes()) {
        if (!only.isEmpty() && only != QString::fromStdString(name))
            continue;
        std::unique_ptr<QObject> test = factory();
        failed += QTest::qExec(test.get(), args) != 0 ? 1 : 0;
    }
    return failed;
}

} // namespace TestRegistry
