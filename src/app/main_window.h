#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTimer;

namespace kv {

class Database;
class ListIndexBuilder;
class OperatorAccessGate;
class SettingsStore;
class TSerialPort;

// The main window: menu and the two large buttons from which every other
// window opens, owner of what those windows share.
class TfmMain final : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    // Loads the settings (then calls settingsLoaded, which closes the splash
    // window) and prepares the database. False when the program must end.
    bool FormCreate(const std::function<void()>& settingsLoaded = {});
    void FormActivate();

    // Connects and prepares the database (step 4 of FormCreate). False when
    // no connection could be made and the program must end.
    bool SetupDatabases();
    // The connection and shared queries the windows opened from here use.
    Database& database() { return *m_database; }
    // A second connection for what is written while the windows work: the
    // crossings and the camera pictures. Their statements must never run inside
    // a transaction a window holds open (a ticket's save waiting for its print).
    // Opened once the tables are ready; until then it is not open.
    Database& recorderDatabase() { return *m_recorderDatabase; }
    // Whether the start-up found or created the tables; false after it failed.
    bool tablesReady() const { return m_tablesReady; }

    // Where operators sign in, asks who is signing in; false when nobody did
    // and the program must end.
    bool SignInAtStart();
    // Who may do what; installed for every window while this one lives.
    OperatorAccessGate& access() { return *m_access; }
    // "Audit Trail": the audit window, modal, for a Manager.
    void openAuditTrail();

    // Asks "Backup Files" once on the way out; runs the backup on Yes.
    void AskForBackup();

    // "Unweighed crossings today: N" on the status bar, red while N > 0; read
    // again now (the count also refreshes itself every CrossingCountInterval).
    void showUnweighedCrossings();
    QPushButton* unweighedCrossingsButton() const { return m_btUnweighedCrossings; }
    // The list of today's unweighed crossings, modal.
    void openUnweighedCrossings();
    static constexpr int CrossingCountInterval = 15000;

    QAction* action(const QString& objectName) const;
    QPushButton* ticketingButton() const { return m_xpButton1; }
    QPushButton* hotkeysButton() const { return m_xpButton2; }

    // The bar-code scanner port; opened by the ticketing command, its data unused.
    TSerialPort& cmScanner() { return *m_cmScanner; }
    // Applies the scanner settings to cmScanner and opens it; a port that
    // does not open is reported and the caller goes on.
    void ConnectScanner();
    // What "Ticketing" does before the ticket window opens: scale 1 is set
    // up and, unless ScannerPort is "NONE", the scanner port is opened.
    void PrepareTicketing();

signals:
    // A ticket was stored in a ticket window opened from here.
    void ticketSaved(const QString& ticketNo, int scaleNumber);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMenu();
    void buildButtons();
    void Exit2Click();
    void Help1Click();
    void Ticketing1Click();
    void Trucks1Click();
    void Customers1Click();
    void ProductEntryandEditing1Click();
    void Settings1Click();
    // The "&Reports" entry (its object name "Exit1" is the one the menu is known by).
    void openReports();
    void VesselVisualization1Click();
    void Operators1Click();
    void SignOut1Click();
    // The signed-in operator on the status bar, and sign-out where it applies.
    void showOperator();

    QPushButton* m_xpButton1 = nullptr;
    QPushButton* m_xpButton2 = nullptr;
    bool m_terminating = false;
    bool m_tablesReady = false;
    TSerialPort* m_cmScanner = nullptr;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Database> m_recorderDatabase;
    // Builds the ticket list's indexes while the program is in use.
    std::unique_ptr<ListIndexBuilder> m_listIndexes;
    std::unique_ptr<OperatorAccessGate> m_access;
    QLabel* m_laOperator = nullptr;
    QPushButton* m_btUnweighedCrossings = nullptr;
    QTimer* m_crossingCount = nullptr;
};

} // namespace kv
