/*
 * Builds and runs the settings dialog. The constructor creates eight tabs of boxes, lists and
 * radio groups. FormCreate then fills the printer, font and drawer lists and a first set of
 * fields. showEvent calls FormActivate on every show; it rebuilds the scale-type and
 * vessel-product lists and reloads the remaining fields from Settings. btDoneClick gathers every
 * widget into a SettingsEdits through currentEdits and hands it to SaveSettingsEdits along with a
 * SettingsChangeLog over the settings store. It then logs the changes and closes, or shows the
 * refusal and focuses the box named.
 */
#include "settings_window.h"

#include "access/ask_password.h"
#include "access/password_log.h"
#include "config/setting_ranges.h"
#include "config/settings.h"
#include "config/settings_change_log.h"
#include "config/settings_store.h"
#include "core/errors.h"
#include "db/database.h"
#include "db/operator_register.h"
#include "db/picture_store.h"
#include "db/query_builders.h"
#include "db/query_model.h"
#include "db/sql_query.h"
#include "reports/platform.h"
#include "scale/scale_models.h"
#include "settings_audit.h"
#include "settings_saver.h"
#include "ui/colors.h"
#include "ui/presenter.h"
#include "ui/radio_choice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

// Run by btUpdateProgramClick; it adds the Goods column to the Trucks table.
const QString TfmSettings::UpdateProgramStatement =
    QStringLiteral("ALTER TABLE \"Trucks\" ADD COLUMN  \"Goods\" character varying(100)");

