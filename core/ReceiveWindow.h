#pragma once

class QTcpSocket;
class QWidget;

// What the core needs of an item-receiving window: one per connection that
// arrives on the item-transfer port.
class ReceiveWindow
{
public:
    virtual ~ReceiveWindow() = default;
    virtual QWidget *widget() = 0;
    // Takes the accepted connection; from here on the window runs the transfer.
    virtual void acceptConnection(QTcpSocket *socket) = 0;
    // The connection is gone; the window may still show what came of it.
    virtual bool transferEnded() const = 0;
    // Reads at once what the connection has brought and the window has not
    // read yet: the sender's goodbye may be there, ending the transfer.
    virtual void takeWaiting() = 0;
};
