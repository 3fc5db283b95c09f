// What the trucks, clients and products windows share: save, overwrite,
// delete, picking from the list, box limits, the grid and closing, each case
// run against all three windows on a real database.

#include "db/database.h"
#include "db/quote_identifier.h"
#include "register_fixture.h"
#include "registers/clients_window.h"
#include "registers/column_width.h"
#include "registers/products_window.h"
#include "registers/trucks_window.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace kv;
using namespace kvtest;

namespace {

// Describes one edit box of a register window: its label caption, its object name, its table
// column, two sample values and the number of characters it accepts.
struct BoxCase
{
    const char* caption;
    const char* box;
    const char* column;
    const char* first;  // the values of a first save
    const char* second; // the values that overwrite them
    int maxLength;      // the most the box takes
};

// Holds everything the shared tests need for one window. That is the title, the table, the key
// column with its caption, box and length limit, the grid's name, the two question texts, the
// other boxes, and a factory that builds the window on a given database.
struct WindowCase
{
    const char* name;
    const char* caption;
    const char* table;
    const char* keyColumn;
    const char* keyCaption;
    const char* keyBox;
    int keyLength;
    const char* samples[3]; // keys of the screenshot's rows
    const char* grid;
    const char* existsQuestion;
    const char* deleteQuestion;
    std::vector<BoxCase> boxes;
    // Each call builds a new dialog, owned by the returned unique_ptr.
    std::function<std::unique_ptr<QDialog>(Database&)> open;
};

// These are the three windows every test is instantiated for. The order of the boxes fixes the
// column order used by columns(), row() and seedRow(). front() and back() pick the box some tests
// work on. Object names such as "cbClientNAme" are matched exactly as written.
const WindowCase Windows[] = {
    {"trucks",
     "Trucks",
     "Trucks",
     "REGO",
     "Rego / ID",
     "cbRego",
     20,
     {"ABC123", "XYZ789", "KLM456"},
     "DBGrid1",
     "TRUCK ALREADY EXISTS - OVERWRITE WITH NEW DETAILS?",
     "DELETE THIS TRUCK?",
     {{"Client Name", "cbClientNAme", "CLIENTNAME", "Acme Waste", "Bell Haulage", 40},
      {"Account No", "ebAccount", "ACCOUNT", "AC01", "BH02", 6},
      {"Capacity", "ebCapacity", "CAPACITY", "30000", "25000", 8},
      {"Tare", "ebTAre", "TARE", "12000", "11500", 10},
      {"Driver Name", "ebDriverNAme", "DRIVER", "Sam Hill", "Jo Park", 20},
      {"Goods", "cbGoods", "Goods", "Clean Fill", "Green Waste", 100}},
     [](Database& db) { return std::make_unique<TfmTrucks>(db); }},
    {"clients",
     "Clients",
     "Clients",
     "NAME",
     "Client Name",
     "cbClientName",
     40,
     {"Acme Waste", "Bell Haulage", "Coastal Recycling"},
     "dbgClients",
     "CLIENT ALREADY EXISTS - OVERWRITE WITH NEW DETAILS?",
     "DELETE THIS CLIENT?",
     {{"Account No", "ebAccount", "ACCOUNT", "AC01", "AC99", 6},
      {"Street", "ebStreet", "STREET", "1 Quarry Rd", "7 Mill Lane", 30},
      {"City", "ebCity", "CITY", "Ashby", "Barton", 20},
      {"Post Code", "ebPostcode", "POSTCODE", "4000", "4101", 8},
      {"Telephone No", "ebphone", "PHONE", "0755501234", "0755509876", 10},
      {"Fax No", "ebFaX", "FAX", "0755501235", "0755509877", 10}},
     [](Database& db) { return std::make_unique<TfmClients>(db); }},
    {"products",
     "Products",
     "Products",
     "NAME",
     "Product Name",
     "cbProductName",
     30,
     {"Clean Fill", "Green Waste", "Crushed Concrete"},
     "DBGrid1",
     "PRODUCT ALREADY EXISTS - OVERWRITE WITH NEW DETAILS?",
     "DELETE THIS PRODUCT?",
     {{"Product Code", "ebProductCode", "CODE", "CF-10", "CF-20", 15},
      {"Price per Unit", "ebPricePertonne", "PRICE1", "12.50", "14.00", 10}},
     [](Database& db) { return std::make_unique<TfmProducts>(db); }},
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const WindowCase& window, std::ostream* out)
{
    *out << window.name;
}

// A fixture parameterised by WindowCase. Its helpers turn the case into column lists, expected
// stored rows and box fills.
class RegisterWindow : public RegisterFixture, public ::testing::WithParamInterface<WindowCase>
{
protected:
    // The current window's case, as set by INSTANTIATE_TEST_SUITE_P below.
    const WindowCase& c() const { return GetParam(); }
    QString key() const { return QLatin1String(c().keyBox); }
    // The key column comes first, then each box's column in order. This is the order stored()
    // reads and seedRow() writes.
    QStringList columns() const
    {
        QStringList names{QLatin1String(c().keyColumn)};
        for (const BoxCase& box : c().boxes) {
            names.append(QLatin1String(box.column));
        }
        return names;
    }
    // The stored form of a row: the key, then each box's first or second value.
    QString row(const QString& keyValue, bool second) const
    {
        // For example, for clients, row("K1", false) is "K1|AC01|1 Quarry
        // Rd|Ashby|4000|0755501234|0755501235".
        QStringList fields{keyValue};
        for (const BoxCase& box : c().boxes) {
            fields.append(QLatin1String(second ? box.second : box.first));
        }
        return fields.join(QLatin1Char('|'));
    }
    void seedRow(const QString& keyValue, bool second)
    {
        // The values follow the order of columns(), which seed() relies on.
        QVariantList values{keyValue};
        for (const BoxCase& box : c().boxes) {
            values.append(QLatin1String(second ? box.second : box.first));
        }
        seed(QLatin1String(c().table), columns(), values);
    }
    // Types the key, then every box, with either the first or the second sample values.
    void fill(QWidget& window, const QString& keyValue, bool second)
    {
        SetBoxText(window, key(), keyValue);
        for (const BoxCase& box : c().boxes) {
            SetBoxText(window, QLatin1String(box.box),
                       QLatin1String(second ? box.second : box.first));
        }
    }
    // Excludes the key box, so the result can be compared directly with values().
    QStringList boxTexts(QWidget& window)
    {
        QStringList texts;
        for (const BoxCase& box : c().boxes) {
            texts.append(BoxText(window, QLatin1String(box.box)));
        }
        return texts;
    }
    QStringList values(bool second) const
    {
        QStringList texts;
        for (const BoxCase& box : c().boxes) {
            texts.append(QLatin1String(second ? box.second : box.first));
        }
        return texts;
    }
    // Reads this window's table with this case's columns, so results compare with row().
    QStringList stored() { return RegisterFixture::stored(QLatin1String(c().table), columns()); }
};

// Each box's caption is found through the QLabel whose buddy is that box. A box with no buddy
// label reads an empty caption and fails.
TEST_P(RegisterWindow, ControlsCarryTheirCaptions)
{
    std::unique_ptr<QDialog> window = c().open(db());
    EXPECT_EQ(window->windowTitle(), QLatin1String(c().caption));
    std::vector<std::pair<QString, QString>> captions{{key(), QLatin1String(c().keyCaption)}};
    for (const BoxCase& box : c().boxes) {
        captions.emplace_back(QLatin1String(box.box), QLatin1String(box.caption));
    }
    QHash<QWidget*, QString> labelOf;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        labelOf.insert(label->buddy(), label->text());
    }
    for (const auto& [name, caption] : captions) {
        EXPECT_EQ(labelOf.value(&Control(*window, name)), caption) << name.toStdString();
    }
    const std::pair<const char*, const char*> buttons[] = {
        {"xpButton1", "Save"}, {"xpButton2", "Delete"}, {"xpButton3", "Close"}};
    for (const auto& [name, caption] : buttons) {
        // Control is expected to return a QPushButton for each button name; the assertion stops
        // the test if it does not.
        auto* button = qobject_cast<QPushButton*>(&Control(*window, QLatin1String(name)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(caption));
    }
}

// After a new save the row is stored and no message or question appears. The key keeps its text,
// the other boxes are emptied, the key list holds only the new key and the grid shows one row.
TEST_P(RegisterWindow, SaveNewStoresTheBoxesAndEmptiesAllButTheKey)
{
    std::unique_ptr<QDialog> window = c().open(db());
    EXPECT_EQ(window->windowTitle(), QLatin1String(c().caption));
    fill(*window, QStringLiteral("K1"), false);
    Click(*window, QStringLiteral("xpButton1"));

    EXPECT_EQ(stored(), QStringList{row(QStringLiteral("K1"), false)});
    // Any presenter record here would be an unexpected message or question; its text is printed if
    // one appears.
    EXPECT_TRUE(m_presenter->records().empty()) << m_presenter->texts().join(u'\n').toStdString();
    EXPECT_EQ(BoxText(*window, key()), QStringLiteral("K1"));
    for (const QString& text : boxTexts(*window)) {
        EXPECT_EQ(text, QString());
    }
    EXPECT_EQ(ComboItems(*window, key()), QStringList{QStringLiteral("K1")});
    auto* grid = qobject_cast<QTableView*>(&Control(*window, QLatin1String(c().grid)));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 1);
}

