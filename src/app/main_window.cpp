/*
 * Builds and runs the program's main window. A menu bar and two large buttons open modal windows
 * on the shared database, and the status bar shows the signed-in operator and today's count of
 * unweighed crossings. FormCreate must run first: it loads the settings into the shared Settings,
 * connects the database, prepares the tickets query, opens a second connection for the crossing
 * count, and starts a timer and a low-priority list-index thread. SignInAtStart then applies
 * operator sign-in through an access gate owned by the window, which also guards the operators,
 * settings, restore and audit entries.
 */
#include "main_window.h"

#include "access/operator_access_gate.h"
#include "access/operators_window.h"
#include "application.h"
#include "audit/audit_window.h"
#include "backup/backup_dialogs.h"
#include "config/settings.h"
#include "config/settings_store.h"
#include "console_platform.h"
#include "core/errors.h"
#include "core/shared_state.h"
#include "core/timing.h"
#include "crossings/crossing_list_window.h"
#include "db/crossing_store.h"
#include "db/database.h"
#include "db/database_setup.h"
#include "db/list_index_builder.h"
#include "db/query_builders.h"
#include "help_window.h"
#include "registers/clients_window.h"
#include "registers/products_window.h"
#include "registers/trucks_window.h"
#include "reports/printer_index.h"
#include "reports/report_window.h"
#include "sales/assign_hotkeys_window.h"
#include "sales/hotkey_select_window.h"
#include "sales/sale_lines.h"
#include "scale/scale_input.h"
#include "scale/serial_port.h"
#include "setup/interactive_connect.h"
#include "setup/settings_window.h"
#include "tickets/ticket_database_window.h"
#include "tickets/ticket_window.h"
#include "ui/access_gate.h"
#include "ui/colors.h"
#include "ui/presenter.h"
#include "vessels/view_vessels_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace kv {

namespace {

// The action is a child of the given widget, so it is deleted with it; the widget is the menu bar
// itself for top-level entries.
QAction* addEntry(QWidget* menu, const QString& objectName, const QString& caption, bool enabled)
{
    auto* entry = new QAction(caption, menu);
    entry->setObjectName(objectName);
    entry->setEnabled(enabled);
    menu->addAction(entry);
    return entry;
}

} // namespace

TfmMain::TfmMain(QWidget* parent)
    : QMainWindow(parent), m_database(std::make_unique<Database>()),
      m_recorderDatabase(std::make_unique<Database>(QStringLiteral("RecorderConnection")))
{
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Kelvamoran - Main Screen"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainClient"));
    central->setAutoFillBackground(true);
    QPalette colours = central->palette();
    colours.setColor(QPalette::Window, WindowBlueGrey());
    central->setPalette(colours);
    setCentralWidget(central);
    // The lambda reads the shared Settings when it is called, not now, so it gives the value
    // current at that time, including the one FormCreate loads later.
    m_access =
        std::make_unique<OperatorAccessGate>(*m_database, [] { return Settings.OperatorSignIn; });
    // Installed as the program-wide gate that RequestAccess goes through; the destructor removes
    // it again.
    InstallAccessGate(m_access.get());
    buildMenu();
    buildButtons();
    m_laOperator = new QLabel(this);
    m_laOperator->setObjectName(QStringLiteral("laOperator"));
    statusBar()->addPermanentWidget(m_laOperator);
    m_btUnweighedCrossings = new QPushButton(this);
    m_btUnweighedCrossings->setObjectName(QStringLiteral("btUnweighedCrossings"));
    m_btUnweighedCrossings->setFlat(true);
    // Stays hidden until a count succeeds, so a failed first query shows nothing and never a
    // made-up zero.
    m_btUnweighedCrossings->hide();
    statusBar()->addWidget(m_btUnweighedCrossings);
    connect(m_btUnweighedCrossings, &QPushButton::clicked, this, &TfmMain::openUnweighedCrossings);
    m_crossingCount = new QTimer(this);
    // Only set up here; FormCreate starts it after the first count.
    m_crossingCount->setInterval(CrossingCountInterval);
    connect(m_crossingCount, &QTimer::timeout, this, &TfmMain::showUnweighedCrossings);
    m_cmScanner = new TSerialPort(this);
    m_cmScanner->setObjectName(QStringLiteral("cmScanner"));
    m_cmScanner->setOnRxChar([](TSerialPort&, int) {}); // the scanner's data is not used
}

