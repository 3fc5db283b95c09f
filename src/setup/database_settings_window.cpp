/*
 * Shows and saves three sets of database connection values, kept in the settings store under the
 * application's name. The constructor builds one form group per set plus the Save button.
 * FormCreate then fills each set's lists, sets starting texts and replaces them with the stored
 * values, holding m_applyingFamily throughout so DatabaseOrPasswordChange does not react. Save
 * writes all fifteen values, copies the primary set into Settings and the other two into the
 * global reference sets, and then accepts.
 */
#include "database_settings_window.h"

#include "config/settings.h"
#include "config/settings_store.h"
#include "local_addresses.h"
#include "ui/colors.h"
#include "ui/editable_combo.h"
#include "ui/presenter.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

const QString TfmSQLDatabaseSettings::PrivateServerAddress = QStringLiteral("192.168.1.10");
const QString TfmSQLDatabaseSettings::FamilyServerDatabase = QStringLiteral("Ostrevin");

QStringList TfmSQLDatabaseSettings::FamilyDatabaseNames()
{
    return {QStringLiteral("Kelvamoran"), QStringLiteral("Brolvane"), QStringLiteral("Ostrevin"),
            QStringLiteral("Tarnholm"),   QStringLiteral("Quessaly"), QStringLiteral("Mirrowdale"),
            QStringLiteral("Halcombe")};
}

QString SqlSettingsCaption(const QStringList& addresses)
{
    return QStringLiteral("SQL Database Settings ") + addresses.join(QString());
}

namespace {

// Store value names in field order: database, user, password, connection, port. Field indexes 0 to
// 4 in valueName, in the texts array of xpButton1Click and in the stored lambda all follow this
// order.
const std::array<QString, 5> ValueNames{
    QStringLiteral("SQLDatabaseName"), QStringLiteral("SQLUserName"), QStringLiteral("SQLPassword"),
    QStringLiteral("SQLConnection"), QStringLiteral("SQLPort")};

// Set 0 uses the bare name and later sets append their number, so set 1, field 0 is
// "SQLDatabaseName2" and set 2, field 4 is "SQLPort3".
QString valueName(int set, int field)
{
    return set == 0 ? ValueNames[field] : ValueNames[field] + QString::number(set + 1);
}

QComboBox* editableCombo(QWidget* parent, const QString& objectName)
{
    // What is typed stays in the box: completion only offers, and nothing typed becomes an entry.
    auto* combo = new EditableCombo(parent);
    combo->setObjectName(objectName);
    return combo;
}

QLineEdit* lineEdit(QWidget* parent, const QString& objectName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

TfmSQLDatabaseSettings::TfmSQLDatabaseSettings(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSQLDatabaseSettings"));
    setWindowTitle(QStringLiteral("SQL Database Settings"));
    setFixedSize(431, 490);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(buildGroup(QStringLiteral("Primary Connection"), m_sets[0],
                                 {QStringLiteral("cbDatabasename"), QStringLiteral("ebUsername"),
                                  QStringLiteral("cbPassword"), QStringLiteral("cbConnection"),
                                  QStringLiteral("ebPort")}));
    layout->addWidget(buildGroup(QStringLiteral("Secondary Connection"), m_sets[1],
                                 {QStringLiteral("cbDatabasename2"), QStringLiteral("ebUsername2"),
                                  QStringLiteral("cbPassword2"), QStringLiteral("cbConnection2"),
                                  QStringLiteral("ebPort2")}));
    layout->addWidget(buildGroup(QStringLiteral("Tertiary Connection"), m_sets[2],
                                 {QStringLiteral("cbDatabaseName3"), QStringLiteral("ebUserName3"),
                                  QStringLiteral("cbPassword3"), QStringLiteral("cbConnection3"),
                                  QStringLiteral("ebPort3")}));
    m_xpButton1 = new QPushButton(QStringLiteral("Save"), this);
    m_xpButton1->setObjectName(QStringLiteral("xpButton1"));
    m_xpButton1->setMinimumHeight(32);
    // Not an auto-default button, so pressing Enter in a box does not press Save.
    m_xpButton1->setAutoDefault(false);
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmSQLDatabaseSettings::xpButton1Click);
    layout->addWidget(m_xpButton1, 0, Qt::AlignHCenter);

    // Runs after all three groups exist, because it fills every set's boxes.
    FormCreate();
}

QWidget* TfmSQLDatabaseSettings::buildGroup(const QString& title, Boxes& boxes,
                                            const std::array<QString, 5>& objectNames)
{
    auto* group = new QGroupBox(title, this);
    auto* form = new QFormLayout(group);
    form->setContentsMargins(8, 4, 8, 4);
    form->setVerticalSpacing(2);
    boxes.databaseName = editableCombo(group, objectNames[0]);
    boxes.userName = lineEdit(group, objectNames[1]);
    boxes.password = editableCombo(group, objectNames[2]);
    // A password is never shown in clear: the box masks it and the list names
    // the choices, carrying the passwords themselves as item data.
    boxes.password->lineEdit()->setEchoMode(QLineEdit::Password);
    boxes.connection = editableCombo(group, objectNames[3]);
    boxes.port = lineEdit(group, objectNames[4]);
    form->addRow(QStringLiteral("Database Name"), boxes.databaseName);
    form->addRow(QStringLiteral("User Name"), boxes.userName);
    form->addRow(QStringLiteral("Password"), boxes.password);
    form->addRow(QStringLiteral("Connection / Data Source"), boxes.connection);
    form->addRow(QStringLiteral("Port"), boxes.port);

    QComboBox* password = boxes.password;
    // Picking a named entry puts the password carried as its data into the masked edit text; an
    // entry without data leaves the text unchanged. activated fires only on the operator's choice,
    // not on setEditText.
    connect(password, &QComboBox::activated, this, [password](int index) {
        const QVariant secret = password->itemData(index);
        if (secret.isValid()) {
            password->setEditText(secret.toString());
        }
    });
    // Database and password edits in every set reach DatabaseOrPasswordChange, which only ever
    // rewrites the primary set.
    connect(boxes.databaseName, &QComboBox::editTextChanged, this,
            &TfmSQLDatabaseSettings::DatabaseOrPasswordChange);
    connect(boxes.password, &QComboBox::editTextChanged, this,
            &TfmSQLDatabaseSettings::DatabaseOrPasswordChange);
    return group;
}

void TfmSQLDatabaseSettings::fillLists(Boxes& boxes)
{
    // Every set gets the same connection, database and password entries; the password entries show
    // a label and carry the passwords from Settings as item data.
    boxes.connection->addItems({QStringLiteral("localhost"), PrivateServerAddress,
                                QStringLiteral("pgLocalODBC"), QStringLiteral("pgServerODBC")});
    boxes.databaseName->addItems(FamilyDatabaseNames());
    boxes.password->addItem(QStringLiteral("Default password"), Settings.SQLFallbackPassword2);
    boxes.password->addItem(QStringLiteral("Alternative password"), Settings.SQLFallbackPassword1);
}

void TfmSQLDatabaseSettings::FormCreate()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorFromNumber(0xF0CAA6)); // sky blue
    setPalette(colours);
    setAutoFillBackground(true);

    m_applyingFamily = true; // filling the boxes is not the operator choosing
    for (Boxes& boxes : m_sets) {
        fillLists(boxes);
        boxes.databaseName->setEditText(QStringLiteral("postgres"));
        boxes.userName->setText(QStringLiteral("postgres"));
        boxes.password->setEditText(Settings.SQLFallbackPassword1);
        boxes.port->setText(QStringLiteral("5432"));
        boxes.connection->setEditText(QString());
    }
    // showStored overwrites every box just set, using the stored text or an empty text when the
    // key or value is missing.
    showStored();
    m_applyingFamily = false;

    // Replaces the constructor's title with the caption followed by the machine's IPv4 addresses.
    setWindowTitle(SqlSettingsCaption(LocalAddresses()));
}

