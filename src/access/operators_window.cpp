/*
 * A dialog that lists the registered operators in a read-only table with single-row selection,
 * above an edit form. Choosing a row copies its name, level and active flag into the form. Save
 * builds an OperatorEdit from the form and passes it to SaveOperatorEdit, which adds or changes
 * the operator by name; the table is then reloaded. New clears the form. Passwords are never
 * loaded into the form, and both password fields are emptied after every save attempt.
 */
#include "operators_window.h"

#include "core/errors.h"
#include "db/operator_register.h"
#include "operator_edit.h"
#include "password_hash.h"
#include "ui/presenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// This is the order of the level combo box. Index 0, Operator, is what New selects.
constexpr AccessLevel Levels[] = {AccessLevel::Operator, AccessLevel::Supervisor,
                                  AccessLevel::Manager};

QLineEdit* passwordField(const QString& objectName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    // The field's limit matches the length check in SaveOperatorEdit.
    field->setMaxLength(MaxPasswordLength);
    return field;
}

} // namespace

TfmOperators::TfmOperators(Database& database, QWidget* parent)
    : QDialog(parent), m_database(database)
{
    setObjectName(QStringLiteral("fmOperators"));
    setWindowTitle(QStringLiteral("Operators"));

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("grOperators"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Level"), QStringLiteral("Active")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &TfmOperators::rowChosen);

    m_ebName = new QLineEdit(this);
    m_ebName->setObjectName(QStringLiteral("ebName"));
    m_ebName->setMaxLength(MaxOperatorNameLength);
    m_cbLevel = new QComboBox(this);
    m_cbLevel->setObjectName(QStringLiteral("cbLevel"));
    for (const AccessLevel level : Levels) {
        // The enum value is stored as item data, so Save gets the level back without parsing the
        // displayed name.
        m_cbLevel->addItem(AccessLevelName(level), static_cast<int>(level));
    }
    m_ckActive = new QCheckBox(QStringLiteral("May sign in"), this);
    m_ckActive->setObjectName(QStringLiteral("ckActive"));
    m_ckActive->setChecked(true);
    m_mePassword = passwordField(QStringLiteral("mePassword"), this);
    m_meReenter = passwordField(QStringLiteral("meReenterPassword"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Name:"), m_ebName);
    form->addRow(QStringLiteral("&Level:"), m_cbLevel);
    form->addRow(QString(), m_ckActive);
    form->addRow(QStringLiteral("New &password:"), m_mePassword);
    form->addRow(QStringLiteral("&Re-enter it:"), m_meReenter);

    auto* newOne = new QPushButton(QStringLiteral("New"), this);
    newOne->setObjectName(QStringLiteral("btNew"));
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("btSave"));
    save->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btClose"));
    close->setAutoDefault(false);
    connect(newOne, &QPushButton::clicked, this, &TfmOperators::btNewClick);
    connect(save, &QPushButton::clicked, this, &TfmOperators::btSaveClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newOne);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 420);
    refill();
}

void TfmOperators::refill()
{
    // Signals are blocked while the rows are rebuilt, so clearing and refilling never calls
    // rowChosen on half-filled rows.
    const QSignalBlocker quiet(m_grid);
    m_grid->setRowCount(0);
    // If the register throws, a message is shown and the table stays empty.
    try {
        const std::vector<OperatorRecord> records = OperatorRegister(m_database).all();
        m_grid->setRowCount(static_cast<int>(records.size()));
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            const OperatorRecord& record = records.at(static_cast<std::size_t>(row));
            m_grid->setItem(row, 0, new QTableWidgetItem(record.name));
            m_grid->setItem(row, 1, new QTableWidgetItem(AccessLevelName(record.level)));
            m_grid->setItem(
                row, 2,
                new QTableWidgetItem(record.active ? QStringLiteral("Yes") : QStringLiteral("No")));
        }
    } catch (const std::exception& error) {
        ShowMessageBox(ExceptionText(error));
    }
    m_grid->resizeColumnsToContents();
}

void TfmOperators::rowChosen()
{
    const QList<QTableWidgetItem*> chosen = m_grid->selectedItems();
    if (chosen.isEmpty()) {
        return;
    }
    // With whole-row selection, any selected item gives the row.
    const int row = chosen.first()->row();
    m_ebName->setText(m_grid->item(row, 0)->text());
    // The level is matched by its text, which refill took from AccessLevelName, the same text the
    // combo items carry.
    m_cbLevel->setCurrentText(m_grid->item(row, 1)->text());
    // Active is read back from the "Yes" or "No" text that refill wrote.
    m_ckActive->setChecked(m_grid->item(row, 2)->text() == QLatin1String("Yes"));
    m_mePassword->clear();
    m_meReenter->clear();
}

void TfmOperators::btNewClick()
{
    // Clearing the selection reaches rowChosen, which returns on an empty selection, so the form
    // is reset here instead.
    m_grid->clearSelection();
    m_ebName->clear();
    m_cbLevel->setCurrentIndex(0);
    m_ckActive->setChecked(true);
    m_mePassword->clear();
    m_meReenter->clear();
    m_ebName->setFocus();
}

void TfmOperators::btSaveClick()
{
    OperatorEdit edit;
    edit.name = m_ebName->text();
    // The name field alone decides the target. A registered name is changed even if another row is
    // selected, and a new name adds an operator.
    edit.level = static_cast<AccessLevel>(m_cbLevel->currentData().toInt());
    edit.active = m_ckActive->isChecked();
    edit.password = m_mePassword->text();
    edit.reentered = m_meReenter->text();
    OperatorRegister operators(m_database);
    const OperatorEditResult result = SaveOperatorEdit(operators, edit);
    m_mePassword->clear();
    m_meReenter->clear();
    ShowMessageBox(result.message);
    // The table is reloaded only on success; after a refusal the rest of the form stays as typed.
    if (result.saved) {
        refill();
    }
}

} // namespace kv