TfmMain::~TfmMain()
{
    // Uninstalls only when the installed gate is still this window's, so a gate installed since
    // then stays in place.
    if (CurrentAccessGate() == m_access.get()) {
        InstallAccessGate(nullptr);
    }
}

void TfmMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Entries whose windows are not in the program yet stay disabled.
    QAction* trucks = addEntry(bar, QStringLiteral("Trucks1"), QStringLiteral("&Trucks"), true);
    connect(trucks, &QAction::triggered, this, &TfmMain::Trucks1Click);
    QAction* clients =
        addEntry(bar, QStringLiteral("Customers1"), QStringLiteral("&Clients "), true);
    connect(clients, &QAction::triggered, this, &TfmMain::Customers1Click);
    QMenu* products = bar->addMenu(QStringLiteral("&Products"));
    products->setObjectName(QStringLiteral("Products1"));
    // The menu and its bar entry both carry the name, so either can be found by it.
    products->menuAction()->setObjectName(QStringLiteral("Products1"));
    QAction* productEntry = addEntry(products, QStringLiteral("ProductEntryandEditing1"),
                                     QStringLiteral("Product Entry and Editing"), true);
    connect(productEntry, &QAction::triggered, this, &TfmMain::ProductEntryandEditing1Click);
    QAction* vessels = addEntry(products, QStringLiteral("VesselVisualization1"),
                                QStringLiteral(" Visualization"), true);
    connect(vessels, &QAction::triggered, this, &TfmMain::VesselVisualization1Click);
    QAction* ticketing =
        addEntry(bar, QStringLiteral("Ticketing1"), QStringLiteral("Tic&keting"), true);
    connect(ticketing, &QAction::triggered, this, &TfmMain::Ticketing1Click);
    QAction* reports = addEntry(bar, QStringLiteral("Exit1"), QStringLiteral("&Reports"), true);
    connect(reports, &QAction::triggered, this, &TfmMain::openReports);
    QMenu* databases = bar->addMenu(QStringLiteral("&Databases"));
    databases->setObjectName(QStringLiteral("TicketDatabase1"));
    databases->menuAction()->setObjectName(QStringLiteral("TicketDatabase1"));
    // Both entries open the one table browser, told which table to list.
    for (const auto& [entryName, tableName] :
         {std::pair{"ickets1", "Tickets"}, std::pair{"Items1", "Items"}}) {
        const QString table = QLatin1String(tableName);
        QAction* entry = addEntry(databases, QLatin1String(entryName), table, true);
        // The table name is captured by value; each triggering builds a new modal browser that is
        // destroyed when it closes.
        connect(entry, &QAction::triggered, this, [this, table] {
            TfmTicketDatabase browser(*m_database, table, this);
            browser.exec();
        });
    }
    QAction* audit =
        addEntry(databases, QStringLiteral("AuditTrail1"), QStringLiteral("Audit Trail"), true);
    connect(audit, &QAction::triggered, this, &TfmMain::openAuditTrail);
    QAction* settings =
        addEntry(bar, QStringLiteral("Settings1"), QStringLiteral("&Settings"), true);
    connect(settings, &QAction::triggered, this, &TfmMain::Settings1Click);
    QAction* operators =
        addEntry(bar, QStringLiteral("Operators1"), QStringLiteral("&Operators"), true);
    connect(operators, &QAction::triggered, this, &TfmMain::Operators1Click);
    QAction* help = addEntry(bar, QStringLiteral("Help1"), QStringLiteral("&Help"), true);
    connect(help, &QAction::triggered, this, &TfmMain::Help1Click);
    QAction* exit = addEntry(bar, QStringLiteral("Exit2"), QStringLiteral("E&xit     "), true);
    connect(exit, &QAction::triggered, this, &TfmMain::Exit2Click);
    QAction* signOut = addEntry(bar, QStringLiteral("SignOut1"), QStringLiteral("Sign O&ut"), true);
    // Hidden here; showOperator shows it once sign-in is on and an operator is signed in.
    signOut->setVisible(false);
    connect(signOut, &QAction::triggered, this, &TfmMain::SignOut1Click);
}

