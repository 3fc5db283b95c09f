// What only the clients and products windows do: long client names, the
// account looked up by Enter in the address boxes, and the product stock
// level a save leaves alone.

#include "db/database.h"
#include "register_fixture.h"
#include "registers/clients_window.h"
#include "registers/products_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <array>

using namespace kv;
using namespace kvtest;

namespace {

using ClientsWindow = RegisterFixture;
using ProductsWindow = RegisterFixture;

TEST_F(ClientsWindow, NamesUpToFortyCharactersAreStoredWholeAndTheTooLongForATicketWarned)
{
    TfmClients window(db());
    // Up to a ticket's client name (25), longer, and up to the register's 40;
    // a name an account ticket cannot hold is stored with a warning.
    for (const int length : {25, 26, 33, 40}) {
        const QString name = QStringLiteral("Client %1 ").arg(length).leftJustified(length, u'n');
        SetBoxText(window, QStringLiteral("cbClientName"), name);
        SetBoxText(window, QStringLiteral("ebAccount"), QString::number(length));
        const std::size_t before = m_presenter->records().size();
        Click(window, QStringLiteral("xpButton1"));
        if (length <= 25) {
            EXPECT_EQ(m_presenter->records().size(), before) << length;
        }
    }
    EXPECT_EQ(
        stored(QStringLiteral("Clients"), {QStringLiteral("NAME"), QStringLiteral("ACCOUNT")}),
        (QStringList{"Client 25 nnnnnnnnnnnnnnn|25", "Client 26 nnnnnnnnnnnnnnnn|26",
                     "Client 33 nnnnnnnnnnnnnnnnnnnnnnn|33",
                     "Client 40 nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn|40"}));
    const QStringList warnings = m_presenter->textsOf(QStringLiteral("message"));
    ASSERT_EQ(warnings.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const int length = std::array{26, 33, 40}[i];
        EXPECT_TRUE(
            warnings[i].startsWith(QStringLiteral("The client name \"Client %1 ").arg(length)))
            << warnings[i].toStdString();
        EXPECT_TRUE(warnings[i].contains(
            QStringLiteral("has %1 characters; the CLIENTNAME of a ticket holds 25.").arg(length)))
            << warnings[i].toStdString();
    }
}

TEST_F(ClientsWindow, EnterInAnAddressBoxLooksUpTheAccount)
{
    seed(QStringLiteral("Clients"), {QStringLiteral("NAME"), QStringLiteral("ACCOUNT")},
         {QStringLiteral("Acme Waste"), QStringLiteral("AC01")});
    TfmClients window(db());
    window.show();
    const char* boxes[] = {"ebStreet", "ebCity", "ebPostcode", "ebphone", "ebFaX"};
    for (const char* box : boxes) {
        SCOPED_TRACE(box);
        const std::pair<const char*, const char*> cases[] = {
            {"Acme Waste", "AC01"}, {"ACME WASTE", ""}, {"Nobody", ""}};
        for (const auto& [name, account] : cases) {
            SetBoxText(window, QStringLiteral("cbClientName"), QLatin1String(name));
            SetBoxText(window, QStringLiteral("ebAccount"), QStringLiteral("typed"));
            QTest::keyClick(&Control(window, QLatin1String(box)), Qt::Key_Return);
            EXPECT_EQ(BoxText(window, QStringLiteral("ebAccount")), QLatin1String(account)) << name;
        }
    }
    // Enter pressed no button: Save would have asked to overwrite, Close would have closed.
    EXPECT_TRUE(m_presenter->records().empty());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(ProductsWindow, SavingKeepsTheStockLevel)
{
    seed(QStringLiteral("Products"),
         {QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("PRICE1"),
          QStringLiteral("INSTOCK")},
         {QStringLiteral("Gravel"), QStringLiteral("G1"), QStringLiteral("10.00"),
          QStringLiteral("125.5")});
    TfmProducts window(db());
    const std::pair<const char*, const char*> saves[] = {{"Gravel", "G2"}, {"Sand", "S1"}};
    for (const auto& [name, code] : saves) {
        SetBoxText(window, QStringLiteral("cbProductName"), QLatin1String(name));
        SetBoxText(window, QStringLiteral("ebProductCode"), QLatin1String(code));
        SetBoxText(window, QStringLiteral("ebPricePertonne"), QStringLiteral("abc"));
        m_presenter->queueAnswer(true);
        Click(window, QStringLiteral("xpButton1"));
    }
    // The price is stored as typed; a new product has no stock level yet.
    EXPECT_EQ(
        stored(QStringLiteral("Products"), {QStringLiteral("NAME"), QStringLiteral("CODE"),
                                            QStringLiteral("PRICE1"), QStringLiteral("INSTOCK")}),
        (QStringList{"Gravel|G2|abc|125.5", "Sand|S1|abc|<null>"}));
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")),
              QStringList{QStringLiteral("PRODUCT ALREADY EXISTS - OVERWRITE WITH NEW DETAILS?")});
}

// Only the tickets move stock: the grid shows the level but does not let it be
// typed over, while the other cells of the row stay editable.
TEST_F(ProductsWindow, StockLevelCannotBeTypedIntoTheGrid)
{
    seed(QStringLiteral("Products"), {QStringLiteral("NAME"), QStringLiteral("INSTOCK")},
         {QStringLiteral("Gravel"), QStringLiteral("125.5")});
    TfmProducts window(db());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* grid = qobject_cast<QTableView*>(&Control(window, QStringLiteral("DBGrid1")));
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel& model = *grid->model();
    const auto columnOf = [&](const char* header) {
        for (int column = 0; column < model.columnCount(); ++column) {
            if (model.headerData(column, Qt::Horizontal).toString() == QLatin1String(header)) {
                return column;
            }
        }
        return -1;
    };
    struct Case
    {
        const char* column;
        bool editable;
        const char* stored; // NAME|INSTOCK afterwards
    };
    for (const Case& c :
         {Case{"INSTOCK", false, "Gravel|125.5"}, Case{"NAME", true, "Gravel pit|125.5"}}) {
        SCOPED_TRACE(c.column);
        const int column = columnOf(c.column);
        ASSERT_GE(column, 0);
        const QModelIndex cell = model.index(0, column);
        EXPECT_EQ(model.flags(cell).testFlag(Qt::ItemIsEditable), c.editable);
        grid->setFocus();
        grid->setCurrentIndex(cell);
        // The operator types over the cell, as the grid allows any key to start an edit.
        QTest::keyClick(grid, Qt::Key_9);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        EXPECT_EQ(editor != nullptr, c.editable);
        if (editor) {
            editor->setText(QStringLiteral("Gravel pit"));
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(
            stored(QStringLiteral("Products"), {QStringLiteral("NAME"), QStringLiteral("INSTOCK")}),
            QStringList{QLatin1String(c.stored)});
    }
    EXPECT_TRUE(m_presenter->records().empty());
}

} // namespace
