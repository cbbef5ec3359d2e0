#include "TestRegistry.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace TestRegistry {

namespace {

std::map<std::string, Factory> &classes()
{
    static std::map<std::string, Factory> all;
    return all;
}

// The functions Qt Test runs of a class, by its own rule: the private slots,
// inherited ones too, that take and give nothing, but for the data functions
// and the set-up and clean-up around them.
QStringList testFunctions(const QMetaObject &meta)
{
    static const QStringList around = {QStringLiteral("initTestCase"),
                                       QStringLiteral("cleanupTestCase"), QStringLiteral("init"),
                                       QStringLiteral("cleanup")};
    QStringList out;
    for (int i = 0; i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        const QString name = QString::fromLatin1(m.name());
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private ||
            m.parameterCount() != 0 || m.returnType() != QMetaType::Void || name.isEmpty() ||
            name.endsWith(QLatin1String("_data")) || around.contains(name))
            continue;
        out << name;
    }
    return out;
}

// "-shard K/N": the K-th of N entries that share the program's functions.
std::optional<std::pair<int, int>> shardOf(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    bool okPart = false;
    bool okCount = false;
    const int part = parts.size() == 2 ? parts[0].toInt(&okPart) : 0;
    const int count = parts.size() == 2 ? parts[1].toInt(&okCount) : 0;
    if (!okPart || !okCount || count < 1 || part < 1 || part > count)
        return std::nullopt;
    return std::make_pair(part, count);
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
    // (a data tag may follow as "Name::function:tag"), "-shard K/N" the K-th
    // of N equal parts of what is chosen; the other arguments go to Qt Test,
    // which would take a class name for a function of every class.
    QStringList options;
    std::map<std::string, QStringList> selected; // class -> its functions, none: all
    std::optional<std::pair<int, int>> shard;
    for (int i = 0; i < argc; ++i) {
        QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-shard") && i + 1 < argc) {
            shard = shardOf(QString::fromLocal8Bit(argv[++i]));
            if (!shard) {
                std::fprintf(stderr, "-shard takes K/N, 1 <= K <= N\n");
                return 1;
            }
            continue;
        }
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
    // A shard takes every N-th function of the whole program, counted across
    // its classes in the order they run, so a function added anywhere runs
    // in exactly one of the entries.
    int failed = 0;
    int position = 0;
    for (const auto &[name, factory] : classes()) {
        const auto chosen = selected.find(name);
        if (!selected.empty() && chosen == selected.end())
            continue;
        std::unique_ptr<QObject> test = factory();
        QStringList functions = chosen == selected.end() ? QStringList() : chosen->second;
        if (shard) {
            const QStringList all =
                functions.isEmpty() ? testFunctions(*test->metaObject()) : functions;
            functions.clear();
            for (const QString &function : all) {
                if (position++ % shard->second == shard->first - 1)
                    functions << function;
            }
            if (functions.isEmpty())
                continue;
        }
        failed += QTest::qExec(test.get(), options + functions) != 0 ? 1 : 0;
    }
    return failed;
}

} // namespace TestRegistry
