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
    // "-class Name" or "Name" runs one class, "Name::function" one function of it
    // (a data tag may follow as "Name::function:tag"); the other arguments go to
    // Qt Test, which would take a class name for a function of every class.
    QStringList options;
    std::map<std::string, QStringList> selected; // class -> its functions, none: all
    for (int i = 0; i < argc; ++i) {
        QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-class") && i + 1 < argc)
            arg = QString::fromLocal8Bit(argv[++i]);
        else if (i == 0 || arg.startsWith(QLatin1Char('-')))
            arg.clear();
        const qsizetype sep = arg.indexOf(QLatin1String("::"));
        const std::string name = (sep < 0 ? arg : arg.left(sep)).toStdString();
        if (arg.isEmpty() || !classes().count(name)) {
            options.append(QString::fromLocal8Bit(argv[i]));
            continue;
        }
        QStringList &functions = selected[name];
        if (sep >= 0)
            functions.append(arg.mid(sep + 2));
    }
    int failed = 0;
    for (const auto &[name, factory] : classes()) {
        const auto chosen = selected.find(name);
        if (!selected.empty() && chosen == selected.end())
            continue;
        std::unique_ptr<QObject> test = factory();
        const QStringList args = chosen == selected.end() ? options : options + chosen->second;
        failed += QTest::qExec(test.get(), args) != 0 ? 1 : 0;
    }
    return failed;
}

} // namespace TestRegistry