// Text the database cannot store (pasted in, as nobody types it) is refused at
// the box that holds it, before anything is sent, and nothing is stored.
TEST_P(RegisterWindow, TextTheDatabaseCannotStoreIsRefusedAtItsBox)
{
    // The window is shown and made active so that focus and keyboard shortcuts reach the boxes.
    std::unique_ptr<QDialog> window = c().open(db());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // This is the first box after the key, the second box on the window.
    const BoxCase& second = c().boxes.front();
    struct Case
    {
        QString box;
        QString caption;
        QString pasted;
        QString reason;
    };
    // One case puts a NUL character into the key; the other puts a lone high surrogate into the
    // first box. The refusal must name the box's caption and the exact reason.
    const Case cases[] = {
        {key(), QLatin1String(c().keyCaption), QStringLiteral("K") + QChar(0) + QStringLiteral("1"),
         QStringLiteral("a NUL character")},
        {QLatin1String(second.box), QLatin1String(second.caption),
         QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("y"),
         QStringLiteral("an incomplete character (U+D83D)")},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.caption.toStdString());
        // Only the texts shown after this point are compared.
        const qsizetype shown = m_presenter->texts().size();
        fill(*window, QStringLiteral("K1"), false);
        QWidget& box = Control(*window, step.box);
        box.setFocus();
        QWidget* typing = QApplication::focusWidget();
        ASSERT_NE(typing, nullptr);
        // Ctrl+A then Ctrl+V replaces the box's text with the clipboard. The keys go to the focus
        // widget, because a combo box's focus may sit in its inner line edit.
        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(step.pasted);
        QTest::keyClick(typing, Qt::Key_V, Qt::ControlModifier);
        // Confirms that the paste reached the box before the save is tested.
        ASSERT_EQ(BoxText(*window, step.box), step.pasted);

        Click(*window, QStringLiteral("xpButton1"));
        EXPECT_EQ(m_presenter->texts().mid(shown),
                  QStringList{QStringLiteral("%1 contains %2, which the database cannot store.\n"
                                             "Remove it and try again.")
                                  .arg(step.caption, step.reason)});
        EXPECT_TRUE(stored().isEmpty());
        // Focus must come back to the refused box, or to a child of it such as a combo box's
        // editor.
        EXPECT_TRUE(box.hasFocus() || box.isAncestorOf(QApplication::focusWidget()));
    }
}

