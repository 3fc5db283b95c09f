#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kv {

class TicketStore;

// "Ticket Selection": for the vehicle being weighed, start a new ticket or
// complete one of its open tickets. Accepted after a choice, rejected on Cancel.
class TfmTicketSelection final : public QDialog
{
    Q_OBJECT
public:
    TfmTicketSelection(TicketStore& store, const QString& rego, QWidget* parent = nullptr);
    ~TfmTicketSelection() override;

    // The entry chosen, exactly as listed.
    const QString& TicketMode() const { return m_ticketMode; }

private:
    void FormCreate(TicketStore& store, const QString& rego);
    void lbTicketsDblClick(QListWidgetItem* item);
    void xpButton2Click();
    void xpButton1Click();

    QString m_ticketMode;
    QLineEdit* m_ebRego = nullptr;
    QListWidget* m_lbTickets = nullptr;
    QPushButton* m_xpButton2 = nullptr;
    QPushButton* m_xpButton1 = nullptr;
};

} // namespace kv