void TfmSQLDatabaseSettings::showStored()
{
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    const QString key = QApplication::applicationName();
    // The key is checked once; when it is missing, every box of every set is emptied.
    const bool exists = store->keyExists(key);
    for (int set = 0; set < 3; ++set) {
        const auto stored = [&](int field) {
            // A value missing under an existing key also reads as empty.
            return exists ? store->readText(key, valueName(set, field)).value_or(QString())
                          : QString();
        };
        Boxes& boxes = m_sets[static_cast<size_t>(set)];
        boxes.databaseName->setEditText(stored(0));
        boxes.userName->setText(stored(1));
        boxes.password->setEditText(stored(2));
        boxes.connection->setEditText(stored(3));
        boxes.port->setText(stored(4));
    }
}

void TfmSQLDatabaseSettings::DatabaseOrPasswordChange()
{
    // m_applyingFamily blocks both the reaction to the dialog's own filling and the re-entry
    // caused by the setEditText calls below, which fire editTextChanged again. The primary set
    // follows its database choice only under the one application name compared here.
    if (m_applyingFamily || QApplication::applicationName() != QLatin1String("Brolvane")) {
        return;
    }
    m_applyingFamily = true;
    Boxes& primary = m_sets[0];
    // Choosing FamilyServerDatabase as the primary database sets the family password and the
    // private server; any other text sets the second fallback password and localhost.
    if (primary.databaseName->currentText() == FamilyServerDatabase) {
        primary.password->setEditText(Settings.SQLFamilyPassword);
        primary.connection->setEditText(PrivateServerAddress);
    } else {
        primary.password->setEditText(Settings.SQLFallbackPassword2);
        primary.connection->setEditText(QStringLiteral("localhost"));
    }
    m_applyingFamily = false;
}

SqlConnectionSet TfmSQLDatabaseSettings::valuesOf(const Boxes& boxes)
{
    // currentText of an editable combo is its edit text, so typed values are saved, not only list
    // entries.
    return {boxes.databaseName->currentText(), boxes.userName->text(),
            boxes.password->currentText(), boxes.connection->currentText(), boxes.port->text()};
}

void TfmSQLDatabaseSettings::xpButton1Click()
{
    const std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    const QString key = QApplication::applicationName();
    store->createKey(key);
    std::array<SqlConnectionSet, 3> values;
    for (int set = 0; set < 3; ++set) {
        const SqlConnectionSet typed = valuesOf(m_sets[static_cast<size_t>(set)]);
        values[static_cast<size_t>(set)] = typed;
        const std::array<QString, 5> texts{typed.databaseName, typed.userName, typed.password,
                                           typed.connection, typed.port};
        for (int field = 0; field < 5; ++field) {
            store->writeText(key, valueName(set, field), texts[field]);
        }
    }
    // A failed commit is reported, but Settings is still updated and the window still accepts, so
    // this run uses the typed primary set either way.
    if (!store->commit()) {
        ShowMessageBox(QStringLiteral("Unable to write to system registry"));
    }
    Settings.SQLDatabaseName = values[0].databaseName;
    Settings.SQLUserName = values[0].userName;
    Settings.SQLPassword = values[0].password;
    Settings.SQLConnection = values[0].connection;
    Settings.SQLPort = values[0].port;
    // The secondary and tertiary sets go only to the global reference copies.
    SecondaryConnection = values[1];
    TertiaryConnection = values[2];
    accept();
}

} // namespace kv