namespace {

// The object name is what focusField and the saver's number table use to find the box.
QLineEdit* makeBox(const QString& objectName, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    return box;
}

// Lists are not editable, so a value gets in only through fillList or showInList. 16 characters is
// the least text width the list keeps.
QComboBox* makeList(const QString& objectName, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(objectName);
    list->setEditable(false);
    list->setMinimumContentsLength(16);
    return list;
}

QPlainTextEdit* makeMemo(const QString& objectName, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    // Tab moves focus to the next control instead of typing a tab character into the memo. With no
    // wrapping, long lines scroll sideways.
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QCheckBox* makeCheck(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(objectName);
    return check;
}

QPushButton* makeButton(const QString& caption, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Autodefault is turned off so that pressing Enter in a line edit of this dialog does not
    // click whichever button Qt would otherwise treat as default, such as Remove Old Pictures.
    button->setAutoDefault(false);
    button->setMinimumHeight(32);
    return button;
}

// A list whose first entry is empty (nothing chosen, or the default printer).
void fillList(QComboBox* list, const QStringList& entries, bool leadingEmpty)
{
    // Clearing first means the repeated calls from FormActivate do not pile up entries. The
    // leading empty item, when asked for, is index 0.
    list->clear();
    if (leadingEmpty) {
        list->addItem(QString());
    }
    list->addItems(entries);
}

// Shows value in the list; a value the list does not offer is added, so that
// saving never replaces a setting nobody touched.
void showInList(QComboBox* list, const QString& value)
{
    // For example, if Settings names a printer "Label" that is not installed, it is appended and
    // selected, so currentText returns "Label" and saving writes it back. In a list with a leading
    // empty entry, an empty value selects index 0. In lists built without one, an empty value is
    // appended as a new last item.
    int index = list->findText(value, Qt::MatchExactly);
    if (index < 0) {
        list->addItem(value);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

QStringList installedPrinters()
{
    return CurrentPlatform().printerNames();
}

QStringList printerFonts()
{
    // Every font family on the system, sorted without regard to case, for the receipt font list.
    QStringList fonts = QFontDatabase::families();
    fonts.sort(Qt::CaseInsensitive);
    return fonts;
}

QWidget* page(QWidget* content)
{
    // autoFillBackground must be on for the palette's Window colour to be painted. The function
    // returns its argument so calls can nest, as in page(new QWidget).
    content->setAutoFillBackground(true);
    QPalette colours = content->palette();
    colours.setColor(QPalette::Window, WindowBlueGrey());
    content->setPalette(colours);
    return content;
}

// Captions and the values saved for them pair up by index: "Com 3" saves "3" and "None" saves
// "NONE". The captions with spaces removed also build the button object names in buildPortGroup.
const QStringList PortCaptions = {QStringLiteral("Com 1"), QStringLiteral("Com 2"),
                                  QStringLiteral("Com 3"), QStringLiteral("Com 4"),
                                  QStringLiteral("None")};
const QStringList PortValues = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("NONE")};
// Each rate is both the caption and the saved value, and it also ends the button's object name.
const QStringList BaudRates = {QStringLiteral("1200"), QStringLiteral("2400"),
                               QStringLiteral("4800"), QStringLiteral("9600"),
                               QStringLiteral("19200")};

} // namespace

// The tabs are built before FormCreate because it writes into their widgets. FormActivate is not
// called here but from showEvent, once the dialog is shown.
TfmSettings::TfmSettings(Database& database, SettingsWindowActions actions, QWidget* parent)
    : QDialog(parent), m_database(database), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("fmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    page(this);

    m_pcSettings = new QTabWidget(this);
    m_pcSettings->setObjectName(QStringLiteral("pcSettings"));
    // The order of tabs here is their order on screen and the order focusField searches.
    m_pcSettings->addTab(buildGeneralTab(), QStringLiteral("General"));
    m_pcSettings->addTab(buildScalesTab(), QStringLiteral("Scales"));
    m_pcSettings->addTab(buildVisualizationTab(), QStringLiteral("Visualization"));
    m_pcSettings->addTab(buildOwnerTab(), QStringLiteral("Owner Details"));
    m_pcSettings->addTab(buildItemsTab(), QStringLiteral("Items"));
    m_pcSettings->addTab(buildHotkeysTab(), QStringLiteral("Hokeys"));
    m_pcSettings->addTab(buildReceiptTab(), QStringLiteral("Receipt"));
    m_pcSettings->addTab(buildDriverStationTab(), QStringLiteral("Driver Station"));

    QPushButton* done = makeButton(QStringLiteral("Done"), QStringLiteral("btDone"), this);
    done->setMinimumSize(120, 40);
    connect(done, &QPushButton::clicked, this, &TfmSettings::btDoneClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pcSettings);
    layout->addLayout(buttons);
    resize(980, 660);

    FormCreate();
}

TfmSettings::~TfmSettings() = default;

QWidget* TfmSettings::buildGeneralTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsGeneral"));

    auto* printer = new QGroupBox(QStringLiteral("Printer Setup"), tab);
    auto* printerForm = new QFormLayout(printer);
    m_cbPrinters = makeList(QStringLiteral("cbPrinters"), printer);
    m_ebLineFeedBetweenTickets = makeBox(QStringLiteral("ebLineFeedBetweenTickets"), printer);
    m_ebPrinterFontSize = makeBox(QStringLiteral("ebPrinterFontSize"), printer);
    m_ebPrinterHorizontalScale = makeBox(QStringLiteral("ebPrinterHorizontalScale"), printer);
    printerForm->addRow(QStringLiteral("Printer"), m_cbPrinters);
    printerForm->addRow(QStringLiteral("LineFeedBetweenTickets"), m_ebLineFeedBetweenTickets);
    printerForm->addRow(QStringLiteral("Font Size"), m_ebPrinterFontSize);
    printerForm->addRow(QStringLiteral("Horizontal Scale"), m_ebPrinterHorizontalScale);

    auto* labels = new QGroupBox(QStringLiteral("Custom Labels"), tab);
    auto* labelsForm = new QFormLayout(labels);
    for (int i = 1; i <= 6; ++i) {
        // The stored design spells the middle four names in lower case.
        const QString name = i == 1 || i == 6 ? QStringLiteral("ebCustomLabel%1").arg(i)
                                              : QStringLiteral("ebCustomlabel%1").arg(i);
        // Index 0 of m_ebCustomLabel is unused; boxes 1 to 6 match the keys CustomLabel1 to
        // CustomLabel6 in the saver.
        m_ebCustomLabel[i] = makeBox(name, labels);
        labelsForm->addRow(QStringLiteral("Custom Label %1").arg(i), m_ebCustomLabel[i]);
    }

    auto* ticket = new QGroupBox(QStringLiteral("Ticket Setup"), tab);
    auto* ticketLayout = new QVBoxLayout(ticket);
    // Each radio group is a RadioChoice owned by the dialog. add takes a caption, value, object
    // name and parent and returns the widget to lay out. The values are what the saver stores, and
    // TicketType is turned into a number there: Docket is "0", one per page "1" and two per page
    // "2".
    m_ticketType = new RadioChoice(this);
    ticketLayout->addWidget(m_ticketType->add(QStringLiteral("1 Per Page"), QStringLiteral("1"),
                                              QStringLiteral("rb1TicketPerPage"), ticket));
    ticketLayout->addWidget(m_ticketType->add(QStringLiteral("2 Per Page (Condensed)"),
                                              QStringLiteral("2"),
                                              QStringLiteral("rb2TicketPerPage"), ticket));
    ticketLayout->addWidget(m_ticketType->add(QStringLiteral("Docket (80mm)"), QStringLiteral("0"),
                                              QStringLiteral("rbDocket"), ticket));
    ticketLayout->addWidget(new QLabel(QStringLiteral("Footer Message"), ticket));
    m_meFooterMessage = makeMemo(QStringLiteral("meFooterMessage"), ticket);
    ticketLayout->addWidget(m_meFooterMessage);

    auto* pricing = new QGroupBox(QStringLiteral("Pricing"), tab);
    auto* pricingLayout = new QGridLayout(pricing);
    m_pricing = new RadioChoice(this);
    // No Pricing carries an empty value, which SaveSettingsEdits stores as an empty PricingMode.
    // The price box sits on the per-ticket row, and its text is saved only with that choice; price
    // per unit stores "0.00" in its place.
    pricingLayout->addWidget(m_pricing->add(QStringLiteral("No Pricing"), QString(),
                                            QStringLiteral("rbNoPricing"), pricing),
                             0, 0);
    pricingLayout->addWidget(m_pricing->add(QStringLiteral("Price Per Unit"),
                                            QStringLiteral("PricePerTonne"),
                                            QStringLiteral("rbpriceperTonne"), pricing),
                             1, 0);
    pricingLayout->addWidget(m_pricing->add(QStringLiteral("Price Per Ticket"),
                                            QStringLiteral("PricePerTicket"),
                                            QStringLiteral("rbPricePerticket"), pricing),
                             2, 0);
    m_ebPricePerticket = makeBox(QStringLiteral("ebPricePerticket"), pricing);
    pricingLayout->addWidget(m_ebPricePerticket, 2, 1);

    auto* checks = new QGroupBox(tab);
    auto* checksLayout = new QVBoxLayout(checks);
    m_ckDontPrompttoCreateNewVehicle =
        makeCheck(QStringLiteral("Dont Prompt to Create New Vehicle"),
                  QStringLiteral("ckDontPrompttoCreateNewVehicle"), checks);
    m_ckStockLevelControl = makeCheck(QStringLiteral("Stock Level Control"),
                                      QStringLiteral("ckStockLevelControl"), checks);
    checksLayout->addWidget(m_ckDontPrompttoCreateNewVehicle);
    checksLayout->addWidget(m_ckStockLevelControl);

    auto* currency = new QGroupBox(QStringLiteral("Currency Symbol"), tab);
    auto* currencyLayout = new QHBoxLayout(currency);
    m_currency = new RadioChoice(this);
    // Each currency button uses its symbol as both caption and stored value, so "$" is saved as
    // "$".
    const std::pair<QString, const char*> symbols[] = {{QStringLiteral("$"), "rbCurrencyDollars"},
                                                       {QStringLiteral("£"), "rbCurrencyPounds"},
                                                       {QStringLiteral("¥"), "rbCurrencyYen"},
                                                       {QStringLiteral("€"), "rbCurrencyEuro"}};
    for (const auto& [symbol, name] : symbols) {
        currencyLayout->addWidget(m_currency->add(symbol, symbol, QLatin1String(name), currency));
    }

    auto* units = new QGroupBox(QStringLiteral("Units"), tab);
    auto* unitsLayout = new QHBoxLayout(units);
    m_units = new RadioChoice(this);
    const std::pair<const char*, const char*> unitButtons[] = {
        {"Kg", "rbKg"}, {"Tonnes", "rbTonnes"}, {"Lbs", "rbLbs"}, {"Tons", "rbTons"}};
    // Units likewise store their caption, for example "Tonnes".
    for (const auto& [unit, name] : unitButtons) {
        unitsLayout->addWidget(
            m_units->add(QLatin1String(unit), QLatin1String(unit), QLatin1String(name), units));
    }

    auto* password = new QGroupBox(QStringLiteral("Password"), tab);
    auto* passwordLayout = new QVBoxLayout(password);
    QPushButton* changePassword =
        makeButton(QStringLiteral("Change Password"), QStringLiteral("btChangePassword"), password);
    connect(changePassword, &QPushButton::clicked, this, &TfmSettings::btChangePasswordClick);
    m_ckPasswordEnabled =
        makeCheck(QStringLiteral("Enable Password"), QStringLiteral("ckPasswordEnabled"), password);
    passwordLayout->addWidget(changePassword);
    passwordLayout->addWidget(m_ckPasswordEnabled);
    m_ckOperatorSignIn = makeCheck(QStringLiteral("Operators Sign In"),
                                   QStringLiteral("ckOperatorSignIn"), password);
    passwordLayout->addWidget(m_ckOperatorSignIn);

    QPushButton* sql = makeButton(QStringLiteral("SQL Database Settings"),
                                  QStringLiteral("btSQLDatabaseSettings"), tab);
    // These buttons run actions passed in through SettingsWindowActions. An action left empty
    // produces a message instead, and fields reload after each one.
    connect(sql, &QPushButton::clicked, this, [this] {
        openSubWindow(m_actions.sqlDatabaseSettings, QStringLiteral("SQL Database Settings"));
    });
    QPushButton* restore = makeButton(QStringLiteral("Restore From Backups"),
                                      QStringLiteral("btRestoreFromBackups"), tab);
    connect(restore, &QPushButton::clicked, this, [this] {
        openSubWindow(m_actions.restoreFromBackups, QStringLiteral("Restore From Backups"));
    });
    QPushButton* update =
        makeButton(QStringLiteral("Update Program"), QStringLiteral("btUpdateProgram"), tab);
    // Update Program runs a fixed statement at once, without opening a window.
    connect(update, &QPushButton::clicked, this, &TfmSettings::btUpdateProgramClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {sql, restore, update}) {
        button->setMinimumWidth(200);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    // The ticket group spans rows 0 and 1 of column 2, and the button row at row 3 spans all three
    // columns. Row 4 takes the spare height so the groups stay at the top.
    auto* grid = new QGridLayout(tab);
    grid->addWidget(printer, 0, 0);
    grid->addWidget(labels, 0, 1);
    grid->addWidget(ticket, 0, 2, 2, 1);
    grid->addWidget(pricing, 1, 0);
    grid->addWidget(checks, 1, 1);
    grid->addWidget(currency, 2, 0);
    grid->addWidget(units, 2, 1);
    grid->addWidget(password, 2, 2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    return tab;
}

QGroupBox* TfmSettings::buildPortGroup(const QString& title, const QString& prefix,
                                       RadioChoice*& ports, RadioChoice*& bauds, QWidget* parent)
{
    // Creates both RadioChoices and returns them through the reference parameters. Ports go in
    // column 0 and baud rates in column 1, below a heading row. Object names join the prefix with
    // the caption less its spaces, or with "Baud" and the rate: the prefix "rbScale1" gives
    // "rbScale1Com1", "rbScale1None" and "rbScale1Baud9600".
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QGridLayout(group);
    ports = new RadioChoice(this);
    bauds = new RadioChoice(this);
    layout->addWidget(new QLabel(QStringLiteral("Port"), group), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Baud Rate"), group), 0, 1);
    for (int i = 0; i < PortCaptions.size(); ++i) {
        const QString name = prefix + QString(PortCaptions.at(i)).remove(QLatin1Char(' '));
        layout->addWidget(ports->add(PortCaptions.at(i), PortValues.at(i), name, group), i + 1, 0);
    }
    for (int i = 0; i < BaudRates.size(); ++i) {
        layout->addWidget(bauds->add(BaudRates.at(i), BaudRates.at(i),
                                     prefix + QStringLiteral("Baud") + BaudRates.at(i), group),
                          i + 1, 1);
    }
    return group;
}

QWidget* TfmSettings::buildScalesTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsScales"));
    auto* layout = new QGridLayout(tab);
    for (int scale = 1; scale <= 2; ++scale) {
        QGroupBox* group = buildPortGroup(QStringLiteral("Scale %1 Setup").arg(scale),
                                          QStringLiteral("rbScale%1").arg(scale),
                                          m_scalePort[scale], m_scaleBaud[scale], tab);
        m_cbScaleTypes[scale] = makeList(QStringLiteral("cbScaleTypes%1").arg(scale), group);
        // The cast relies on buildPortGroup having given the group a QGridLayout. Row 7 lies below
        // the five port rows 1 to 5, and the list goes into the baud column.
        auto* grid = static_cast<QGridLayout*>(group->layout());
        grid->addWidget(new QLabel(QStringLiteral("Scale Type"), group), 7, 0);
        grid->addWidget(m_cbScaleTypes[scale], 7, 1);
        layout->addWidget(group, 0, scale - 1);
    }
    QPushButton* test =
        makeButton(QStringLiteral("Scale Test"), QStringLiteral("btScaleTest"), tab);
    connect(test, &QPushButton::clicked, this,
            [this] { openSubWindow(m_actions.scaleTest, QStringLiteral("Scale Test")); });
    layout->addWidget(test, 1, 0, Qt::AlignLeft);
    auto* crossings = new QFormLayout;
    m_ebCrossingThreshold = makeBox(QStringLiteral("ebCrossingThreshold"), tab);
    m_ebCrossingThreshold->setToolTip(
        QStringLiteral("A weight above this is a vehicle crossing the scale"));
    crossings->addRow(QStringLiteral("Crossing Threshold"), m_ebCrossingThreshold);
    layout->addLayout(crossings, 2, 0);
    // The cameras group spans both scale columns, and row 4 takes the spare height.
    layout->addWidget(buildCamerasGroup(tab), 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    return tab;
}

QGroupBox* TfmSettings::buildCamerasGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Cameras"), parent);
    auto* form = new QFormLayout(group);
    // Camera numbers match scale numbers; currentEdits reads both in one loop.
    for (int camera = 1; camera <= 2; ++camera) {
        m_ebCameraSnapshotURL[camera] =
            makeBox(QStringLiteral("ebCameraSnapshotURL%1").arg(camera), group);
        m_ebCameraSnapshotURL[camera]->setPlaceholderText(
            QStringLiteral("http://camera/snapshot.jpg (empty: no camera)"));
        // The stored password is never shown; typing one replaces it.
        m_ebCameraPassword[camera] =
            makeBox(QStringLiteral("ebCameraPassword%1").arg(camera), group);
        // The box is masked, and FormActivate clears it on every show, so a box that is not empty
        // at save time holds a password typed during this visit.
        m_ebCameraPassword[camera]->setEchoMode(QLineEdit::Password);
        m_ebCameraPassword[camera]->setPlaceholderText(QStringLiteral("(unchanged)"));
        form->addRow(QStringLiteral("Camera %1 (scale %1) picture address").arg(camera),
                     m_ebCameraSnapshotURL[camera]);
        form->addRow(QStringLiteral("Camera %1 password").arg(camera), m_ebCameraPassword[camera]);
    }
    // Remove Old Pictures reads this box directly, so it uses the number shown even before it is
    // saved.
    m_ebPictureKeepDays = makeBox(QStringLiteral("ebPictureKeepDays"), group);
    QPushButton* remove = makeButton(QStringLiteral("Remove Old Pictures"),
                                     QStringLiteral("btRemoveOldPictures"), group);
    connect(remove, &QPushButton::clicked, this, &TfmSettings::btRemoveOldPicturesClick);
    auto* keep = new QHBoxLayout;
    keep->addWidget(m_ebPictureKeepDays);
    keep->addWidget(remove);
    form->addRow(QStringLiteral("Keep Pictures (days)"), keep);
    return group;
}

QWidget* TfmSettings::buildVisualizationTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsVisualization"));
    auto* layout = new QGridLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("Product"), tab), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Capacity"), tab), 0, 2);
    for (int i = 1; i <= 8; ++i) {
        layout->addWidget(new QLabel(QStringLiteral("Vessel %1").arg(i), tab), i, 0);
        m_cbVesselProduct[i] = makeList(QStringLiteral("cbVessel%1Product").arg(i), tab);
        m_ebVesselCapacity[i] = makeBox(QStringLiteral("ebVessel%1Capacity").arg(i), tab);
        layout->addWidget(m_cbVesselProduct[i], i, 1);
        layout->addWidget(m_ebVesselCapacity[i], i, 2);
    }
    layout->setRowStretch(9, 1);
    layout->setColumnStretch(3, 1);
    return tab;
}

QWidget* TfmSettings::buildOwnerTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsOwner"));
    auto* form = new QFormLayout(tab);
    m_ebOwnerName = makeBox(QStringLiteral("ebOwnerName"), tab);
    m_ebOwnerInfo1 = makeBox(QStringLiteral("ebOwnerInfo1"), tab);
    m_ebOwnerInfo2 = makeBox(QStringLiteral("ebOwnerInfo2"), tab);
    m_ebWeighbridgeNo = makeBox(QStringLiteral("ebWeighbridgeNo"), tab);
    m_ebCompanyNo = makeBox(QStringLiteral("ebCompanyNo"), tab);
    form->addRow(QStringLiteral("Owner Name"), m_ebOwnerName);
    form->addRow(QStringLiteral("Owner Info 1"), m_ebOwnerInfo1);
    form->addRow(QStringLiteral("Owner Info 2"), m_ebOwnerInfo2);
    form->addRow(QStringLiteral("Weighbridge No"), m_ebWeighbridgeNo);
    form->addRow(QStringLiteral("Company / Business No"), m_ebCompanyNo);
    return tab;
}

