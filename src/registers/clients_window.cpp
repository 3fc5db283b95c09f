/*
 * Modal Clients dialog over the Clients register. The combo lists every client name, and choosing
 * one fills the boxes from its record. Save or Delete write through m_clients and then refill the
 * combo. Box lengths come from the Clients column widths in the program's schema. A saved name
 * longer than a ticket's CLIENTNAME draws a warning. Database work runs inside RunRegisterAction
 * or RunRegisterEdit.
 */
#include "clients_window.h"

#include "column_width.h"
#include "db/database.h"
#include "register_controls.h"
#include "ui/combo_text.h"
#include "ui/disconnect_controls.h"
#include "ui/presenter.h"
#include "ui/storable_boxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace kv {

namespace {

// Telephone and fax numbers fit in 10 characters, fewer than their columns hold.
constexpr int PhoneBoxLength = 10;

// Width of a Clients column as the program's schema gives it; 0 when the column is not character
// varying.
int clientWidth(const char* column)
{
    return ColumnWidth(QStringLiteral("Clients"), QLatin1String(column));
}

} // namespace

// m_clients is built before the controls, since buildControls hands its query to the grid;
// FormCreate then fills the combo.
TfmClients::TfmClients(Database& database, QWidget* parent)
    : QDialog(parent), m_clients(database.tbClients(), ClientsLayout())
{
    setObjectName(QStringLiteral("fmClients"));
    setWindowTitle(QStringLiteral("Clients"));
    setModal(true);
    buildControls();
    FormCreate();
}

TfmClients::~TfmClients()
{
    DisconnectControls(*this);
}

void TfmClients::buildControls()
{
    m_cbClientName = MakeRegisterCombo(QStringLiteral("cbClientName"), clientWidth("NAME"), this);
    m_ebAccount = MakeRegisterBox(QStringLiteral("ebAccount"), clientWidth("ACCOUNT"), this);
    m_ebStreet = MakeRegisterBox(QStringLiteral("ebStreet"), clientWidth("STREET"), this);
    m_ebCity = MakeRegisterBox(QStringLiteral("ebCity"), clientWidth("CITY"), this);
    m_ebPostcode = MakeRegisterBox(QStringLiteral("ebPostcode"), clientWidth("POSTCODE"), this);
    m_ebphone = MakeRegisterBox(QStringLiteral("ebphone"), PhoneBoxLength, this);
    m_ebFaX = MakeRegisterBox(QStringLiteral("ebFaX"), PhoneBoxLength, this);
    m_dbgClients = MakeRegisterGrid(m_clients.query(), QStringLiteral("dbgClients"), this);
    m_xpButton1 = MakeRegisterButton(QStringLiteral("Save"), QStringLiteral("xpButton1"), this);
    m_xpButton2 = MakeRegisterButton(QStringLiteral("Delete"), QStringLiteral("xpButton2"), this);
    m_xpButton3 = MakeRegisterButton(QStringLiteral("Close"), QStringLiteral("xpButton3"), this);

    auto* boxes = new QGridLayout;
    AddLabelledBox(*boxes, QStringLiteral("Client Name"), QStringLiteral("laClientName"),
                   m_cbClientName);
    AddLabelledBox(*boxes, QStringLiteral("Account No"), QStringLiteral("laAccount"), m_ebAccount);
    AddLabelledBox(*boxes, QStringLiteral("Street"), QStringLiteral("laStreet"), m_ebStreet);
    AddLabelledBox(*boxes, QStringLiteral("City"), QStringLiteral("laCity"), m_ebCity);
    AddLabelledBox(*boxes, QStringLiteral("Post Code"), QStringLiteral("laPostcode"), m_ebPostcode);
    AddLabelledBox(*boxes, QStringLiteral("Telephone No"), QStringLiteral("laPhone"), m_ebphone);
    AddLabelledBox(*boxes, QStringLiteral("Fax No"), QStringLiteral("laFax"), m_ebFaX);

    LayOutRegisterWindow(*this, boxes, {m_xpButton1, m_xpButton2, m_xpButton3}, m_dbgClients);
    resize(860, 620);

    // Choosing a name loads the whole record. Return in the address, telephone or fax boxes only
    // looks up the account for the typed name. The name combo and the account box have no Return
    // handling.
    connect(m_cbClientName, &QComboBox::activated, this, &TfmClients::lbClientsClick);
    for (QLineEdit* box : {m_ebStreet, m_ebCity, m_ebPostcode, m_ebphone, m_ebFaX}) {
        connect(box, &QLineEdit::returnPressed, this, &TfmClients::ebClientNameKeyDown);
    }
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmClients::xpButton1Click);
    connect(m_xpButton2, &QPushButton::clicked, this, &TfmClients::xpButton2Click);
    connect(m_xpButton3, &QPushButton::clicked, this, &TfmClients::xpButton3Click);
}

