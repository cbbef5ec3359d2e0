/*
 * A client socket, bound to a chosen local address, connects to a receiver and answers each
 * three-letter code it reads. UDT gets a fixed identity, ACT the transfer request, RQH the next
 * item's header, and RQD the item itself. CSE gets the next header or, after the last item, QUT
 * and the finished callback. mNext counts items sent and mConfirmed counts CSEs read; done() needs
 * both to equal the item count, so with no items it is true from the start.
 */
#pragma once

#include "core/frmStart.h"

#include <QByteArrayList>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <functional>

// Sends "Contact" items the way the add-in does, answer by answer, all on
// one connection; done() turns true at the last "CSE".
class AddInSender : public QObject
{
public:
    AddInSender(const QHostAddress &from, const QHostAddress &to, QByteArrayList items,
                std::function<void()> finished = {})
        : AddInSender(from, to, frmStart::kFtpPort, std::move(items), std::move(finished))
    {}
    AddInSender(const QHostAddress &from, const QHostAddress &to, quint16 port,
                QByteArrayList items, std::function<void()> finished = {})
        : mItems(std::move(items))
        , mFinished(std::move(finished))
    {
        QObject::connect(&mSocket, &QTcpSocket::readyRead, this, [this] { answer(); });
        mSocket.bind(from);
        mSocket.connectToHost(to, port);
    }
    bool done() const { return mNext == mItems.size() && mConfirmed == mItems.size(); }

    static QByteArray headerOf(const QByteArray &item)
    {
        // The header carries the item's byte length: a 240-byte item gives
        // "TBT^Contact^contacts^240".
        return "TBT^Contact^contacts^" + QByteArray::number(item.size());
    }
    static QByteArray transferRequestOf(const QHostAddress &from, const QByteArrayList &items)
    {
        qint64 total = 0;
        for (const QByteArray &item : items)
            total += item.size();
        return "TRS^" + from.toString().toLatin1() + "^" + QByteArray::number(items.size()) + "^" +
               QByteArray::number(total);
    }

private:
    void answer()
    {
        mInbox += mSocket.readAll();
        // Codes are taken three bytes at a time, and a partial code waits in mInbox for the next
        // readyRead. Codes not listed here are consumed and ignored.
        while (mInbox.size() >= 3) {
            const QByteArray code = mInbox.left(3);
            mInbox.remove(0, 3);
            if (code == "UDT") {
                mSocket.write("UDT^BENCH^BENCHPC^OFFICE^Bench^MALE^");
            } else if (code == "ACT") {
                mSocket.write(transferRequestOf(mSocket.localAddress(), mItems));
            } else if (code == "RQH") {
                mSocket.write(headerOf(mItems[mNext]));
            } else if (code == "RQD") {
                mSocket.write(mItems[mNext++]);
            } else if (code == "CSE") {
                // RQD has already advanced mNext, so mItems[mNext] here is the next item not yet
                // sent.
                if (++mConfirmed < mItems.size()) {
                    mSocket.write(headerOf(mItems[mNext]));
                } else {
                    mSocket.write("QUT");
                    if (mFinished)
                        mFinished();
                }
            }
        }
    }

    QTcpSocket mSocket;
    QByteArray mInbox;
    QByteArrayList mItems;
    qsizetype mNext = 0;
    qsizetype mConfirmed = 0;
    std::function<void()> mFinished;
};