QWidget* TfmSettings::buildItemsTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsItems"));
    auto* layout = new QVBoxLayout(tab);
    m_dbgHotkeys = new QTableView(tab);
    m_dbgHotkeys->setObjectName(QStringLiteral("dbgHotkeys"));
    m_dbgHotkeys->setAlternatingRowColors(true);
    // The grid shows the tbItems query's own model, which FormCreate loads. Refusals reported by
    // the model appear as message boxes, and columns are resized after each reset to fit the
    // loaded rows.
    QueryModel* items = m_database.tbItems().model();
    items->setRefusalReporter([](const QString& message) { ShowMessageBox(message); });
    m_dbgHotkeys->setModel(items);
    connect(items, &QAbstractItemModel::modelReset, m_dbgHotkeys,
            &QTableView::resizeColumnsToContents);
    layout->addWidget(m_dbgHotkeys);
    return tab;
}

QWidget* TfmSettings::buildHotkeysTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsHotkeys"));
    auto* captions = new QGroupBox(QStringLiteral("HotKey Captions"), tab);
    auto* grid = new QGridLayout(captions);
    for (int i = 1; i <= 20; ++i) {
        // Two blocks of ten, each caption taking a label and a box, so the column pair is 0–1 or
        // 2–3. Caption 1 lands at row 0, columns 0 and 1; caption 11 at row 0, columns 2 and 3;
        // caption 20 at row 9, columns 2 and 3.
        const int column = (i - 1) / 10 * 2;
        const int row = (i - 1) % 10;
        m_ebCaption[i] = makeBox(QStringLiteral("ebCaption%1").arg(i), captions);
        grid->addWidget(new QLabel(QStringLiteral("Caption %1").arg(i), captions), row, column);
        grid->addWidget(m_ebCaption[i], row, column + 1);
    }
    QPushButton* assign =
        makeButton(QStringLiteral("Assign Hotkeys"), QStringLiteral("btAssignHotkeys"), tab);
    connect(assign, &QPushButton::clicked, this,
            [this] { openSubWindow(m_actions.assignHotkeys, QStringLiteral("Assign Hotkeys")); });
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(captions);
    layout->addWidget(assign, 0, Qt::AlignLeft);
    layout->addStretch();
    return tab;
}

