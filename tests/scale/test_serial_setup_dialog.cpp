// The "Communication Settings" dialog of the serial port component.
#include "scale/serial_port.h"
#include "scale/serial_setup_dialog.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Finds a child of the dialog by object name and type; a missing one is reported with its name.
template <typename T> T* control(QWidget& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// On opening, the dialog shows the port's current values, with the default port shown as "COM 1";
// the choices made in it are applied to the port on OK.
TEST(SerialSetupDialog, ShowsThePortAndAppliesTheChoicesOnOk)
{
    TSerialPort port;
    port.setBaudRate(TBaudRate::br19200);
    port.Parity().setBits(TParityBits::prOdd);
    TSerialFrm dialog(port, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Communication Settings"));
    EXPECT_EQ(control<QComboBox>(dialog, "cbBaudRate")->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(control<QComboBox>(dialog, "cbParity")->currentText(), QStringLiteral("Odd"));
    EXPECT_EQ(control<QComboBox>(dialog, "cbPort")->currentText(), QStringLiteral("COM 1"));
    kvtest::saveScreenshot(dialog, QStringLiteral("serial_setup_dialog"));

    // Index 2 of the port list becomes COM3, so the list starts at COM1.
    control<QComboBox>(dialog, "cbPort")->setCurrentIndex(2);
    control<QComboBox>(dialog, "cbDataBits")->setCurrentText(QStringLiteral("7"));
    control<QComboBox>(dialog, "cbStopBits")->setCurrentText(QStringLiteral("1.5"));
    // The RTS/CTS button sets both CTS output flow and the RTS handshake; the Xon/Xoff button sets
    // both directions.
    control<QPushButton>(dialog, "btRtsCts")->click();
    control<QPushButton>(dialog, "btXonXoff")->click();
    control<QPushButton>(dialog, "OKBtn")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(port.Port(), TPortType::COM3);
    EXPECT_EQ(port.DataBits(), TDataBits::dbSeven);
    EXPECT_EQ(port.StopBits(), TStopBits::sbOne5StopBits);
    EXPECT_TRUE(port.FlowControl().OutCTSFlow());
    EXPECT_EQ(port.FlowControl().ControlRTS(), TRTSFlowControl::rtsHandshake);
    EXPECT_TRUE(port.FlowControl().XonXoffOut());
    EXPECT_TRUE(port.FlowControl().XonXoffIn());
}

// Clear All resets the dialog's controls (DSR off, DTR disabled), but Cancel leaves the port's DSR
// flow and DTR handshake as they were.
TEST(SerialSetupDialog, ClearAllAndCancelChangeNothing)
{
    TSerialPort port;
    port.FlowControl().setOutDSRFlow(true);
    port.FlowControl().setControlDTR(TDTRFlowControl::dtrHandshake);
    TSerialFrm dialog(port, nullptr);
    EXPECT_TRUE(control<QCheckBox>(dialog, "ckDsr")->isChecked());
    control<QPushButton>(dialog, "btClearAll")->click();
    EXPECT_FALSE(control<QCheckBox>(dialog, "ckDsr")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog, "rgDtrDisable")->isChecked());
    control<QPushButton>(dialog, "CancelBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(port.FlowControl().OutDSRFlow());
    EXPECT_EQ(port.FlowControl().ControlDTR(), TDTRFlowControl::dtrHandshake);
}

} // namespace
