/*
 * Modal Products dialog over the Products register. The combo lists every product name, and
 * choosing one fills the code and price boxes. Save or Delete write through m_products and then
 * refill the combo. Box lengths come from the Products columns of the program's schema, and
 * INSTOCK is made read-only on the query the grid shows.
 */
#include "products_window.h"

#include "column_width.h"
#include "db/database.h"
#include "register_controls.h"
#include "ui/combo_text.h"
#include "ui/disconnect_controls.h"
#include "ui/storable_boxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace kv {

namespace {

// Width of a Products column from the program's schema; 0 when it is not character varying.
int productWidth(const char* column)
{
    return ColumnWidth(QStringLiteral("Products"), QLatin1String(column));
}

} // namespace

// m_products is built first so that buildControls can hand its query to the grid; FormCreate then
// fills the combo.
TfmProducts::TfmProducts(Database& database, QWidget* parent)
    : QDialog(parent), m_products(database.tbProducts(), ProductsLayout())
{
    setObjectName(QStringLiteral("fmProducts"));
    setWindowTitle(QStringLiteral("Products"));
    setModal(true);
    buildControls();
    FormCreate();
}

TfmProducts::~TfmProducts()
{
    DisconnectControls(*this);
}

void TfmProducts::buildControls()
{
    m_cbProductName =
        MakeRegisterCombo(QStringLiteral("cbProductName"), productWidth("NAME"), this);
    m_ebProductCode = MakeRegisterBox(QStringLiteral("ebProductCode"), productWidth("CODE"), this);
    // The price box's length comes from PRICE1 in the schema; a column that is not character
    // varying gives 0.
    m_ebPricePertonne =
        MakeRegisterBox(QStringLiteral("ebPricePertonne"), productWidth("PRICE1"), this);
    // Stock moves only with the tickets that weigh it in and out.
    m_products.query().setFieldReadOnly(QStringLiteral("INSTOCK"), true);
    m_DBGrid1 = MakeRegisterGrid(m_products.query(), QStringLiteral("DBGrid1"), this);
    m_xpButton1 = MakeRegisterButton(QStringLiteral("Save"), QStringLiteral("xpButton1"), this);
    m_xpButton2 = MakeRegisterButton(QStringLiteral("Delete"), QStringLiteral("xpButton2"), this);
    m_xpButton3 = MakeRegisterButton(QStringLiteral("Close"), QStringLiteral("xpButton3"), this);

    auto* boxes = new QGridLayout;
    AddLabelledBox(*boxes, QStringLiteral("Product Name"), QStringLiteral("laProductName"),
                   m_cbProductName);
    AddLabelledBox(*boxes, QStringLiteral("Product Code"), QStringLiteral("laProductCode"),
                   m_ebProductCode);
    AddLabelledBox(*boxes, QStringLiteral("Price per Unit"), QStringLiteral("laPrice"),
                   m_ebPricePertonne);

    LayOutRegisterWindow(*this, boxes, {m_xpButton1, m_xpButton2, m_xpButton3}, m_DBGrid1);
    resize(720, 560);

    connect(m_cbProductName, &QComboBox::activated, this, &TfmProducts::cbProductNameClick);
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmProducts::xpButton1Click);
    connect(m_xpButton2, &QPushButton::clicked, this, &TfmProducts::xpButton2Click);
    connect(m_xpButton3, &QPushButton::clicked, this, &TfmProducts::xpButton3Click);
}

void TfmProducts::FormCreate()
{
    refillNames();
}

void TfmProducts::refillNames()
{
    SetComboItems(*m_cbProductName, m_products.selectAll());
}

void TfmProducts::cbProductNameClick()
{
    RunRegisterAction([&] {
        // A name with no record leaves the boxes as they are; otherwise the combo shows the stored
        // name.
        const std::optional<RegisterRecord> product =
            m_products.find(m_cbProductName->currentText());
        if (!product) {
            return;
        }
        SetComboText(*m_cbProductName, product->value(QStringLiteral("NAME")));
        m_ebProductCode->setText(product->value(QStringLiteral("CODE")));
        m_ebPricePertonne->setText(product->value(QStringLiteral("PRICE1")));
    });
}

RegisterRecord TfmProducts::boxes() const
{
    // Keys are the Products column names; INSTOCK is not among them.
    return {{QStringLiteral("NAME"), m_cbProductName->currentText()},
            {QStringLiteral("CODE"), m_ebProductCode->text()},
            {QStringLiteral("PRICE1"), m_ebPricePertonne->text()}};
}

void TfmProducts::xpButton1Click()
{
    // All three boxes are checked under their labels before anything is written.
    if (!BoxesHoldStorableText({{QStringLiteral("Product Name"), m_cbProductName},
                                {QStringLiteral("Product Code"), m_ebProductCode},
                                {QStringLiteral("Price per Unit"), m_ebPricePertonne}})) {
        return;
    }
    RunRegisterEdit(this, [&] {
        const RegisterTable::SaveResult result = m_products.save(boxes());
        // When save reports nothing written, the boxes keep their text so it can be corrected.
        if (!RegisterTable::Wrote(result)) {
            return;
        }
        // Code and price are cleared, and the name combo is left to refillNames. Unlike the
        // Clients window, no length warning follows a save.
        m_ebProductCode->clear();
        m_ebPricePertonne->clear();
        refillNames();
    });
}

void TfmProducts::xpButton2Click()
{
    // Only the name is checked, as removal goes by name alone.
    if (!BoxesHoldStorableText({{QStringLiteral("Product Name"), m_cbProductName}})) {
        return;
    }
    RunRegisterEdit(this, [&] {
        m_products.remove(m_cbProductName->currentText());
        refillNames();
    });
}

void TfmProducts::xpButton3Click()
{
    // Closes the dialog with a Rejected result.
    reject();
}

} // namespace kv