QWidget* TfmSettings::buildReceiptTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsReceipt"));
    m_ebCustomerNAme = makeBox(QStringLiteral("ebCustomerNAme"), tab);
    m_ckPrintTaxInvoiceOnReceipt = makeCheck(QStringLiteral("Print TAX INVOICE on Receipt"),
                                             QStringLiteral("ckPrintTaxInvoiceOnReceipt"), tab);
    m_meHeader = makeMemo(QStringLiteral("meHeader"), tab);
    m_meFooter = makeMemo(QStringLiteral("meFooter"), tab);
    m_ckAutomaticRecieptPrinting = makeCheck(QStringLiteral("Automatic Receipt Printing"),
                                             QStringLiteral("ckAutomaticRecieptPrinting"), tab);
    m_cbPrinterName = makeList(QStringLiteral("cbPrinterName"), tab);
    m_ebFontSize = makeBox(QStringLiteral("ebFontSize"), tab);
    m_ebReceiptHorizontalScale = makeBox(QStringLiteral("ebReceiptHorizontalScale"), tab);
    m_ebReceiptVerticalScale = makeBox(QStringLiteral("ebReceiptVerticalScale"), tab);
    m_cbReceiptPrinterFont = makeList(QStringLiteral("cbReceiptPrinterFont"), tab);
    // Whatever is typed here is stored after PadLeft with '0' and 10 in SaveSettingsEdits.
    m_ebReceiptNo = makeBox(QStringLiteral("ebReceiptNo"), tab);
    m_cbDrawerPort = makeList(QStringLiteral("cbDrawerPort"), tab);
    m_ckDirectDrawerConnection = makeCheck(QStringLiteral("Direct Connection"),
                                           QStringLiteral("ckDirectDrawerConnection"), tab);
    m_ebDrawerOpenSequence = makeBox(QStringLiteral("ebDrawerOpenSequence"), tab);

    auto* memos = new QGridLayout;
    memos->addWidget(new QLabel(QStringLiteral("Header Lines / Message"), tab), 0, 0);
    memos->addWidget(new QLabel(QStringLiteral("Footer Lines"), tab), 0, 1);
    memos->addWidget(m_meHeader, 1, 0);
    memos->addWidget(m_meFooter, 1, 1);

    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Establishment Name"), m_ebCustomerNAme);
    left->addRow(m_ckPrintTaxInvoiceOnReceipt);
    left->addRow(m_ckAutomaticRecieptPrinting);
    left->addRow(QStringLiteral("Receipt Printer Name"), m_cbPrinterName);
    left->addRow(QStringLiteral("Font Name"), m_cbReceiptPrinterFont);
    left->addRow(QStringLiteral("Font Size"), m_ebFontSize);
    left->addRow(QStringLiteral("Horizontal Scale"), m_ebReceiptHorizontalScale);
    left->addRow(QStringLiteral("Vertical Scale"), m_ebReceiptVerticalScale);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Current Receipt No"), m_ebReceiptNo);
    right->addRow(QStringLiteral("Drawer Port"), m_cbDrawerPort);
    right->addRow(m_ckDirectDrawerConnection);
    right->addRow(QStringLiteral("Drawer Open ASCII Code Sequence"), m_ebDrawerOpenSequence);

    auto* fields = new QHBoxLayout;
    fields->addLayout(left);
    fields->addLayout(right);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(fields);
    // The memo grid gets the stretch, so header and footer memos take the spare height.
    layout->addLayout(memos, 1);
    return tab;
}