// With an empty key nothing is stored and nothing is shown, and the other boxes keep the text that
// was typed.
TEST_P(RegisterWindow, SaveWithAnEmptyKeyDoesNothing)
{
    std::unique_ptr<QDialog> window = c().open(db());
    fill(*window, QString(), false);
    Click(*window, QStringLiteral("xpButton1"));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(m_presenter->records().empty());
    EXPECT_EQ(boxTexts(*window), values(false));
}

TEST_P(RegisterWindow, SavingAnExistingKeyAsksBeforeOverwriting)
{
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "Yes" : "No");
        // Each pass starts from a table holding only K1 with the first values.
        db().execute(QStringLiteral("DELETE FROM ") + QuoteIdentifier(QLatin1String(c().table)));
        seedRow(QStringLiteral("K1"), false);
        std::unique_ptr<QDialog> window = c().open(db());
        fill(*window, QStringLiteral("K1"), true);
        // The answer is queued before the click, because the question is asked during the click.
        m_presenter->queueAnswer(overwrite);
        Click(*window, QStringLiteral("xpButton1"));

        // last() is used because the presenter keeps its texts across both passes.
        EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")).last(),
                  QLatin1String(c().existsQuestion));
        // The stored row takes the second values only when the answer is Yes.
        EXPECT_EQ(stored(), QStringList{row(QStringLiteral("K1"), overwrite)});
        EXPECT_EQ(BoxText(*window, key()), QStringLiteral("K1"));
        // No keeps what was typed; Yes empties the boxes as any save does.
        EXPECT_EQ(boxTexts(*window),
                  overwrite ? QStringList(values(true).size(), QString()) : values(true));
    }
}

