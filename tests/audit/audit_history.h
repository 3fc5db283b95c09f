#pragma once

#include "audit_fixture.h"

#include <QDate>
#include <memory>

namespace kv {
class TicketStore;
}

namespace kvtest {

// A trail of real ticket changes spread over four days of the server's
// calendar (events of past days are real events moved back in time):
//   1  three days ago, noon            ann  ticket stored     000001
//   2  yesterday, its first moment     bob  ticket stored     000002
//   3  yesterday, its last moment      bob  ticket cancelled  000001
//   4  today                           -    row changed outside the program 000002
//   5  today                           ann  ticket stored     000003
class AuditHistory : public AuditFixture
{
protected:
    AuditHistory();
    ~AuditHistory() override;
    void TearDown() override;

    void makeHistory();
    // The server's date when the history was made.
    const QDate& today() const { return m_today; }
    kv::TicketStore& store();
    // Stores the next ticket as the operator; its number.
    QString storeTicket(const QString& operatorName);
    // Gives event `serial` the time the SQL expression names.
    void moveEvent(qint64 serial, const QString& moment);

private:
    std::unique_ptr<kv::TicketStore> m_store;
    QDate m_today;
};

} // namespace kvtest