QWidget* TfmSettings::buildDriverStationTab()
{
    auto* tab = page(new QWidget);
    tab->setObjectName(QStringLiteral("tsDriverStation"));
    auto* printer = new QGroupBox(QStringLiteral("Printer Setup"), tab);
    auto* form = new QFormLayout(printer);
    m_cbDriverPrinter = makeList(QStringLiteral("cbDriverPrinter"), printer);
    m_ebDriverCodeLength = makeBox(QStringLiteral("ebDriverCodeLength"), printer);
    form->addRow(QStringLiteral("Printer"), m_cbDriverPrinter);
    form->addRow(QStringLiteral("Driver Code Length"), m_ebDriverCodeLength);
    // Reuses the port layout with the prefix "rbScanner", giving names such as "rbScannerCom2" and
    // "rbScannerBaud2400".
    QGroupBox* scanner =
        buildPortGroup(QStringLiteral("Scanner Setup"), QStringLiteral("rbScanner"), m_scannerPort,
                       m_scannerBaud, tab);
    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(printer, 0, Qt::AlignTop);
    layout->addWidget(scanner, 0, Qt::AlignTop);
    layout->addStretch();
    return tab;
}

void TfmSettings::FormCreate()
{
    // Settings in edit form, the same shape currentEdits returns, so each field loads from one
    // member and saves to the same one. This function runs once, from the constructor.
    // FormActivate does not touch the fields set here, so they keep showing Settings as it was
    // when the dialog was built.
    const SettingsEdits e = EditsFromSettings(Settings);
    // Installed printers are fetched once and used for all three printer lists, each with an empty
    // first entry.
    const QStringList printers = installedPrinters();
    fillList(m_cbPrinters, printers, true);
    showInList(m_cbPrinters, e.CurrentPrinterName);
    fillList(m_cbDriverPrinter, printers, true);
    showInList(m_cbDriverPrinter, e.DriverPrinterName);
    fillList(m_cbPrinterName, printers, true);
    showInList(m_cbPrinterName, e.ReceiptPrinterName);

    // Loads the Items query the Items tab grid shows, on the Name column.
    BuildRangeQuery(m_database.tbItems(), QStringLiteral("Items"), QStringLiteral("Name"),
                    QString(), QString(18, QLatin1Char('z')), QString(), QString());

    m_meFooter->setPlainText(e.FooterLines);
    m_meHeader->setPlainText(e.HeaderLines);
    // The drawer and font lists have no empty entry, so a stored empty value is appended by
    // showInList.
    fillList(m_cbDrawerPort,
             {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
              QStringLiteral("COM4"), QStringLiteral("LPT1"), QStringLiteral("COM5"),
              QStringLiteral("COM6"), QStringLiteral("COM7"), QStringLiteral("COM8"),
              QStringLiteral("NO DRAWER")},
             false);
    fillList(m_cbReceiptPrinterFont, printerFonts(), false);

    m_ebCustomerNAme->setText(e.CustomerName);
    m_ckPrintTaxInvoiceOnReceipt->setChecked(e.PrintTaxInvoiceOnReceipt);
    m_ckAutomaticRecieptPrinting->setChecked(e.AutomaticRecieptPrint);
    m_ebFontSize->setText(e.RecieptFontSize);
    m_ebReceiptHorizontalScale->setText(e.ReceiptHorizontalScale);
    m_ebReceiptVerticalScale->setText(e.ReceiptVerticalScale);
    m_ebCrossingThreshold->setText(e.CrossingThreshold);
    // Placed after fillList, which would otherwise clear the chosen entry.
    showInList(m_cbReceiptPrinterFont, e.ReceiptPrinterFont);
    m_ebReceiptNo->setText(e.CurrentReceiptNo);
    showInList(m_cbDrawerPort, e.DrawerPort);
    m_ckDirectDrawerConnection->setChecked(e.DirectDrawerConnection);
    m_ebDrawerOpenSequence->setText(e.DrawerOpenSequence);
    m_ebDriverCodeLength->setText(e.DriverCodeLength);
    m_ebPrinterHorizontalScale->setText(e.PrinterHorizontalScale);
    m_ckDontPrompttoCreateNewVehicle->setChecked(e.DontPrompttoCreateNewVehicle);
}

