/*
 * Runs the trucks register window. It fills the rego, client and goods lists from three
 * RegisterTables over the database's trucks, clients and products queries. Choosing a rego loads
 * that truck into the boxes, and editing the client or goods text looks up the client's account.
 * Save and Delete go through the trucks table under the EditRegisters access check, except a save
 * in new-vehicle mode, which needs no grant and closes the window. The grid sits on the trucks
 * query, so it shows whatever the last trucks lookup selected.
 */
#include "trucks_window.h"

#include "column_width.h"
#include "core/shared_state.h"
#include "db/database.h"
#include "register_controls.h"
#include "ui/combo_text.h"
#include "ui/disconnect_controls.h"
#include "ui/storable_boxes.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace kv {

namespace {

// The trucks window lists clients and products up to its own bounds.
RegisterLayout listedUpTo(RegisterLayout layout, int zCount)
{
    // Only the listing bound changes; the rest of the layout is kept. A zCount of 17 gives 17 'z'
    // characters.
    layout.listHigh = QString(zCount, QLatin1Char('z'));
    return layout;
}

int truckWidth(const char* column)
{
    // The value is passed as the maximum length of the box for that Trucks column.
    return ColumnWidth(QStringLiteral("Trucks"), QLatin1String(column));
}

} // namespace

// The clients and products tables here re-select the database's shared clients and products
// queries, with the listing bounds this window sets.
TfmTrucks::TfmTrucks(Database& database, QWidget* parent)
    : QDialog(parent), m_trucks(database.tbTrucks(), TrucksLayout()),
      m_clients(database.tbClients(), listedUpTo(ClientsLayout(), 17)),
      m_products(database.tbProducts(), listedUpTo(ProductsLayout(), 20))
{
    setObjectName(QStringLiteral("fmTrucks"));
    setWindowTitle(QStringLiteral("Trucks"));
    // No close box: the window ends through "Close" (or a save for a new vehicle).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    // The controls must exist before FormCreate fills their lists.
    buildControls();
    FormCreate();
}

TfmTrucks::~TfmTrucks()
{
    // Runs before the QDialog base destroys the child widgets.
    DisconnectControls(*this);
}

