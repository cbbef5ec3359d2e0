/*
 * Drives a running copy with fuzz input and checks it after each datagram. play cuts the input at
 * kDelimiter and decodes each chunk's two header bytes into a source, an address fill, a command
 * and a repeat count; shape rewrites the text to match. dispatch checks that the text splits and
 * rebuilds soundly, hands it to the copy's dispatcher, then checks where any reply went, that no
 * other user's entry changed and that department counts match. The constructor makes BOB known
 * first, so records from a known peer are reachable.
 */
#include "WireScript.h"

#include "FakeWindowFactory.h"
#include "TestCopy.h"
#include "TestNetwork.h"

#include "core/LanDispatcher.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"

#include <QHash>
#include <QMap>
#include <QStringList>

namespace {

// Picked by header bits 3-7 as command - 1: 1 gives "LGN", 25 gives "BLK"; 0 and 26-31 keep the
// text's own command.
const char *const kCommands[] = {"LGN", "IDN", "USR", "PNG", "POG", "STA", "CHT", "BLO", "CHF",
                                 "INV", "VCT", "VCL", "QUT", "CST", "GCH", "NCH", "GEN", "GIV",
                                 "GAD", "GRV", "GCT", "GST", "MOP", "RMD", "BLK"};
constexpr int kCommandCount = int(std::size(kCommands));
// Picked by header bits 0-1: the copy, BOB, and two hosts the constructor never introduces.
const int kSourceHosts[] = {WireScript::kCopyHost, WireScript::kKnownHost, 6, 7};

// Stands in the address field while a datagram is handled: whatever replaces
// it was the destination of a reply.
const QString kNoSend = QStringLiteral("no send");

QString sep()
{
    return QString(kMessageSeparator);
}

// The datagram as the header asks for it: its command and address field set.
QString shape(const QString &text, quint8 header, const QString &source)
{
    // Header 0x0D is command 1 ("LGN"), bit 2 set (address filled), and source bits 1 (BOB).
    const int command = header >> 3;
    const bool fillAddress = header & 0x04;
    // With nothing to change, the text goes on byte for byte, without the padding below.
    if ((command < 1 || command > kCommandCount) && !fillAddress)
        return text;
    QStringList pieces = text.split(sep());
    // Short text gains empty fields, so field 2 exists to be filled.
    while (pieces.size() < 3)
        pieces.append(QString());
    if (command >= 1 && command <= kCommandCount)
        pieces[0] = QLatin1String(kCommands[command - 1]);
    if (fillAddress)
        pieces[2] = source;
    return pieces.join(sep());
}

// Splitting must give the first nine pieces of the text as the fields, and a
// record built from them must split back into the same fields.
QString checkParse(const QString &text)
{
    MessageRecord record;
    QString separator;
    ParseMessage(text, record, separator);
    const QStringList pieces = text.split(sep());
    for (int i = 0; i < kMessageFields; ++i) {
        // Fields past the end of the text must come out empty.
        const QString expected = i < pieces.size() ? pieces.at(i) : QString();
        if (record.field(i) != expected)
            return QStringLiteral("field %1 split wrongly").arg(i);
    }
    MessageRecord back;
    ParseMessage(BuildMessage(record), back, separator);
    for (int i = 0; i < kMessageFields; ++i) {
        if (back.field(i) != record.field(i))
            return QStringLiteral("field %1 does not survive building").arg(i);
    }
    return QString();
}

// What the copy knows of every user, one line each, by address.
QMap<QString, QString> directory(const AppContext &ctx)
{
    // Keys are case-folded so dispatch can remove the sender's entry whatever the case of its
    // address.
    QMap<QString, QString> lines;
    for (const QString &key : ctx.Users.keys()) {
        const UserPtr u = ctx.Users.value(key);
        lines.insert(key.toCaseFolded(),
                     QStringList{u->HostIp, u->Username(), u->Hostname(), u->NickName(),
                                 u->GroupName, u->UserStatus, u->UserGender,
                                 u->Active ? "active" : "inactive"}
                         .join(QLatin1Char('|')));
    }
    return lines;
}

// Each department counts exactly the active users in it.
QString checkCounts(const AppContext &ctx)
{
    QHash<QString, int> members;
    for (const UserPtr &u : ctx.Users.values()) {
        // Inactive users count toward no department.
        if (u->Active)
            ++members[u->GroupName.toUpper()];
    }
    // Checked both ways: each counted department must match its active users, including zero, and
    // below, each department with active users must be counted.
    for (const QString &group : ctx.GroupCounts.keys()) {
        if (ctx.GroupCounts.value(group) != members.value(group))
            return QStringLiteral("department '%1' counts %2 but has %3 active users")
                .arg(group)
                .arg(ctx.GroupCounts.value(group))
                .arg(members.value(group));
    }
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (!ctx.GroupCounts.contains(it.key()))
            return QStringLiteral("department '%1' of %2 users is not counted")
                .arg(it.key())
                .arg(it.value());
    }
    return QString();
}

} // namespace