void TfmSettings::FormActivate()
{
    // Runs on every show and again after each sub-window returns. The fields it sets are reloaded
    // from Settings and replace whatever is in them, including text typed but not yet saved.
    const SettingsEdits e = EditsFromSettings(Settings);
    m_meFooterMessage->setPlainText(e.FooterMessages);
    for (int i = 1; i <= 6; ++i) {
        m_ebCustomLabel[i]->setText(e.CustomLabel[i]);
    }
    for (int i = 1; i <= 20; ++i) {
        m_ebCaption[i]->setText(e.HotkeyCaption[i]);
    }
    m_ebLineFeedBetweenTickets->setText(e.LineFeedBetweenTickets);
    m_ckPasswordEnabled->setChecked(e.PasswordEnabled);
    m_ckOperatorSignIn->setChecked(e.OperatorSignIn);
    m_ebPricePerticket->setText(e.PricePerTicket);
    m_ckStockLevelControl->setChecked(e.StockLevelControl);
    for (int i = 1; i <= 8; ++i) {
        m_ebVesselCapacity[i]->setText(e.VesselCapacity[i]);
    }
    m_ebOwnerName->setText(e.OwnerName);
    m_ebOwnerInfo1->setText(e.OwnerInfo1);
    m_ebOwnerInfo2->setText(e.OwnerInfo2);
    m_ebWeighbridgeNo->setText(e.WeighbridgeNo);
    m_ebCompanyNo->setText(e.CompanyNo);
    m_ebPrinterFontSize->setText(e.PrinterFontsize);

    // The lists are rebuilt before showInList picks the stored entry, since fillList clears them.
    // Vessel products below work the same way and are read from the database on each call.
    fillScaleTypeLists();
    for (int scale = 1; scale <= 2; ++scale) {
        showInList(m_cbScaleTypes[scale], e.ScaleMakeModel[scale]);
        m_scalePort[scale]->show(e.ScalePort[scale]);
        m_scaleBaud[scale]->show(e.ScaleBaudRate[scale]);
    }
    for (int camera = 1; camera <= 2; ++camera) {
        m_ebCameraSnapshotURL[camera]->setText(e.CameraSnapshotURL[camera]);
        // The password box is cleared, never filled; see buildCamerasGroup.
        m_ebCameraPassword[camera]->clear();
    }
    m_ebPictureKeepDays->setText(e.PictureKeepDays);
    m_scannerPort->show(e.ScannerPort);
    m_scannerBaud->show(e.ScannerBaudRate);
    m_ticketType->show(e.TicketType);
    m_pricing->show(e.PricingMode);
    m_currency->show(e.CurrencySymbol);
    m_units->show(e.Units);

    fillVesselProductLists();
    for (int i = 1; i <= 8; ++i) {
        showInList(m_cbVesselProduct[i], e.VesselProduct[i]);
    }
}

