#pragma once

#include "register_table.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kv {

class Database;

// "Trucks": the register of vehicles with their owner, account, capacity,
// stored tare, driver and usual goods. Opened from the menu, or by the ticket
// window in NewVehicleMode with the registration filled in, where a save
// closes the window with result OK. It has no close box: "Close" ends it with
// result Cancel.
class TfmTrucks final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTrucks(Database& database, QWidget* parent = nullptr);
    ~TfmTrucks() override;

    bool NewVehicleMode() const { return m_newVehicleMode; }
    void setNewVehicleMode(bool on) { m_newVehicleMode = on; }
    // The registration the ticket window wants created.
    void setRegistration(const QString& rego);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void FormCreate();
    void FormActivate();
    void cbRegoClick();
    void cbClientNAmeChange();
    void cbClientNAmeKeyDown();
    void ebAccountKeyDown();
    void xpButton1Click();
    void xpButton2Click();
    void xpButton3Click();
    void refillRegistrations();
    RegisterRecord boxes() const;

    RegisterTable m_trucks;
    RegisterTable m_clients;
    RegisterTable m_products;
    bool m_newVehicleMode = false;

    QComboBox* m_cbRego = nullptr;
    QComboBox* m_cbClientNAme = nullptr;
    QLineEdit* m_ebAccount = nullptr;
    QLineEdit* m_ebCapacity = nullptr;
    QLineEdit* m_ebTAre = nullptr;
    QLineEdit* m_ebDriverNAme = nullptr;
    QComboBox* m_cbGoods = nullptr;
    QTableView* m_DBGrid1 = nullptr;
    QPushButton* m_xpButton1 = nullptr;
    QPushButton* m_xpButton2 = nullptr;
    QPushButton* m_xpButton3 = nullptr;
};

} // namespace kv