// "Ab 1" is seeded. Three keys that differ from it by case or by a trailing blank are each saved.
TEST_P(RegisterWindow, KeysMatchExactlyAndCaseSensitively)
{
    seedRow(QStringLiteral("Ab 1"), false);
    std::unique_ptr<QDialog> window = c().open(db());
    // Another case or a trailing blank is another key: no question, a second row.
    for (const char* other : {"AB 1", "ab 1", "Ab 1 "}) {
        fill(*window, QLatin1String(other), true);
        Click(*window, QStringLiteral("xpButton1"));
    }
    // No overwrite question appears, and each of the three keys becomes a new row after the seeded
    // one.
    EXPECT_TRUE(m_presenter->textsOf(QStringLiteral("confirm")).isEmpty());
    EXPECT_EQ(stored(),
              (QStringList{row(QStringLiteral("Ab 1"), false), row(QStringLiteral("AB 1"), true),
                           row(QStringLiteral("ab 1"), true), row(QStringLiteral("Ab 1 "), true)}));
}

TEST_P(RegisterWindow, DeleteAsksAndRemovesOnlyTheExactKey)
{
    seedRow(QStringLiteral("K1"), false);
    seedRow(QStringLiteral("K2"), true);
    std::unique_ptr<QDialog> window = c().open(db());
    struct Step
    {
        const char* key;
        bool answer;
        QStringList keysLeft;
    };
    // An answer is queued for every step. The final count of 3 shows that the delete question is
    // asked even for "k1", which matches no row.
    const Step steps[] = {
        {"k1", true, {"K1", "K2"}},  // not found: nothing to delete
        {"K1", false, {"K1", "K2"}}, // No
        {"K1", true, {"K2"}},        // found and confirmed
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        SetBoxText(*window, key(), QLatin1String(step.key));
        m_presenter->queueAnswer(step.answer);
        Click(*window, QStringLiteral("xpButton2"));
        EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")).last(),
                  QLatin1String(c().deleteQuestion));
        // The key list loses K1 only after the confirmed delete.
        EXPECT_EQ(ComboItems(*window, key()), step.keysLeft);
    }
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")).size(), 3);
    // Only K2's row is left in the table.
    EXPECT_EQ(stored(), QStringList{row(QStringLiteral("K2"), true)});
}

// K2 is seeded before K1, yet the list shows K1 first, so it is not in the order the rows were
// added.
TEST_P(RegisterWindow, PickingAKeyFromTheListFillsTheBoxes)
{
    seedRow(QStringLiteral("K2"), true);
    seedRow(QStringLiteral("K1"), false);
    std::unique_ptr<QDialog> window = c().open(db());
    EXPECT_EQ(ComboItems(*window, key()), (QStringList{"K1", "K2"}));
    QWidget& keyBox = Control(*window, key());
    // Each Down arrow moves to the next key and fills the boxes from that key's row, with no
    // message shown.
    QTest::keyClick(&keyBox, Qt::Key_Down);
    EXPECT_EQ(BoxText(*window, key()), QStringLiteral("K1"));
    EXPECT_EQ(boxTexts(*window), values(false));
    QTest::keyClick(&keyBox, Qt::Key_Down);
    EXPECT_EQ(BoxText(*window, key()), QStringLiteral("K2"));
    EXPECT_EQ(boxTexts(*window), values(true));
    EXPECT_TRUE(m_presenter->records().empty());
}