WireScript::WireScript()
{
    TestCopy::Options options;
    options.hostNumber = kCopyHost;
    mCopy = std::make_unique<TestCopy>(options);
    mWindows = std::make_unique<FakeWindowFactory>(mCopy->ctx());
    if (!ModCommon::Main(mCopy->ctx()))
        qFatal("the copy under test did not start");

    MessageRecord bob;
    bob.f0 = QStringLiteral("USR");
    bob.f1 = QStringLiteral("PC%1").arg(kKnownHost);
    bob.f2 = TestNetwork::address(kKnownHost);
    bob.f3 = QStringLiteral("BOB");
    bob.f4 = QStringLiteral("Bob");
    bob.f5 = QStringLiteral("SALES");
    bob.f7 = QStringLiteral("Male");
    // Sent from BOB's own address, so the record passes the sender check.
    mCopy->ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(bob), bob.f2);
    if (!mCopy->ctx().Users.contains(bob.f2))
        qFatal("the copy under test did not take in its known user");
}

WireScript::~WireScript()
{
    // The start form unloads while the window factory and copy still exist.
    mCopy->ctx().startForm->Form_Unload();
    mWindows.reset();
    mCopy.reset();
}

QString WireScript::play(QByteArrayView input)
{
    qsizetype start = 0;
    // The <= visits the empty piece after a trailing delimiter, which the size check then skips.
    while (start <= input.size()) {
        qsizetype end =
            QByteArrayView(input.data() + start, input.size() - start).indexOf(kDelimiter);
        end = end < 0 ? input.size() : start + end;
        const QByteArrayView chunk = input.sliced(start, end - start);
        // Past the last chunk start exceeds the input's size and the loop ends.
        start = end + kDelimiter.size();
        if (chunk.size() < 2)
            continue;
        const auto header = quint8(chunk[0]);
        // From 1 to 256 deliveries of the same text.
        const int repeat = 1 + quint8(chunk[1]);
        const QString source = TestNetwork::address(kSourceHosts[header & 0x03]);
        const QString text = shape(Cp1252::toUnicode(chunk.sliced(2)), header, source);
        for (int i = 0; i < repeat; ++i) {
            // The first fault ends the whole play.
            const QString fault = dispatch(text, source);
            if (!fault.isEmpty())
                return fault;
        }
    }
    return QString();
}

QString WireScript::dispatch(const QString &text, const QString &source)
{
    QString fault = checkParse(text);
    if (!fault.isEmpty())
        return fault;
    AppContext &ctx = mCopy->ctx();
    // Taken before handling, to compare with what follows.
    QMap<QString, QString> others = directory(ctx);
    ctx.LastSendHost = kNoSend;
    ctx.startForm->dispatcher().DispatchLanMessage(text, source);
    // A reply is allowed only back to the record's source.
    if (ctx.LastSendHost != kNoSend && ctx.LastSendHost != source)
        return QStringLiteral("a record from %1 was answered to %2").arg(source, ctx.LastSendHost);
    // A peer's record changes what the copy knows of that peer and of nobody else.
    if (source != TestNetwork::address(kCopyHost)) {
        QMap<QString, QString> after = directory(ctx);
        // The sender's own entry may change freely; only everyone else's must stay.
        others.remove(source.toCaseFolded());
        after.remove(source.toCaseFolded());
        if (after != others)
            return QStringLiteral("a record from %1 changed another user").arg(source);
    }
    return checkCounts(ctx);
}