void TfmMain::buildButtons()
{
    QFont large(QStringLiteral("Arial"));
    large.setPixelSize(16);
    large.setBold(true);
    m_xpButton1 = new QPushButton(QStringLiteral("Ticketing"), centralWidget());
    m_xpButton1->setObjectName(QStringLiteral("xpButton1"));
    // Placed at fixed positions in the central widget, which has no layout.
    m_xpButton1->setGeometry(8, 8, 119, 59);
    m_xpButton1->setFont(large);
    connect(m_xpButton1, &QPushButton::clicked, this, &TfmMain::Ticketing1Click);
    m_xpButton2 = new QPushButton(QStringLiteral("Hotkeys"), centralWidget());
    m_xpButton2->setObjectName(QStringLiteral("xpButton2"));
    m_xpButton2->setGeometry(8, 75, 117, 59);
    m_xpButton2->setFont(large);
    // Counter sales: an empty sale on the hotkey touch screen.
    connect(m_xpButton2, &QPushButton::clicked, this, [this] {
        // The sale exists only while the hotkey window is open; nothing here keeps it afterwards.
        SaleLineTable sale;
        TfmHotkeySelect hotkeys(database(), sale, this);
        hotkeys.exec();
    });
}

QAction* TfmMain::action(const QString& objectName) const
{
    // Null when no action has that name; showOperator relies on the SignOut1 entry that buildMenu
    // creates.
    return findChild<QAction*>(objectName);
}

bool TfmMain::FormCreate(const std::function<void()>& settingsLoaded)
{
    std::unique_ptr<SettingsStore> store = OpenSettingsStore();
    // A damaged settings file is reported before loading, with the copy the store kept, and
    // loading goes on with defaults.
    if (!store->damagedCopy().isEmpty()) {
        ShowMessageBox(QStringLiteral("The settings file could not be read.\n"
                                      "It was kept as %1\n"
                                      "The program starts with default settings.")
                           .arg(store->damagedCopy()));
    }
    const LoadSettingsResult loaded = LoadSettings(*store);
    Settings = loaded.settings;
    // One message covers both a write that failed during loading and a store that cannot be
    // written at all.
    if (loaded.writeFailed || !store->isWritable()) {
        ShowMessageBox(QStringLiteral("Unable to write to system registry"));
    }
    // Worked out after the settings are loaded, so it follows the stored printer name.
    PrinterIndex = PrinterIndexOf(Settings.CurrentPrinterName);
    // The callback runs after the settings are loaded and before any connection is tried.
    if (settingsLoaded) {
        settingsLoaded();
    }

    // An error of a set-up statement ends the set-up here; it is shown and the
    // main window opens all the same.
    try {
        // False only when no connection was made; every failure after this point is shown and
        // still returns true.
        if (!SetupDatabases()) {
            return false;
        }
        SqlQuery& tickets = m_database->tbTickets();
        BuildRangeQuery(tickets, QStringLiteral("Tickets"), QStringLiteral("DATE"), {}, {}, {}, {});
        // Custom columns 1 to 6 take their captions from the settings, with CustomLabel indexed
        // from 1 here.
        for (int i = 1; i <= 6; ++i) {
            tickets.setDisplayLabel(QStringLiteral("CUSTOM%1").arg(i), Settings.CustomLabel[i]);
        }
        // Set before the second connection and the first count, so a failure in those still leaves
        // the tables counted as ready.
        m_tablesReady = true;
        try {
            m_recorderDatabase->open(m_database->parameters());
        } catch (const std::exception& error) {
            // The crossings and pictures say so in the diagnostics and try again.
            qWarning().noquote() << QStringLiteral("No second connection for the crossings and "
                                                   "the camera pictures: %1")
                                        .arg(ExceptionText(error));
        }
        // Counts straight away instead of waiting a whole timer interval for the first figure.
        showUnweighedCrossings();
        m_crossingCount->start();
        m_listIndexes = std::make_unique<ListIndexBuilder>(m_database->parameters());
        // Low priority so the index building yields to the window's thread.
        m_listIndexes->start(QThread::LowPriority);
    } catch (const std::exception& error) {
        // Shown the same way as an exception that escapes an event handler.
        ShowDefaultError(error);
    }
    return true;
}

