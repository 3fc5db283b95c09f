#pragma once

#include "settings_edits.h"
#include "settings_window_actions.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kv {

class Database;
class RadioChoice;

// "Settings": every setting of the program on eight tabs. "Done" saves them
// all into the settings store and the running program at once; the other
// buttons open the windows of the parts they configure. Each time the window
// is shown, and each time one of those windows closes, the controls of the
// frequently changed settings show the stored values again.
class TfmSettings final : public QDialog
{
    Q_OBJECT
public:
    TfmSettings(Database& database, SettingsWindowActions actions, QWidget* parent = nullptr);
    ~TfmSettings() override;

    // The statement "Update Program" runs.
    static const QString UpdateProgramStatement;

    // What the controls hold now.
    SettingsEdits currentEdits() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildScalesTab();
    QWidget* buildVisualizationTab();
    QWidget* buildOwnerTab();
    QWidget* buildItemsTab();
    QWidget* buildHotkeysTab();
    QWidget* buildReceiptTab();
    QWidget* buildDriverStationTab();
    QGroupBox* buildPortGroup(const QString& title, const QString& prefix, RadioChoice*& ports,
                              RadioChoice*& bauds, QWidget* parent);
    QGroupBox* buildCamerasGroup(QWidget* parent);

    void FormCreate();
    void FormActivate();
    void fillScaleTypeLists();
    void fillVesselProductLists();
    // Runs a sub-window's action; the controls show the stored values after.
    void openSubWindow(const std::function<void(QWidget*)>& action, const QString& function);
    void focusField(const QString& objectName);

    void btDoneClick();
    void btChangePasswordClick();
    void btUpdateProgramClick();
    // Removes the pictures older than the days in the box, after a question.
    void btRemoveOldPicturesClick();

    Database& m_database;
    SettingsWindowActions m_actions;
    QTabWidget* m_pcSettings = nullptr;

    // "General"
    QComboBox* m_cbPrinters = nullptr;
    QLineEdit* m_ebLineFeedBetweenTickets = nullptr;
    QLineEdit* m_ebPrinterFontSize = nullptr;
    QLineEdit* m_ebPrinterHorizontalScale = nullptr;
    std::array<QLineEdit*, 7> m_ebCustomLabel{};
    RadioChoice* m_ticketType = nullptr;
    QPlainTextEdit* m_meFooterMessage = nullptr;
    RadioChoice* m_pricing = nullptr;
    QLineEdit* m_ebPricePerticket = nullptr;
    QCheckBox* m_ckDontPrompttoCreateNewVehicle = nullptr;
    QCheckBox* m_ckStockLevelControl = nullptr;
    RadioChoice* m_currency = nullptr;
    RadioChoice* m_units = nullptr;
    QCheckBox* m_ckPasswordEnabled = nullptr;
    QCheckBox* m_ckOperatorSignIn = nullptr;
    // "Scales"
    std::array<QComboBox*, 3> m_cbScaleTypes{};
    std::array<RadioChoice*, 3> m_scalePort{};
    std::array<RadioChoice*, 3> m_scaleBaud{};
    std::array<QLineEdit*, 3> m_ebCameraSnapshotURL{};
    std::array<QLineEdit*, 3> m_ebCameraPassword{};
    QLineEdit* m_ebPictureKeepDays = nullptr;
    // "Visualization"
    std::array<QComboBox*, 9> m_cbVesselProduct{};
    std::array<QLineEdit*, 9> m_ebVesselCapacity{};
    // Owner details
    QLineEdit* m_ebOwnerName = nullptr;
    QLineEdit* m_ebOwnerInfo1 = nullptr;
    QLineEdit* m_ebOwnerInfo2 = nullptr;
    QLineEdit* m_ebWeighbridgeNo = nullptr;
    QLineEdit* m_ebCompanyNo = nullptr;
    // "Items"
    QTableView* m_dbgHotkeys = nullptr;
    // "Hokeys"
    std::array<QLineEdit*, 21> m_ebCaption{};
    // "Receipt"
    QLineEdit* m_ebCustomerNAme = nullptr;
    QCheckBox* m_ckPrintTaxInvoiceOnReceipt = nullptr;
    QPlainTextEdit* m_meHeader = nullptr;
    QPlainTextEdit* m_meFooter = nullptr;
    QCheckBox* m_ckAutomaticRecieptPrinting = nullptr;
    QComboBox* m_cbPrinterName = nullptr;
    QLineEdit* m_ebFontSize = nullptr;
    QLineEdit* m_ebReceiptHorizontalScale = nullptr;
    QLineEdit* m_ebReceiptVerticalScale = nullptr;
    QLineEdit* m_ebCrossingThreshold = nullptr;
    QComboBox* m_cbReceiptPrinterFont = nullptr;
    QLineEdit* m_ebReceiptNo = nullptr;
    QComboBox* m_cbDrawerPort = nullptr;
    QCheckBox* m_ckDirectDrawerConnection = nullptr;
    QLineEdit* m_ebDrawerOpenSequence = nullptr;
    // "Driver Station"
    QComboBox* m_cbDriverPrinter = nullptr;
    QLineEdit* m_ebDriverCodeLength = nullptr;
    RadioChoice* m_scannerPort = nullptr;
    RadioChoice* m_scannerBaud = nullptr;
};

} // namespace kv