void TfmTrucks::buildControls()
{
    m_cbRego = MakeRegisterCombo(QStringLiteral("cbRego"), truckWidth("REGO"), this);
    m_cbClientNAme =
        MakeRegisterCombo(QStringLiteral("cbClientNAme"), truckWidth("CLIENTNAME"), this);
    m_ebAccount = MakeRegisterBox(QStringLiteral("ebAccount"), truckWidth("ACCOUNT"), this);
    m_ebCapacity = MakeRegisterBox(QStringLiteral("ebCapacity"), truckWidth("CAPACITY"), this);
    m_ebTAre = MakeRegisterBox(QStringLiteral("ebTAre"), truckWidth("TARE"), this);
    m_ebDriverNAme = MakeRegisterBox(QStringLiteral("ebDriverNAme"), truckWidth("DRIVER"), this);
    m_cbGoods = MakeRegisterCombo(QStringLiteral("cbGoods"), truckWidth("Goods"), this);
    // The grid shows the trucks query, so every find, save, delete and refill in this window
    // changes what it lists.
    m_DBGrid1 = MakeRegisterGrid(m_trucks.query(), QStringLiteral("DBGrid1"), this);
    m_xpButton1 = MakeRegisterButton(QStringLiteral("Save"), QStringLiteral("xpButton1"), this);
    m_xpButton2 = MakeRegisterButton(QStringLiteral("Delete"), QStringLiteral("xpButton2"), this);
    m_xpButton3 = MakeRegisterButton(QStringLiteral("Close"), QStringLiteral("xpButton3"), this);

    auto* boxes = new QGridLayout;
    AddLabelledBox(*boxes, QStringLiteral("Rego / ID"), QStringLiteral("laRego"), m_cbRego);
    AddLabelledBox(*boxes, QStringLiteral("Client Name"), QStringLiteral("laClientName"),
                   m_cbClientNAme);
    AddLabelledBox(*boxes, QStringLiteral("Account No"), QStringLiteral("laAccount"), m_ebAccount);
    AddLabelledBox(*boxes, QStringLiteral("Capacity"), QStringLiteral("laCapacity"), m_ebCapacity);
    AddLabelledBox(*boxes, QStringLiteral("Tare"), QStringLiteral("laTare"), m_ebTAre);
    AddLabelledBox(*boxes, QStringLiteral("Driver Name"), QStringLiteral("laDriverName"),
                   m_ebDriverNAme);
    AddLabelledBox(*boxes, QStringLiteral("Goods"), QStringLiteral("laGoods"), m_cbGoods);

    LayOutRegisterWindow(*this, boxes, {m_xpButton1, m_xpButton2, m_xpButton3}, m_DBGrid1);
    resize(860, 620);

    // A truck is loaded only when an item is activated, not on each keystroke in the rego box.
    connect(m_cbRego, &QComboBox::activated, this, &TfmTrucks::cbRegoClick);
    for (QComboBox* box : {m_cbClientNAme, m_cbGoods}) {
        // Typing, completion and picking change the text; filling the boxes from a
        // truck does not count (SetComboText is silent), so a stored account stays.
        connect(box, &QComboBox::editTextChanged, this, &TfmTrucks::cbClientNAmeChange);
        // Enter in either box runs the same handler. It works on the client box and moves focus to
        // Driver Name.
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, &TfmTrucks::cbClientNAmeKeyDown);
    }
    connect(m_ebAccount, &QLineEdit::returnPressed, this, &TfmTrucks::ebAccountKeyDown);
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmTrucks::xpButton1Click);
    connect(m_xpButton2, &QPushButton::clicked, this, &TfmTrucks::xpButton2Click);
    connect(m_xpButton3, &QPushButton::clicked, this, &TfmTrucks::xpButton3Click);
}

void TfmTrucks::FormCreate()
{
    // Each selectAll re-selects its query. The trucks list is filled after the clients list, so
    // the grid starts with every truck.
    SetComboItems(*m_cbClientNAme, m_clients.selectAll());
    SetComboItems(*m_cbRego, m_trucks.selectAll());
    SetComboItems(*m_cbGoods, m_products.selectAll());
}

void TfmTrucks::setRegistration(const QString& rego)
{
    // The registration is only placed in the box. No lookup runs, and the other boxes keep their
    // text.
    SetComboText(*m_cbRego, rego);
}

void TfmTrucks::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // This runs on every activation, including a return from a message box, so focus is set again
    // each time.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

void TfmTrucks::FormActivate()
{
    // From the ticket window the registration is already filled in.
    if (TruckWindowCaller == 1) {
        m_cbRego->setFocus();
    } else {
        m_ebAccount->setFocus();
    }
}

void TfmTrucks::cbRegoClick()
{
    RunRegisterAction([&] {
        // Text that is unstorable or has no matching truck gives no record, and the boxes keep
        // what was typed.
        const std::optional<RegisterRecord> truck = m_trucks.find(m_cbRego->currentText());
        if (!truck) {
            return;
        }
        SetComboText(*m_cbRego, truck->value(QStringLiteral("REGO")));
        SetComboText(*m_cbClientNAme, truck->value(QStringLiteral("CLIENTNAME")));
        m_ebTAre->setText(truck->value(QStringLiteral("TARE")));
        m_ebCapacity->setText(truck->value(QStringLiteral("CAPACITY")));
        m_ebDriverNAme->setText(truck->value(QStringLiteral("DRIVER")));
        // The account is set after the silent client fill, so the truck's stored account is the
        // one shown.
        m_ebAccount->setText(truck->value(QStringLiteral("ACCOUNT")));
        SetComboText(*m_cbGoods, truck->value(QStringLiteral("Goods")));
    });
}