bool TfmMain::SetupDatabases()
{
    ConnectOptions options = InteractiveConnectOptions(this);
    if (UnattendedStart()) {
        options.showConnectionWindow = nullptr; // nobody is there to fill it in
    }
    return kv::SetupDatabases(*m_database, options);
}

bool TfmMain::SignInAtStart()
{
    showOperator();
    // Without sign-in the window opens at once; showOperator has already hidden the operator label
    // and the sign-out entry.
    if (!Settings.OperatorSignIn) {
        return true;
    }
    // Refused before any sign-in window opens, so an unattended start ends instead of waiting.
    if (UnattendedStart()) {
        // Nobody is there to sign in, and no window may wait for them.
        ShowMessageBox(QStringLiteral("Operators sign in at this site: an unattended start "
                                      "cannot sign anyone in."));
        return false;
    }
    // False when nobody signs in, so the caller can end the start.
    const bool signedIn = m_access->signIn(this);
    showOperator();
    return signedIn;
}

void TfmMain::showOperator()
{
    const bool signingIn = Settings.OperatorSignIn;
    // Both the entry and the label need sign-in on and someone signed in, e.g. an operator still
    // signed in after sign-in was turned off sees neither.
    action(QStringLiteral("SignOut1"))->setVisible(signingIn && m_access->signedIn());
    const std::optional<SignedInOperator>& who = m_access->signedIn();
    m_laOperator->setText(
        who ? QStringLiteral("Operator: %1 (%2)").arg(who->name, AccessLevelName(who->level))
            : QString());
    m_laOperator->setVisible(signingIn && who);
}

void TfmMain::showUnweighedCrossings()
{
    // Counts from midnight today to midnight tomorrow; Clock::now() is read again as the moment
    // the count is made.
    const QDate today = Clock::now().date();
    int count = 0;
    try {
        // Uses the second connection when it is open, else the main one.
        Database& database = m_recorderDatabase->isOpen() ? *m_recorderDatabase : *m_database;
        count = CrossingStore(database).countUnweighed(today.startOfDay(),
                                                       today.addDays(1).startOfDay(), Clock::now());
    } catch (const std::exception&) {
        // The count shows again once the server answers; the windows tell of the loss.
        return;
    }
    m_btUnweighedCrossings->setText(QStringLiteral("Unweighed crossings today: %1").arg(count));
    m_btUnweighedCrossings->setStyleSheet(
        count > 0 ? QStringLiteral("color: red; font-weight: bold") : QString());
    m_btUnweighedCrossings->show();
}

void TfmMain::openUnweighedCrossings()
{
    TfmCrossings crossings(*m_database, true, this);
    crossings.exec();
    // Recounts as soon as the crossings window closes, without waiting for the timer.
    showUnweighedCrossings();
}

void TfmMain::SignOut1Click()
{
    m_access->signOut();
    showOperator();
    // The next operator signs in at once; nobody signing in ends the program.
    if (!m_access->signIn(this)) {
        // Set before exiting so closeEvent does not ask about a backup.
        m_terminating = true;
        QApplication::exit(0);
    }
    showOperator();
}

void TfmMain::Operators1Click()
{
    // The grant is kept in scope until the operators window closes; no grant means the window does
    // not open.
    const std::unique_ptr<AccessGrant> grant = RequestAccess(GuardedAction::ManageOperators, this);
    if (!grant) {
        return;
    }
    TfmOperators operators(*m_database, this);
    operators.exec();
}

void TfmMain::FormActivate()
{
    // Read again at each activation, so a change of units in the settings window applies as soon
    // as the main window is active again.
    WeightFormat = WeightFormatFor(Settings.Units);
    DriverCodeEntered = false;
}

void TfmMain::changeEvent(QEvent* event)
{
    // Only gaining activation counts; losing it does nothing here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
    QMainWindow::changeEvent(event);
}

void TfmMain::AskForBackup()
{
    if (AskQuestion(QStringLiteral("Backup Files"), QStringLiteral("YN"))) {
        BackupTables(*m_database, this, 11);
    }
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // The Exit entry has already asked, and a sign-out with nobody signing in skips the question,
    // so both set m_terminating first.
    if (!m_terminating) {
        AskForBackup();
    }
    event->accept();
}

