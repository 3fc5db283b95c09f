#pragma once

#include "register_table.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kv {

class Database;

// "Clients": the register of clients with account number, address,
// telephone and fax, from which the ticket and trucks windows take client
// names and accounts.
class TfmClients final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmClients(Database& database, QWidget* parent = nullptr);
    ~TfmClients() override;

private:
    void buildControls();
    void FormCreate();
    void lbClientsClick();
    void ebClientNameKeyDown();
    void xpButton1Click();
    // Tells the operator when a saved name is too long to go on a ticket.
    void warnOfAccountTickets(const QString& name);
    void xpButton2Click();
    void xpButton3Click();
    void refillNames();
    RegisterRecord boxes() const;

    RegisterTable m_clients;

    QComboBox* m_cbClientName = nullptr;
    QLineEdit* m_ebAccount = nullptr;
    QLineEdit* m_ebStreet = nullptr;
    QLineEdit* m_ebCity = nullptr;
    QLineEdit* m_ebPostcode = nullptr;
    QLineEdit* m_ebphone = nullptr;
    QLineEdit* m_ebFaX = nullptr;
    QTableView* m_dbgClients = nullptr;
    QPushButton* m_xpButton1 = nullptr;
    QPushButton* m_xpButton2 = nullptr;
    QPushButton* m_xpButton3 = nullptr;
};

} // namespace kv
