#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class AppContext;
class UdpTransport;

// Tells the user what the UDP socket lost that he must know: a known user's
// datagrams dropped because more came in at once than the window could take
// (each user named once in a spell of losses, and the names of a moment in
// one box), and what this copy said that the network would not take.
class UdpTransportNotices : public QObject
{
    Q_OBJECT
public:
    // How long the names of users who lost datagrams are gathered for one box.
    static constexpr int kGatherMilliseconds = 500;
    // Names listed in the box; the rest are counted.
    static constexpr int kNamesShown = 10;

    UdpTransportNotices(AppContext &ctx, UdpTransport &transport, QObject *parent = nullptr);

private:
    void lost(const QList<QHostAddress> &users);
    void tellLost();
    void tellSendsDropped();

    AppContext &mCtx;
    QStringList mLost;
    QTimer mGather;
};