void TfmMain::Exit2Click()
{
    AskForBackup();
    m_terminating = true;
    // QApplication::exit ends the message loop; closeEvent then sees m_terminating and does not
    // ask again.
    QApplication::exit(0);
}

void TfmMain::ConnectScanner()
{
    static const QStringList ports = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4")};
    // Settings hold the port as "1" to "4", and its position 0 to 3 is cast to the port type, e.g.
    // "3" gives 2; any other value leaves the port as it was.
    const qsizetype port = ports.indexOf(Settings.ScannerPort);
    if (port >= 0) {
        m_cmScanner->setPort(static_cast<TPortType>(port));
    }
    static const std::pair<const char*, TBaudRate> rates[] = {{"1200", TBaudRate::br1200},
                                                              {"2400", TBaudRate::br2400},
                                                              {"4800", TBaudRate::br4800},
                                                              {"9600", TBaudRate::br9600},
                                                              {"19200", TBaudRate::br19200}};
    // A rate not in the table leaves the port's rate as it was.
    for (const auto& [text, rate] : rates) {
        if (Settings.ScannerBaudRate == QLatin1String(text)) {
            m_cmScanner->setBaudRate(rate);
        }
    }
    try {
        // A port that cannot be opened is reported and ticketing goes on without the scanner.
        m_cmScanner->Open();
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("Unable to Connect to Scanner Port"));
    }
}

void TfmMain::PrepareTicketing()
{
    TruckWindowCaller = 2;
    SetUpScale(1);
    // NONE in the settings means no scanner is connected at all.
    if (Settings.ScannerPort != QLatin1String("NONE")) {
        ConnectScanner();
    }
}

void TfmMain::Ticketing1Click()
{
    PrepareTicketing();
    TfmTicket ticketing(*m_database, this);
    // The ticketing window uses the main window's scanner port, which the main window keeps
    // owning.
    ticketing.setScannerPort(m_cmScanner);
    // Each ticket saved while ticketing is open is passed on through this window's ticketSaved.
    connect(&ticketing, &TfmTicket::ticketSaved, this, &TfmMain::ticketSaved);
    ticketing.exec();
}

void TfmMain::Trucks1Click()
{
    TruckWindowCaller = 1;
    TfmTrucks trucks(*m_database, this);
    trucks.exec();
}

void TfmMain::Customers1Click()
{
    TfmClients clients(*m_database, this);
    clients.exec();
}

void TfmMain::ProductEntryandEditing1Click()
{
    TfmProducts products(*m_database, this);
    products.exec();
}

void TfmMain::Settings1Click()
{
    // Without a grant for changing settings the window does not open.
    const std::unique_ptr<AccessGrant> grant = RequestAccess(GuardedAction::ChangeSettings, this);
    if (!grant) {
        return;
    }
    SettingsWindowActions actions = DefaultSettingsWindowActions();
    // Hotkey assignment and restore are handed to the settings window as actions, so it opens them
    // with itself as parent.
    actions.assignHotkeys = [this](QWidget* parent) {
        TfmAssignHotkeys hotkeys(*m_database, parent);
        hotkeys.exec();
    };
    actions.restoreFromBackups = [this](QWidget* parent) {
        // Restoring needs its own grant on top of the one for settings; refused, nothing is
        // restored.
        if (const std::unique_ptr<AccessGrant> restore =
                RequestAccess(GuardedAction::RestoreTable, parent)) {
            RestoreTable(*m_database, parent);
        }
    };
    TfmSettings settings(*m_database, std::move(actions), this);
    settings.exec();
}

void TfmMain::openReports()
{
    TfmReport reports(*m_database, this);
    reports.exec();
}

void TfmMain::openAuditTrail()
{
    // Without a grant for the audit trail the window does not open.
    const std::unique_ptr<AccessGrant> grant = RequestAccess(GuardedAction::ViewAuditTrail, this);
    if (!grant) {
        return;
    }
    TfmAudit audit(*m_database, this);
    audit.exec();
}

void TfmMain::VesselVisualization1Click()
{
    TfmViewVessels vessels(*m_database, this);
    vessels.exec();
}

void TfmMain::Help1Click()
{
    // The help file is looked up each time, so a file added while the program runs is found.
    TfmHelp help(CurrentHelpFile(), this);
    help.exec();
}

} // namespace kv
