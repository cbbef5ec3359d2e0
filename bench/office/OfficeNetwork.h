#pragma once

#include <QString>

#include <sys/types.h>
#include <vector>

// A private office network: one Linux bridge in the bench's own network
// namespace and, for each desk, a network namespace of its own joined to the
// bridge by a veth pair, with one address on 10.77.0.0/16. Each namespace is
// held by a sleeping child; ending the children takes the namespaces and
// their veth pairs with them.
class OfficeNetwork
{
public:
    static constexpr const char *kBridge = "offbr";
    static constexpr const char *kBroadcast = "10.77.255.255";

    ~OfficeNetwork();

    // Empty when the network stands; otherwise why the machine refused it.
    // warmTables: each desk's neighbour table holds every other desk from
    // the start; otherwise the desks find each other as they first send.
    QString build(int desks, bool warmTables);
    void tearDown();

    int desks() const { return int(mHolders.size()); }
    static QString address(int desk);
    static QByteArray hardwareAddress(int desk);
    // A descriptor of the desk's network namespace, for setns().
    int namespaceFd(int desk) const { return mNamespaces[size_t(desk)]; }
    // The namespace's own counters, as the desk's processes see them.
    QString procNet(int desk, const char *file) const;

private:
    std::vector<pid_t> mHolders;
    std::vector<int> mNamespaces;
    bool mBridge = false;
};

// Runs "ip -batch -" with these lines, inside a namespace when nsFd >= 0;
// true when every line succeeded.
bool runIpBatch(const QByteArray &lines, int nsFd = -1);
