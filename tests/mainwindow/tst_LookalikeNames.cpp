#include "MainWindowCopy.h"

#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QTreeWidgetItem>
#include <QtTest>

// A display name that looks like one another user holds, whatever the script
// of its letters, does not make a second holder in the user tree: its user is
// shown by his user@host. A name that only shares a script with another
// keeps its looks.
class tst_LookalikeNames : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newcomerWithALookalikeIsShownByHisUserAtHost_data();
    void newcomerWithALookalikeIsShownByHisUserAtHost();

private:
    QString nodeText(const QString &key);

    std::unique_ptr<MainWindowCopy> mCopy;
};

namespace {

constexpr int kHolderHost = 3;
constexpr int kNewcomerHost = 4;

} // namespace

void tst_LookalikeNames::init()
{
    mCopy = std::make_unique<MainWindowCopy>();
    QVERIFY(mCopy->started());
}

void tst_LookalikeNames::cleanup()
{
    mCopy.reset();
}

QString tst_LookalikeNames::nodeText(const QString &key)
{
    const QTreeWidgetItem *node = mCopy->tree().node(key);
    return node ? node->text(0) : QStringLiteral("<no node>");
}

void tst_LookalikeNames::newcomerWithALookalikeIsShownByHisUserAtHost_data()
{
    QTest::addColumn<bool>("holderOnLine"); // else only remembered in the offline-user list
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("heldShown"); // the holder's node
    QTest::addColumn<QString>("claimed");
    QTest::addColumn<QString>("shown"); // the newcomer's node

    struct Row
    {
        const char *tag;
        QString held, heldShown, claimed, shown;
    };
    const QString bob = QStringLiteral("Bob");
    const QString vlad = QStringLiteral("Vlad@pc4");
    const QString boris = QStringLiteral("\u0411\u043e\u0440\u0438\u0441");
    const QString nikos = QStringLiteral("\u039d\u03af\u03ba\u03bf\u03c2");
    const QList<Row> rows = {
        {"same letters in capitals", bob, bob, "BOB", vlad},
        {"Cyrillic o", bob, bob, "B\u043eb", vlad},
        {"Cyrillic Ve", bob, bob, "\u0412ob", vlad},
        {"Greek Beta and omicron", bob, bob, "\u0392\u03bfb", vlad},
        {"full width", bob, bob, "\uff22\uff4f\uff42", vlad},
        {"zero-width space inside", bob, bob, "B\u200bob", vlad},
        {"Cyrillic ve, a capital in the tree", bob, bob, "\u0432ob", vlad},
        {"another Latin name", bob, bob, "rob", "Rob"},
        {"a digit that shows as a digit", bob, bob, "B0B", "B0b"},
        {"Cyrillic name", bob, bob, boris, boris},
        {"Greek name", bob, bob, nikos, nikos},
        {"Cyrillic name that reads like a Latin one", "Boris", "Boris", boris, boris},
        {"Cyrillic name in capitals", boris, boris, "\u0411\u041e\u0420\u0418\u0421", vlad},
        {"Greek name without its accent", nikos, nikos, "\u039d\u03b9\u03ba\u03bf\u03c2",
         "\u039d\u03b9\u03ba\u03bf\u03c2"},
    };
    for (const bool onLine : {true, false}) {
        for (const Row &row : rows) {
            QTest::addRow("%s, %s", onLine ? "on line" : "remembered", row.tag)
                << onLine << row.held << row.heldShown << row.claimed << row.shown;
        }
    }
}

void tst_LookalikeNames::newcomerWithALookalikeIsShownByHisUserAtHost()
{
    QFETCH(bool, holderOnLine);
    QFETCH(QString, held);
    QFETCH(QString, heldShown);
    QFETCH(QString, claimed);
    QFETCH(QString, shown);
    AppContext &ctx = mCopy->ctx();
    const QString holderNode =
        holderOnLine ? mCopy->logsIn(kHolderHost, "BOB", held) : QStringLiteral("BOB@PC3");
    if (!holderOnLine) {
        // As the list reads back from its file.
        LastUserEntry bob;
        bob.gender = QStringLiteral("MALE");
        bob.displayName = held.toUpper();
        bob.group = QStringLiteral("SALES");
        ctx.lvwLastUsers.add(holderNode, bob);
        mCopy->tree().FillUserlist();
    }
    QCOMPARE(nodeText(holderNode), heldShown);

    QCOMPARE(nodeText(mCopy->logsIn(kNewcomerHost, "VLAD", claimed)), shown);
    // The holder keeps his name, in the tree and in the list.
    QCOMPARE(nodeText(holderNode), heldShown);
    QCOMPARE(ctx.lvwLastUsers.find(QStringLiteral("BOB@PC3"))->displayName,
             holderOnLine ? held : held.toUpper());
}

VELMORA_TEST(tst_LookalikeNames)
#include "tst_LookalikeNames.moc"