// Typing an existing key and then moving focus away must not load that key's row into the boxes.
TEST_P(RegisterWindow, LeavingTheKeyBoxIsNotAPick)
{
    seedRow(QStringLiteral("K1"), false);
    std::unique_ptr<QDialog> window = c().open(db());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key is left empty while the boxes take the second values.
    fill(*window, QString(), true);
    QWidget& keyBox = Control(*window, key());
    keyBox.setFocus();
    QTest::keyClicks(&keyBox, QStringLiteral("K1"));
    Control(*window, QLatin1String(c().boxes.front().box)).setFocus();
    // What was typed stays, and is what an overwrite stores.
    EXPECT_EQ(boxTexts(*window), values(true));
    // K1 already exists, so the save asks, and this Yes lets the typed values overwrite the row.
    m_presenter->queueAnswer(true);
    Click(*window, QStringLiteral("xpButton1"));
    EXPECT_EQ(stored(), QStringList{row(QStringLiteral("K1"), true)});
    // Closing with the focus in a key box that names a row picks nothing either.
    keyBox.setFocus();
    // Destroying the window while the key box has focus must add nothing beyond the one overwrite
    // question.
    window.reset();
    EXPECT_EQ(m_presenter->textsOf(QStringLiteral("confirm")),
              QStringList{QLatin1String(c().existsQuestion)});
}

TEST_P(RegisterWindow, BoxesTakeNoMoreThanTheirColumnsHold)
{
    std::unique_ptr<QDialog> window = c().open(db());
    std::vector<std::pair<QString, int>> limits{{key(), c().keyLength}};
    for (const BoxCase& box : c().boxes) {
        limits.emplace_back(QLatin1String(box.box), box.maxLength);
    }
    // At 120 characters the text is longer than every limit in the table, the largest being 100.
    const QString typed(120, QLatin1Char('x'));
    for (const auto& [name, limit] : limits) {
        SCOPED_TRACE(name.toStdString());
        QWidget& box = Control(*window, name);
        QTest::keyClicks(&box, typed);
        // For example, the trucks' Account box takes 6 characters, so it holds "xxxxxx".
        EXPECT_EQ(BoxText(*window, name), typed.left(limit));
    }
    // What the boxes hold fits the table: the save goes through. A client name
    // too long for an account ticket is only warned of.
    Click(*window, QStringLiteral("xpButton1"));
    QStringList said = m_presenter->texts();
    // The ticket-length warning that a long client name can cause is dropped; any other text fails
    // the test.
    said.removeIf([](const QString& text) {
        return text.contains(QStringLiteral("the CLIENTNAME of a ticket holds 25."));
    });
    EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
    // A single row is stored, with every box filled to its limit.
    EXPECT_EQ(stored().size(), 1);
}