void TfmClients::FormCreate()
{
    refillNames();
}

void TfmClients::refillNames()
{
    SetComboItems(*m_cbClientName, m_clients.selectAll());
}

void TfmClients::lbClientsClick()
{
    RunRegisterAction([&] {
        // A name with no record leaves every box as it is.
        const std::optional<RegisterRecord> client = m_clients.find(m_cbClientName->currentText());
        if (!client) {
            return;
        }
        // The combo then shows the name as stored.
        SetComboText(*m_cbClientName, client->value(QStringLiteral("NAME")));
        m_ebStreet->setText(client->value(QStringLiteral("STREET")));
        m_ebCity->setText(client->value(QStringLiteral("CITY")));
        m_ebPostcode->setText(client->value(QStringLiteral("POSTCODE")));
        m_ebphone->setText(client->value(QStringLiteral("PHONE")));
        m_ebFaX->setText(client->value(QStringLiteral("FAX")));
        m_ebAccount->setText(client->value(QStringLiteral("ACCOUNT")));
    });
}

void TfmClients::ebClientNameKeyDown()
{
    RunRegisterAction([&] {
        const std::optional<RegisterRecord> client = m_clients.find(m_cbClientName->currentText());
        // An unknown name clears the account box rather than leaving another client's account
        // there.
        m_ebAccount->setText(client ? client->value(QStringLiteral("ACCOUNT")) : QString());
    });
}

RegisterRecord TfmClients::boxes() const
{
    // Keys are the Clients column names; save() takes this whole record, the name included.
    return {{QStringLiteral("NAME"), m_cbClientName->currentText()},
            {QStringLiteral("ACCOUNT"), m_ebAccount->text()},
            {QStringLiteral("STREET"), m_ebStreet->text()},
            {QStringLiteral("CITY"), m_ebCity->text()},
            {QStringLiteral("POSTCODE"), m_ebPostcode->text()},
            {QStringLiteral("PHONE"), m_ebphone->text()},
            {QStringLiteral("FAX"), m_ebFaX->text()}};
}

void TfmClients::xpButton1Click()
{
    // Every box is checked first, under the label the operator sees, and nothing is written when
    // any of them fails.
    if (!BoxesHoldStorableText({{QStringLiteral("Client Name"), m_cbClientName},
                                {QStringLiteral("Account No"), m_ebAccount},
                                {QStringLiteral("Street"), m_ebStreet},
                                {QStringLiteral("City"), m_ebCity},
                                {QStringLiteral("Post Code"), m_ebPostcode},
                                {QStringLiteral("Telephone No"), m_ebphone},
                                {QStringLiteral("Fax No"), m_ebFaX}})) {
        return;
    }
    RunRegisterEdit(this, [&] {
        // The name is read before the save and the clearing, so the warning below reports what was
        // stored.
        const QString name = m_cbClientName->currentText();
        const RegisterTable::SaveResult result = m_clients.save(boxes());
        // When save reports nothing written, the boxes keep what was typed so it can be corrected.
        if (!RegisterTable::Wrote(result)) {
            return;
        }
        warnOfAccountTickets(name);
        // The name combo is left to refillNames.
        for (QLineEdit* box :
             {m_ebStreet, m_ebCity, m_ebPostcode, m_ebphone, m_ebFaX, m_ebAccount}) {
            box->clear();
        }
        refillNames();
    });
}

void TfmClients::warnOfAccountTickets(const QString& name)
{
    // The register holds longer names than a ticket does: say so while it can be mended.
    const int width = ColumnWidth(QStringLiteral("Tickets"), QStringLiteral("CLIENTNAME"));
    // A width of 0 means the column is not text in the schema, and no warning is given. Example:
    // with a width of 30, a 35-character name shows the message with 35 and 30.
    if (width > 0 && name.size() > width) {
        ShowMessageBox(
            QStringLiteral("The client name \"%1\" has %2 characters; the CLIENTNAME "
                           "of a ticket holds %3.\nTickets and account sales for this client "
                           "will be refused until the name is shortened.")
                .arg(name)
                .arg(name.size())
                .arg(width));
    }
}

void TfmClients::xpButton2Click()
{
    // Only the name is checked, because removal goes by name alone.
    if (!BoxesHoldStorableText({{QStringLiteral("Client Name"), m_cbClientName}})) {
        return;
    }
    RunRegisterEdit(this, [&] {
        m_clients.remove(m_cbClientName->currentText());
        refillNames();
    });
}

void TfmClients::xpButton3Click()
{
    // Closes the dialog with a Rejected result; unsaved text in the boxes is not kept.
    reject();
}

} // namespace kv
