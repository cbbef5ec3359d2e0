/*
 * Calls four group window helpers directly, with no window open: the typing label built from start
 * and stop notices, the names of keys that send presets, whether a closing window's width and
 * height are kept, and the cutting of message text into pieces. Most cases are data rows, so each
 * row gives its input and the one result expected.
 */
#include "groupchat/GroupCloseSettings.h"
#include "groupchat/GroupPresetKey.h"
#include "groupchat/GroupRecords.h"
#include "groupchat/GroupTypingLabel.h"

#include "support/TestRegistry.h"

#include <QtTest>

// The rules of a group window that need no window: the typing label, the
// preset key names, the measures kept at closing and the message pieces.
class tst_GroupParts : public QObject
{
    Q_OBJECT
private slots:
    void typingLabelFollowsStartsAndStops();
    void presetKeyNames_data();
    void presetKeyNames();
    void closeThresholds_data();
    void closeThresholds();
    void piecesCarryTheWholeText_data();
    void piecesCarryTheWholeText();
};

void tst_GroupParts::typingLabelFollowsStartsAndStops()
{
    using GroupTypingLabel::Next;
    // From an empty label, the first typer's name is followed by two spaces and the fixed suffix.
    QString label = Next(QString(), "A", true);
    QCOMPARE(label, QStringLiteral("A  Typing Message"));
    label = Next(label, "B", true);
    QCOMPARE(label, QStringLiteral("A, B  Typing Message"));
    // A stop removes that name, and the names left keep their order and comma separator.
    label = Next(label, "A", false);
    QCOMPARE(label, QStringLiteral("B  Typing Message"));
    // A start does not check whether the name is already listed, so B now shows twice.
    label = Next(label, "B", true);
    QCOMPARE(label, QStringLiteral("B, B  Typing Message"));
    // Stopping B here empties the label, so a stop removes every copy of the name, and an empty
    // label has no suffix.
    QCOMPARE(Next(label, "B", false), QString());
    // A stop on an empty label leaves it empty.
    QCOMPARE(Next(QString(), "A", false), QString());
}

void tst_GroupParts::presetKeyNames_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("name");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << "Ctrl+B";
    QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << ctrl << "Ctrl+F5";
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << shift << "Shift+F5";
    // Backspace is named by its short form.
    QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << alt << "Alt+Bksp";
    QTest::newRow("F12 alone") << int(Qt::Key_F12) << 0 << "F12";
    // With two modifiers held the name falls back to the bare key, the same as F12 pressed alone.
    QTest::newRow("Ctrl+Shift+F5") << int(Qt::Key_F5) << (ctrl | shift) << "F5";
    // Keys outside the accepted set give an empty name, as do Ctrl with a digit and a letter with
    // Shift or with no modifier.
    QTest::newRow("F1 is no preset key") << int(Qt::Key_F1) << 0 << "";
    QTest::newRow("Ctrl+digit") << int(Qt::Key_1) << ctrl << "";
    QTest::newRow("Shift+letter") << int(Qt::Key_B) << shift << "";
    QTest::newRow("plain letter") << int(Qt::Key_B) << 0 << "";
}

void tst_GroupParts::presetKeyNames()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, name);
    QCOMPARE(GroupPresetKey::Name(key, Qt::KeyboardModifiers(modifiers)), name);
}

void tst_GroupParts::closeThresholds_data()
{
    // A screen of 1024 x 768 pixels: limits 14336 and 9984 twips.
    QTest::addColumn<int>("widthTwips");
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<bool>("savesWidth");
    QTest::addColumn<bool>("savesHeight");
    // Only sizes strictly below the limits are saved: 14000 and 9983 are, the limits themselves
    // and the full screen are not.
    QTest::newRow("below both") << 14000 << 9983 << true << true;
    QTest::newRow("at both") << 14336 << 9984 << false << false;
    QTest::newRow("the screen") << 15360 << 11520 << false << false;
}

void tst_GroupParts::closeThresholds()
{
    QFETCH(int, widthTwips);
    QFETCH(int, heightTwips);
    QFETCH(bool, savesWidth);
    QFETCH(bool, savesHeight);
    QCOMPARE(GroupCloseSettings::SavesWidth(widthTwips, 1024), savesWidth);
    QCOMPARE(GroupCloseSettings::SavesHeight(heightTwips, 768), savesHeight);
}

void tst_GroupParts::piecesCarryTheWholeText_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("pieces");
    // Empty text still yields one empty piece; pieces hold at most 8000 characters, so 8001 needs
    // two and 16001 needs three.
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("8000") << 8000 << 1;
    QTest::newRow("8001") << 8001 << 2;
    QTest::newRow("16001") << 16001 << 3;
}

void tst_GroupParts::piecesCarryTheWholeText()
{
    QFETCH(int, length);
    QFETCH(int, pieces);
    QString text;
    // Cycling letters make a lost, doubled or swapped piece show up when the pieces are joined.
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    const QStringList cut = GroupRecords::Pieces(text);
    QCOMPARE(cut.size(), pieces);
    QCOMPARE(cut.join(QString()), text);
}

VELMORA_TEST(tst_GroupParts)
#include "tst_GroupParts.moc"
