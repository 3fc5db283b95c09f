#pragma once

#include "ticket_form.h"
#include "ticket_lookups.h"
#include "ticket_printout.h"
#include "ticket_store.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace kv {

class Database;
class TSerialPort;

// "Ticketing": the operator weighs vehicles here. The live weight feeds the
// gross (or tare) box every second; the registration looks the vehicle up,
// and the buttons accept, save, print, reprint and cancel tickets. Saving and
// numbering live in TicketStore, the registers in TicketLookups.
class TfmTicket final : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTicket(Database& database, QWidget* parent = nullptr);
    ~TfmTicket() override;

    const QString& TicketMode() const { return m_ticketMode; }
    const QString& WeighType() const { return m_weighType; }
    bool ContentsOnly() const { return m_contentsOnly; }
    int ScaleNumber() const { return m_scaleNumber; }
    bool LiveToTare() const { return m_liveToTare; }
    const QString& TruckDriver() const { return m_truckDriver; }
    bool SkipNextActivate() const { return m_skipNextActivate; }
    void setSkipNextActivate(bool on) { m_skipNextActivate = on; }

    // The scanner port the main window opened; closed when this window closes.
    void setScannerPort(TSerialPort* port) { m_scannerPort = port; }
    // Prints one ticket; the output engine's ticket printout unless replaced.
    void setPrinter(TicketStore::Printer printer) { m_printer = std::move(printer); }

    // Puts the registration into its box and looks the vehicle up as Enter does.
    void chooseVehicle(const QString& rego);

    void GetNextTicketNo();
    void ClearTicketFields();
    void AddProductInfo();
    // Saves (and prints) the ticket in the boxes; false when nothing was stored.
    bool SaveTicket();


signals:
    // A ticket was stored (and printed) from scale scaleNumber.
    void ticketSaved(const QString& ticketNo, int scaleNumber);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void FormCreate();
    void FormActivate();
    void FormClose();
    void Timer1Timer();
    void vehicleLookup();
    void requestLookup();
    void cbTruckRegoClick(int index);
    void cbClientNameChange(const QString& text);
    void cbProductClick(int index);
    void weightChanged();
    void ebNetChange();
    void ebpricePerTonneChange();
    void ebGrossKeyDown();
    void ckManualWeighingClick();
    // Shows whether the live weight can be trusted.
    void showScaleState();
    void xpButton1Click();
    void btPrintTicketClick();
    void btTareOnlyClick();
    void btGrossOnlyClick();
    void btReprintTicketClick();
    void btCancelTicketClick();
    void btCycleWeighClick();
    void btClearClick();
    void btExitClick();

    TicketForm form() const;
    void recomputeNet();
    void setButtonsEnabled(bool enabled);
    // The column of buttons beside the boxes, top to bottom.
    std::array<QPushButton*, 9> sideButtons() const;
    void setSingleWeighButtonsVisible(bool visible);
    void resetPriceBoxes();
    void print(const TicketPrintout& printout);
    void setDirection(const QString& direction);
    QString direction() const;
    void refillLists();
    // Runs an operator action; an error is shown and the window goes on.
    void reported(const std::function<void()>& action);
    // Shows a failure and remembers it, so coming back from its message does not repeat it.
    void showFailure(const std::exception& error);

    Database& m_database;
    TicketStore m_store;
    // The box text for the next ticket as the last save read it; used once.
    std::optional<QString> m_nextTicketNoFromSave;
    TicketLookups m_lookups;
    TicketStore::Printer m_printer;
    TSerialPort* m_scannerPort = nullptr;

    QString m_ticketMode;
    QString m_weighType;
    bool m_contentsOnly = false;
    int m_scaleNumber = 1;
    bool m_liveToTare = false;
    QString m_truckDriver;
    bool m_skipNextActivate = false;
    bool m_activatedOnce = false;
    bool m_inTimer = false;
    bool m_lookupRequested = false;
    QString m_lastFailure;

    QComboBox* m_cbTruckRego = nullptr;
    QComboBox* m_cbClientName = nullptr;
    QLineEdit* m_ebAccount = nullptr;
    QComboBox* m_cbProduct = nullptr;
    QLineEdit* m_ebpricePerTonne = nullptr;
    QLineEdit* m_ebPriceToPay = nullptr;
    QLabel* m_laPricePerTonne = nullptr;
    QLabel* m_laPriceToPay = nullptr;
    QLineEdit* m_ebTicketNo = nullptr;
    QLineEdit* m_ebDate = nullptr;
    QLineEdit* m_ebTime = nullptr;
    QLineEdit* m_ebGross = nullptr;
    QLineEdit* m_ebTare = nullptr;
    QLineEdit* m_ebNet = nullptr;
    QCheckBox* m_ckManualWeighing = nullptr;
    QLabel* m_laScaleState = nullptr;
    QCheckBox* m_ckOverridePrice = nullptr;
    std::array<QPlainTextEdit*, 7> m_meCustom{};
    std::array<QLabel*, 7> m_meLabel{};
    QGroupBox* m_gbDirection = nullptr;
    QRadioButton* m_rbIn = nullptr;
    QRadioButton* m_rbOut = nullptr;
    QRadioButton* m_rbNA = nullptr;
    QPushButton* m_xpButton1 = nullptr;
    QPushButton* m_btPrintTicket = nullptr;
    QPushButton* m_btReprintTicket = nullptr;
    QPushButton* m_btCancelTicket = nullptr;
    QPushButton* m_btCycleWeigh = nullptr;
    QPushButton* m_btTareOnly = nullptr;
    QPushButton* m_btGrossOnly = nullptr;
    QPushButton* m_btClear = nullptr;
    QPushButton* m_btExit = nullptr;
    QTimer* m_Timer1 = nullptr;
};

} // namespace kv