void TfmTrucks::cbClientNAmeChange()
{
    RunRegisterAction([&] {
        // A change in either the client or the goods box looks up the text of the client box. Each
        // keystroke runs a find, which re-selects the clients query.
        const std::optional<RegisterRecord> client = m_clients.find(m_cbClientNAme->currentText());
        // An unmatched name empties the account. While "AB" is typed toward "ABC", the box stays
        // empty until the full name matches a client.
        m_ebAccount->setText(client ? client->value(QStringLiteral("ACCOUNT")) : QString());
    });
}

void TfmTrucks::cbClientNAmeKeyDown()
{
    // Only an exact, case-sensitive match to a listed name is applied. Otherwise the typed text
    // stays, and focus moves on either way.
    const int item = m_cbClientNAme->findText(m_cbClientNAme->currentText(),
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0) {
        SetComboText(*m_cbClientNAme, m_cbClientNAme->itemText(item));
    }
    m_ebDriverNAme->setFocus();
}

void TfmTrucks::ebAccountKeyDown()
{
    m_ebCapacity->setFocus();
}

RegisterRecord TfmTrucks::boxes() const
{
    // The keys must match the layout's column names, because save reads record.value for each
    // column. A name missing here would be written as empty text.
    return {{QStringLiteral("REGO"), m_cbRego->currentText()},
            {QStringLiteral("CLIENTNAME"), m_cbClientNAme->currentText()},
            {QStringLiteral("TARE"), m_ebTAre->text()},
            {QStringLiteral("CAPACITY"), m_ebCapacity->text()},
            {QStringLiteral("DRIVER"), m_ebDriverNAme->text()},
            {QStringLiteral("ACCOUNT"), m_ebAccount->text()},
            {QStringLiteral("Goods"), m_cbGoods->currentText()}};
}

void TfmTrucks::refillRegistrations()
{
    // This also re-selects the whole trucks query, so after a save or delete the grid lists all
    // trucks again.
    SetComboItems(*m_cbRego, m_trucks.selectAll());
}

void TfmTrucks::xpButton1Click()
{
    // A box that fails the check stops the save before any access check or query.
    if (!BoxesHoldStorableText({{QStringLiteral("Rego / ID"), m_cbRego},
                                {QStringLiteral("Client Name"), m_cbClientNAme},
                                {QStringLiteral("Account No"), m_ebAccount},
                                {QStringLiteral("Capacity"), m_ebCapacity},
                                {QStringLiteral("Tare"), m_ebTAre},
                                {QStringLiteral("Driver Name"), m_ebDriverNAme},
                                {QStringLiteral("Goods"), m_cbGoods}})) {
        return;
    }
    const auto save = [&] {
        const RegisterTable::SaveResult result = m_trucks.save(boxes());
        // NothingToSave and Declined leave the boxes as the operator filled them.
        if (!RegisterTable::Wrote(result)) {
            return;
        }
        for (QLineEdit* box : {m_ebCapacity, m_ebTAre, m_ebDriverNAme, m_ebAccount}) {
            box->clear();
        }
        SetComboText(*m_cbClientNAme, QString());
        SetComboText(*m_cbGoods, QString());
        refillRegistrations();
        // Only a written row closes the window. A declined overwrite keeps it open in new-vehicle
        // mode.
        if (m_newVehicleMode) {
            accept();
        }
    };
    // A vehicle added while it is being weighed is part of the weighing.
    if (m_newVehicleMode) {
        RunRegisterAction(save);
    } else {
        // Outside new-vehicle mode, a save needs the EditRegisters grant.
        RunRegisterEdit(this, save);
    }
}

void TfmTrucks::xpButton2Click()
{
    // Only the rego box is checked, because it is the only one the delete uses.
    if (!BoxesHoldStorableText({{QStringLiteral("Rego / ID"), m_cbRego}})) {
        return;
    }
    RunRegisterEdit(this, [&] {
        // The result is not shown. The list is refilled whatever the outcome, including Declined
        // and NotFound.
        m_trucks.remove(m_cbRego->currentText());
        refillRegistrations();
    });
}

void TfmTrucks::xpButton3Click()
{
    // Ends the dialog with the Cancel result, in new-vehicle mode too.
    reject();
}

} // namespace kv