void TfmSettings::fillScaleTypeLists()
{
    const QStringList models = ScaleModelList();
    for (int scale = 1; scale <= 2; ++scale) {
        fillList(m_cbScaleTypes[scale], models, true);
    }
}

void TfmSettings::fillVesselProductLists()
{
    // The query is built on "NAME" while rows are read back by "Name".
    SqlQuery& products = m_database.tbProducts();
    BuildRangeQuery(products, QStringLiteral("Products"), QStringLiteral("NAME"), QString(),
                    QString(21, QLatin1Char('z')), QString(), QString());
    QStringList names;
    // Walks every row of the products query from first to eof, gathering names in query order.
    for (products.first(); !products.eof(); products.next()) {
        names << products.text(QStringLiteral("Name"));
    }
    for (int i = 1; i <= 8; ++i) {
        fillList(m_cbVesselProduct[i], names, true);
    }
}

void TfmSettings::showEvent(QShowEvent* event)
{
    // The base class handles the show first; FormActivate then reloads fields from Settings.
    QDialog::showEvent(event);
    FormActivate();
}

SettingsEdits TfmSettings::currentEdits() const
{
    // Reads every widget into a fresh SettingsEdits without checking anything. Radio groups give
    // value(), which the saver treats as nothing chosen when empty. Lists give currentText, so a
    // leading empty entry yields an empty name.
    SettingsEdits e;
    e.CurrentPrinterName = m_cbPrinters->currentText();
    e.LineFeedBetweenTickets = m_ebLineFeedBetweenTickets->text();
    e.PrinterFontsize = m_ebPrinterFontSize->text();
    e.PrinterHorizontalScale = m_ebPrinterHorizontalScale->text();
    for (int i = 1; i <= 6; ++i) {
        e.CustomLabel[i] = m_ebCustomLabel[i]->text();
    }
    e.TicketType = m_ticketType->value();
    e.FooterMessages = m_meFooterMessage->toPlainText();
    e.PricingMode = m_pricing->value();
    e.PricePerTicket = m_ebPricePerticket->text();
    e.DontPrompttoCreateNewVehicle = m_ckDontPrompttoCreateNewVehicle->isChecked();
    e.StockLevelControl = m_ckStockLevelControl->isChecked();
    e.CurrencySymbol = m_currency->value();
    e.Units = m_units->value();
    e.PasswordEnabled = m_ckPasswordEnabled->isChecked();
    e.OperatorSignIn = m_ckOperatorSignIn->isChecked();
    for (int scale = 1; scale <= 2; ++scale) {
        e.ScaleMakeModel[scale] = m_cbScaleTypes[scale]->currentText();
        e.ScalePort[scale] = m_scalePort[scale]->value();
        e.ScaleBaudRate[scale] = m_scaleBaud[scale]->value();
        // The camera boxes share the scale loop since both run from 1 to 2.
        e.CameraSnapshotURL[scale] = m_ebCameraSnapshotURL[scale]->text();
        e.CameraPassword[scale] = m_ebCameraPassword[scale]->text();
    }
    e.PictureKeepDays = m_ebPictureKeepDays->text();
    for (int i = 1; i <= 8; ++i) {
        e.VesselProduct[i] = m_cbVesselProduct[i]->currentText();
        e.VesselCapacity[i] = m_ebVesselCapacity[i]->text();
    }
    e.OwnerName = m_ebOwnerName->text();
    e.OwnerInfo1 = m_ebOwnerInfo1->text();
    e.OwnerInfo2 = m_ebOwnerInfo2->text();
    e.WeighbridgeNo = m_ebWeighbridgeNo->text();
    e.CompanyNo = m_ebCompanyNo->text();
    for (int i = 1; i <= 20; ++i) {
        e.HotkeyCaption[i] = m_ebCaption[i]->text();
    }
    e.CustomerName = m_ebCustomerNAme->text();
    e.PrintTaxInvoiceOnReceipt = m_ckPrintTaxInvoiceOnReceipt->isChecked();
    e.HeaderLines = m_meHeader->toPlainText();
    e.FooterLines = m_meFooter->toPlainText();
    e.AutomaticRecieptPrint = m_ckAutomaticRecieptPrinting->isChecked();
    e.ReceiptPrinterName = m_cbPrinterName->currentText();
    e.RecieptFontSize = m_ebFontSize->text();
    e.ReceiptHorizontalScale = m_ebReceiptHorizontalScale->text();
    e.ReceiptVerticalScale = m_ebReceiptVerticalScale->text();
    e.CrossingThreshold = m_ebCrossingThreshold->text();
    e.ReceiptPrinterFont = m_cbReceiptPrinterFont->currentText();
    e.CurrentReceiptNo = m_ebReceiptNo->text();
    e.DrawerPort = m_cbDrawerPort->currentText();
    e.DirectDrawerConnection = m_ckDirectDrawerConnection->isChecked();
    e.DrawerOpenSequence = m_ebDrawerOpenSequence->text();
    e.DriverPrinterName = m_cbDriverPrinter->currentText();
    e.DriverCodeLength = m_ebDriverCodeLength->text();
    e.ScannerPort = m_scannerPort->value();
    e.ScannerBaudRate = m_scannerBaud->value();
    return e;
}

