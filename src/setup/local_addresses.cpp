/*
 * Runs a blocking lookup of this machine's host name and keeps the IPv4 results in lookup order;
 * IPv6 results are skipped and do not count toward the limit of 11.
 */
#include "local_addresses.h"

#include <QHostAddress>
#include <QHostInfo>

namespace kv {

QStringList LocalAddresses()
{
    constexpr int MaxAddresses = 11;
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    QStringList addresses;
    if (info.error() != QHostInfo::NoError) {
        return addresses;
    }
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol &&
            addresses.size() < MaxAddresses) {
            addresses.append(address.toString());
        }
    }
    return addresses;
}

} // namespace kv
