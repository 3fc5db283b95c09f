/*
 * Shows a modal dialog with a read-only truck registration and a list whose first entry is the
 * new-ticket choice, followed by one entry per open ticket the store returns for that
 * registration. Select, a double click or Enter on an entry stores that entry's text as the chosen
 * mode and accepts the dialog; Cancel rejects it. Callers read TicketMode after an accepted exec.
 */
#include "ticket_selection_window.h"

#include "registers/register_controls.h"
#include "ticket_kinds.h"
#include "ticket_store.h"
#include "ui/disconnect_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfmTicketSelection::TfmTicketSelection(TicketStore& store, const QString& rego, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fmTicketSelection"));
    setWindowTitle(QStringLiteral("Ticket Selection"));
    setModal(true);

    m_ebRego = new QLineEdit(this);
    m_ebRego->setObjectName(QStringLiteral("ebRego"));
    m_ebRego->setReadOnly(true);
    m_lbTickets = new QListWidget(this);
    m_lbTickets->setObjectName(QStringLiteral("lbTickets"));
    QFont large = m_lbTickets->font();
    large.setPointSize(large.pointSize() + 4);
    m_lbTickets->setFont(large);
    m_xpButton2 = MakeRegisterButton(QStringLiteral("Select"), QStringLiteral("xpButton2"), this);
    m_xpButton1 = MakeRegisterButton(QStringLiteral("Cancel"), QStringLiteral("xpButton1"), this);

    auto* regoRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Truck Registration"), this);
    label->setObjectName(QStringLiteral("laRego"));
    label->setBuddy(m_ebRego);
    regoRow->addWidget(label);
    regoRow->addWidget(m_ebRego, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_xpButton2);
    buttons->addWidget(m_xpButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(regoRow);
    layout->addWidget(m_lbTickets, 1);
    layout->addLayout(buttons);
    resize(420, 320);

    // Enter on an entry picks it, as a double click does.
    connect(m_lbTickets, &QListWidget::itemActivated, this, &TfmTicketSelection::lbTicketsDblClick);
    connect(m_xpButton2, &QPushButton::clicked, this, &TfmTicketSelection::xpButton2Click);
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmTicketSelection::xpButton1Click);
    // Runs last, because FormCreate writes into the edit and the list built above.
    FormCreate(store, rego);
}

TfmTicketSelection::~TfmTicketSelection()
{
    DisconnectControls(*this);
}

void TfmTicketSelection::FormCreate(TicketStore& store, const QString& rego)
{
    m_ebRego->setText(rego);
    // The new-ticket entry comes first and is preselected, so Select with nothing else chosen
    // starts a new ticket.
    m_lbTickets->addItem(NewTicketMode);
    m_lbTickets->setCurrentRow(0);
    for (const QString& number : store.openTickets(rego)) {
        // Each entry is the prefix plus a number, and TicketMode returns that text whole, so
        // callers must strip or compare the same prefix.
        m_lbTickets->addItem(CompleteTicketPrefix + number);
    }
    m_lbTickets->setFocus();
}

void TfmTicketSelection::lbTicketsDblClick(QListWidgetItem* item)
{
    // A null item is ignored; a real one is made current so Select picks it.
    if (item) {
        m_lbTickets->setCurrentItem(item);
        xpButton2Click();
    }
}

void TfmTicketSelection::xpButton2Click()
{
    const QListWidgetItem* item = m_lbTickets->currentItem();
    // With no current row nothing is chosen and the dialog stays open.
    if (!item) {
        return;
    }
    // The mode is stored before accept, so it is ready when exec returns.
    m_ticketMode = item->text();
    accept();
}

void TfmTicketSelection::xpButton1Click()
{
    reject();
}

} // namespace kv