// First, editing the first box's column in the grid stores the value straight into the table. Then
// a value one character wider than the column is refused by the server, and its message is shown
// once while the cell and the table keep "edited".
TEST_P(RegisterWindow, GridEditsRowsInPlaceAndShowsTheServersRefusal)
{
    seedRow(QStringLiteral("K1"), false);
    std::unique_ptr<QDialog> window = c().open(db());
    window->show();
    auto* grid = qobject_cast<QTableView*>(&Control(*window, QLatin1String(c().grid)));
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel& model = *grid->model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column) {
        headers.append(model.headerData(column, Qt::Horizontal).toString());
    }
    // The serial column that the rows are ordered by is not shown in the grid.
    EXPECT_FALSE(headers.contains(QStringLiteral("serial")));
    const BoxCase& box = c().boxes.front();
    const int column = headers.indexOf(QLatin1String(box.column));
    ASSERT_GE(column, 0) << headers.join(u',').toStdString();
    const QModelIndex cell = model.index(0, column);

    const auto typeIntoCell = [&](const QString& text) {
        grid->setCurrentIndex(cell);
        // edit() opens the cell's editor directly, without a key press.
        grid->edit(cell);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the editor's text once the key has been handled.
        QApplication::processEvents();
        // Deferred deletes are flushed so the closed editor is destroyed, and the next findChild
        // can only find a newly opened one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    typeIntoCell(QStringLiteral("edited"));
    EXPECT_TRUE(m_presenter->records().empty()) << m_presenter->texts().join(u'\n').toStdString();
    EXPECT_EQ(model.data(cell).toString(), QStringLiteral("edited"));
    QString expected = row(QStringLiteral("K1"), false);
    // The expected row is the first-values row with this box's value swapped for "edited".
    expected.replace(QLatin1String(box.first), QStringLiteral("edited"));
    EXPECT_EQ(stored(), QStringList{expected});

    // ColumnWidth is taken as the column's character limit. Width plus one characters make the
    // server refuse with the varchar error checked below.
    const int width = ColumnWidth(QLatin1String(c().table), QLatin1String(box.column));
    typeIntoCell(QString(width + 1, QLatin1Char('w')));
    ASSERT_EQ(m_presenter->textsOf(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(
        m_presenter->textsOf(QStringLiteral("message"))
            .first()
            .contains(QStringLiteral("value too long for type character varying(%1)").arg(width)))
        << m_presenter->texts().join(u'\n').toStdString();
    // After the refusal the cell shows the last stored value again.
    EXPECT_EQ(model.data(cell).toString(), QStringLiteral("edited"));
    EXPECT_EQ(stored(), QStringList{expected});
}

// A CHECK constraint on the last box's column makes the server refuse "no". For a new row and for
// an overwrite alike, the refused save stores nothing and leaves the boxes as typed. Correcting
// that box then lets the same window save the row.
TEST_P(RegisterWindow, ARowTheServerRefusesIsNotSavedAndTheBoxesKeepTheirText)
{
    const BoxCase& refused = c().boxes.back();
    const QString table = QuoteIdentifier(QLatin1String(c().table));
    db().execute(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT refuse_test CHECK (%2 <> 'no')")
                     .arg(table, QuoteIdentifier(QLatin1String(refused.column))));
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "overwrite" : "new");
        db().execute(QStringLiteral("DELETE FROM ") + table);
        if (existing) {
            seedRow(QStringLiteral("K1"), true);
            // Two Yes answers are queued: one for the refused overwrite and one for the corrected
            // save, since the row exists both times.
            m_presenter->queueAnswer(true);
            m_presenter->queueAnswer(true);
        }
        const QStringList before = stored();
        std::unique_ptr<QDialog> window = c().open(db());
        fill(*window, QStringLiteral("K1"), false);
        SetBoxText(*window, QLatin1String(refused.box), QStringLiteral("no"));
        Click(*window, QStringLiteral("xpButton1"));

        const QStringList messages = m_presenter->textsOf(QStringLiteral("message"));
        // Messages pile up across passes, so the second pass sees 2.
        ASSERT_EQ(messages.size(), existing ? 2 : 1); // one per refused save so far
        EXPECT_TRUE(messages.last().contains(QStringLiteral("refuse_test")))
            << messages.last().toStdString();
        // The table is unchanged by the refused save, whether it was empty or held K1.
        EXPECT_EQ(stored(), before);
        QStringList kept = values(false);
        // The refused box is boxes.back(), so its expected text is "no".
        kept.last() = QStringLiteral("no");
        EXPECT_EQ(boxTexts(*window), kept);
        EXPECT_EQ(BoxText(*window, key()), QStringLiteral("K1"));

        // Corrected, the same window saves the row.
        SetBoxText(*window, QLatin1String(refused.box), QLatin1String(refused.first));
        Click(*window, QStringLiteral("xpButton1"));
        // In the overwrite pass the corrected save replaces the seeded second values with the
        // first.
        EXPECT_EQ(stored(), QStringList{row(QStringLiteral("K1"), false)});
    }
}

TEST_P(RegisterWindow, CloseEndsTheWindowWithCancel)
{
    std::unique_ptr<QDialog> window = c().open(db());
    // The click is posted so it runs once exec() has started its event loop.
    QTimer::singleShot(0, window.get(), [&] { Click(*window, QStringLiteral("xpButton3")); });
    // Close must end exec() with Rejected and leave the window hidden.
    EXPECT_EQ(window->exec(), QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
}

TEST_P(RegisterWindow, Screenshot)
{
    // Three sample rows are added, the middle one with the second values, and that row's values
    // are typed into the boxes before the picture is taken.
    seedRow(QLatin1String(c().samples[0]), false);
    seedRow(QLatin1String(c().samples[1]), true);
    seedRow(QLatin1String(c().samples[2]), false);
    std::unique_ptr<QDialog> window = c().open(db());
    fill(*window, QLatin1String(c().samples[1]), true);
    window->show();
    QApplication::processEvents();
    // The result is loaded as a QPixmap, so the test fails if no readable image was produced.
    EXPECT_FALSE(QPixmap(saveScreenshot(*window, QLatin1String(c().name))).isNull());
}

// Each test's name ends in the case's name, for example
// Registers/RegisterWindow.Screenshot/trucks.
INSTANTIATE_TEST_SUITE_P(Registers, RegisterWindow, ::testing::ValuesIn(Windows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