void TfmSettings::btDoneClick()
{
    // The sign-in check below applies only when sign-in is being turned on; when Settings already
    // has it on, the save goes ahead.
    SettingsEdits edits = currentEdits();
    // Sign-in with nobody able to manage it would lock the site out.
    if (edits.OperatorSignIn && !Settings.OperatorSignIn &&
        !OperatorRegister(m_database).anyActive(AccessLevel::Manager)) {
        ShowMessageBox(QStringLiteral("Operators can sign in only once there is an active "
                                      "Manager: add one in the Operators window first.\n"
                                      "Nothing was saved."));
        return;
    }
    // The file store lives until the end of this click. SettingsChangeLog is handed to the saver
    // in its place, and its changes() are logged to the database only after a successful save.
    const std::unique_ptr<SettingsStore> file = OpenSettingsStore();
    SettingsChangeLog store(*file);
    const SaveOutcome outcome = SaveSettingsEdits(edits, store, Settings);
    // These are written back before the outcome is checked, so the "10" and "1" defaults
    // SaveSettingsEdits put into blank boxes show even when the save is refused.
    m_ebFontSize->setText(edits.RecieptFontSize);
    m_ebReceiptHorizontalScale->setText(edits.ReceiptHorizontalScale);
    m_ebReceiptVerticalScale->setText(edits.ReceiptVerticalScale);
    // On success the dialog closes with accept. On failure it stays open with the typed values in
    // place and Settings unchanged.
    if (outcome.status == SaveOutcome::Status::Saved) {
        RecordSettingsSaved(m_database, store.changes());
        accept();
        return;
    }
    ShowMessageBox(outcome.message);
    // A store failure names no field, so focus stays where it was.
    if (!outcome.field.isEmpty()) {
        focusField(outcome.field);
    }
}

void TfmSettings::focusField(const QString& objectName)
{
    // Only QLineEdit children are searched, which covers every object name in the saver's number
    // table; an unknown name does nothing.
    auto* field = findChild<QLineEdit*>(objectName);
    if (!field) {
        return;
    }
    // The tab holding the box is brought forward before it takes focus, and selectAll lets the
    // operator type over the refused text.
    for (int i = 0; i < m_pcSettings->count(); ++i) {
        if (m_pcSettings->widget(i)->isAncestorOf(field)) {
            m_pcSettings->setCurrentIndex(i);
        }
    }
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TfmSettings::openSubWindow(const std::function<void(QWidget*)>& action,
                                const QString& function)
{
    // function serves only to name the missing action in the message.
    if (!action) {
        ShowMessageBox(QStringLiteral("\"%1\" is not installed in this program.").arg(function));
        return;
    }
    action(this);
    // After the action returns, fields are reloaded so they show Settings as it stands after the
    // sub-window.
    FormActivate();
}

void TfmSettings::btChangePasswordClick()
{
    // Goes through openSubWindow for the reload afterwards; this lambda is never empty, so the
    // "not installed" message cannot appear for it.
    openSubWindow(
        [this](QWidget* parent) {
            // Logged, so every attempt is on record and refusals slow down
            // across restarts and workstations.
            PasswordLog log(m_database);
            AskPassword(QStringLiteral("Set"), QStringLiteral("Supervisor"), &log, parent);
        },
        QStringLiteral("Change Password"));
}

void TfmSettings::btRemoveOldPicturesClick()
{
    // Checked against the same range the saver uses, but read from the box directly, so the number
    // may not be saved yet.
    const std::optional<int> days = IntegerFromText(m_ebPictureKeepDays->text());
    if (!days || !SettingRanges::PictureKeepDays.contains(*days)) {
        ShowMessageBox(QStringLiteral("\"Keep Pictures (days)\" must be a whole number from %1 "
                                      "to %2; \"%3\" is not.\nNo picture was removed.")
                           .arg(SettingRanges::PictureKeepDays.lowest)
                           .arg(SettingRanges::PictureKeepDays.highest)
                           .arg(m_ebPictureKeepDays->text()));
        focusField(QStringLiteral("ebPictureKeepDays"));
        return;
    }
    // Nothing is removed unless the operator answers yes.
    if (!AskQuestion(QStringLiteral("Remove every camera picture taken more than %1 days ago?\n"
                                    "Removed pictures cannot be brought back.")
                         .arg(*days),
                     QStringLiteral("YN"))) {
        return;
    }
    try {
        // The count and cut-off from removeOlderThan are reported, with the cut-off converted to
        // local time and shown in the locale's short format. Any std::exception is shown along
        // with the fact that nothing was removed.
        const PictureRemoval removal = PictureStore(m_database).removeOlderThan(*days);
        ShowMessageBox(
            QStringLiteral("%1 picture(s) taken before %2 were removed.")
                .arg(removal.count)
                .arg(QLocale().toString(removal.cutOff.toLocalTime(), QLocale::ShortFormat)));
    } catch (const std::exception& error) {
        ShowMessageBox(QStringLiteral("No picture was removed:\n%1").arg(ExceptionText(error)));
    }
}

void TfmSettings::btUpdateProgramClick()
{
    // Adds a column older databases lack; where it exists already the
    // server's refusal is expected and nothing is shown.
    try {
        // Success shows nothing either; the dialog stays as it is.
        m_database.execute(UpdateProgramStatement);
    } catch (const std::exception&) {
    }
}

} // namespace kv
