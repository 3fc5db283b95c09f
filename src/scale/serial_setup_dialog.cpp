/*
 * Builds the serial settings dialog, loads it from a TSerialPort and writes it back to that port.
 * The constructor builds the common lists and the flow-control group, then fillFromPort copies the
 * port's current values in. Every list and radio group is laid out in the same order as its enum,
 * so an enum value can be used directly as a row index in both directions. The preset buttons only
 * change controls. Nothing reaches the port until OK runs ApplyToPort, and Cancel rejects without
 * touching it.
 */
#include "serial_setup_dialog.h"

#include "serial_port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// Adds a read-only combo box as one labelled form row, parented to the form's widget, which is the
// group box the form lays out. Because it is not editable, its current index is either a list
// entry or -1.
QComboBox* addList(QFormLayout* form, const QString& objectName, const QString& caption,
                   const QStringList& items)
{
    auto* list = new QComboBox(form->parentWidget());
    list->setObjectName(objectName);
    list->setEditable(false);
    list->addItems(items);
    form->addRow(caption, list);
    return list;
}

// Builds a group box holding one radio button per item, each named objectName plus its caption;
// for example "rgRts" and "Disable" give "rgRtsDisable". Buttons are appended in item order, so a
// button's list position equals the enum value it stands for. Sharing one parent makes the buttons
// mutually exclusive.
QGroupBox* radioGroup(QWidget* parent, const QString& objectName, const QString& caption,
                      const QStringList& items, QList<QRadioButton*>& buttons)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(objectName);
    auto* layout = new QVBoxLayout(group);
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, group);
        button->setObjectName(objectName + item);
        layout->addWidget(button);
        buttons.append(button);
    }
    return group;
}

// Returns the position of the first checked button, or 0 (the first item) when none is checked, so
// an unset group reads as its first choice.
int checkedIndex(const QList<QRadioButton*>& buttons)
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked()) {
            return i;
        }
    }
    return 0;
}

} // namespace

TSerialFrm::TSerialFrm(TSerialPort& port, QWidget* parent) : QDialog(parent), m_port(port)
{
    setObjectName(QStringLiteral("SerialFrm"));
    setWindowTitle(QStringLiteral("Communication Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // Both groups must exist before fillFromPort runs at the end, since it dereferences every
    // control pointer.
    groups->addWidget(buildCommon());
    groups->addWidget(buildFlowControl());
    layout->addLayout(groups);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // OK goes through okClick so the port is updated before the dialog is accepted; Cancel goes
    // straight to reject and leaves the port as it was.
    connect(ok, &QPushButton::clicked, this, &TSerialFrm::okClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    fillFromPort();
}

QWidget* TSerialFrm::buildCommon()
{
    auto* group = new QGroupBox(QStringLiteral("Common Settings"), this);
    group->setObjectName(QStringLiteral("gbCommon"));
    auto* form = new QFormLayout(group);
    // Only four ports are listed although TPortType has ten; fillFromPort and ApplyToPort both
    // handle a port beyond this list.
    m_cbPort = addList(form, QStringLiteral("cbPort"), QStringLiteral("Comm Port"),
                       {QStringLiteral("COM 1"), QStringLiteral("COM 2"), QStringLiteral("COM 3"),
                        QStringLiteral("COM 4")});
    QStringList rates;
    // Adds one entry per TBaudRate from 0 to br115200, thirteen rates in all, so the list index
    // equals the enum value; each entry's text is the rate BaudRateValue gives.
    for (int i = 0; i <= static_cast<int>(TBaudRate::br115200); ++i) {
        rates << QString::number(BaudRateValue(static_cast<TBaudRate>(i)));
    }
    m_cbBaudRate = addList(form, QStringLiteral("cbBaudRate"), QStringLiteral("Baud Rate"), rates);
    // The stop bits, data bits and parity items follow the order of TStopBits, TDataBits and
    // TParityBits, which the index casts in both directions depend on.
    m_cbStopBits = addList(form, QStringLiteral("cbStopBits"), QStringLiteral("Stop Bits"),
                           {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")});
    m_cbDataBits = addList(
        form, QStringLiteral("cbDataBits"), QStringLiteral("Data Bits"),
        {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")});
    m_cbParity = addList(form, QStringLiteral("cbParity"), QStringLiteral("Parity"),
                         {QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even"),
                          QStringLiteral("Mark"), QStringLiteral("Space")});
    return group;
}

QWidget* TSerialFrm::buildFlowControl()
{
    auto* group = new QGroupBox(QStringLiteral("Flow Control"), this);
    group->setObjectName(QStringLiteral("gbFlowControl"));
    auto* layout = new QVBoxLayout(group);
    // Adds a named check box to the flow group's column and returns it so it can be stored in a
    // member pointer.
    const auto box = [&](const QString& name, const QString& caption) {
        auto* check = new QCheckBox(caption, group);
        check->setObjectName(name);
        layout->addWidget(check);
        return check;
    };
    m_ckCts = box(QStringLiteral("ckCts"), QStringLiteral("Cts output flow control"));
    m_ckDsr = box(QStringLiteral("ckDsr"), QStringLiteral("Dsr output flow control"));
    m_ckXonXoffOut =
        box(QStringLiteral("ckXonXoffOut"), QStringLiteral("Xon/Xoff output flow control"));
    m_ckXonXoffIn =
        box(QStringLiteral("ckXonXoffIn"), QStringLiteral("Xon/Xoff input flow control"));
    auto* radios = new QHBoxLayout;
    // Four RTS choices and three DTR choices, matching TRTSFlowControl and TDTRFlowControl one to
    // one, since fillFromPort picks a button by enum value with at().
    radios->addWidget(radioGroup(group, QStringLiteral("rgRts"),
                                 QStringLiteral("Rts input flow control"),
                                 {QStringLiteral("Disable"), QStringLiteral("Enable"),
                                  QStringLiteral("Handshake"), QStringLiteral("Toggle")},
                                 m_rbRts));
    radios->addWidget(radioGroup(
        group, QStringLiteral("rgDtr"), QStringLiteral("Dtr input flow control"),
        {QStringLiteral("Disable"), QStringLiteral("Enable"), QStringLiteral("Handshake")},
        m_rbDtr));
    layout->addLayout(radios);
    // Adds a named preset button wired to a member slot. The presets only set controls and add to
    // what is already checked; Clear all is the exception.
    const auto quick = [&](const QString& name, const QString& caption,
                           void (TSerialFrm::*slot)()) {
        auto* button = new QPushButton(caption, group);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, slot);
        layout->addWidget(button);
    };
    quick(QStringLiteral("btRtsCts"), QStringLiteral("Hardware (Rts/Cts)"),
          &TSerialFrm::hardwareRtsCts);
    quick(QStringLiteral("btDtrDsr"), QStringLiteral("Hardware (Dtr/Dsr)"),
          &TSerialFrm::hardwareDtrDsr);
    quick(QStringLiteral("btXonXoff"), QStringLiteral("Software (Xon/Xoff)"),
          &TSerialFrm::software);
    quick(QStringLiteral("btClearAll"), QStringLiteral("Clear all"), &TSerialFrm::clearAll);
    return group;
}

void TSerialFrm::fillFromPort()
{
    // A port beyond the four listed rows, for example COM7 with value 6, gives index -1, which
    // leaves the list with no selection. ApplyToPort then keeps the port's setting instead of
    // changing it.
    const int port = static_cast<int>(m_port.Port());
    m_cbPort->setCurrentIndex(port < m_cbPort->count() ? port : -1);
    // Each remaining setting maps straight to a row because the lists follow the enum order.
    m_cbBaudRate->setCurrentIndex(static_cast<int>(m_port.BaudRate()));
    m_cbStopBits->setCurrentIndex(static_cast<int>(m_port.StopBits()));
    m_cbDataBits->setCurrentIndex(static_cast<int>(m_port.DataBits()));
    m_cbParity->setCurrentIndex(static_cast<int>(m_port.Parity().Bits()));
    const TComFlowControl& flow = m_port.FlowControl();
    m_ckCts->setChecked(flow.OutCTSFlow());
    m_ckDsr->setChecked(flow.OutDSRFlow());
    m_ckXonXoffOut->setChecked(flow.XonXoffOut());
    m_ckXonXoffIn->setChecked(flow.XonXoffIn());
    // Checking one radio button unchecks its siblings, so each group ends up showing only the
    // port's choice.
    m_rbRts.at(static_cast<int>(flow.ControlRTS()))->setChecked(true);
    m_rbDtr.at(static_cast<int>(flow.ControlDTR()))->setChecked(true);
}

void TSerialFrm::hardwareRtsCts()
{
    // Selects the RTS handshake button and turns on CTS output flow; all other controls keep their
    // state.
    m_rbRts.at(static_cast<int>(TRTSFlowControl::rtsHandshake))->setChecked(true);
    m_ckCts->setChecked(true);
}

void TSerialFrm::hardwareDtrDsr()
{
    m_rbDtr.at(static_cast<int>(TDTRFlowControl::dtrHandshake))->setChecked(true);
    m_ckDsr->setChecked(true);
}

void TSerialFrm::software()
{
    m_ckXonXoffOut->setChecked(true);
    m_ckXonXoffIn->setChecked(true);
}

void TSerialFrm::clearAll()
{
    m_ckCts->setChecked(false);
    m_ckDsr->setChecked(false);
    m_ckXonXoffOut->setChecked(false);
    m_ckXonXoffIn->setChecked(false);
    // Index 0 is the Disable button of each group, matching rtsDisable and dtrDisable.
    m_rbRts.at(0)->setChecked(true);
    m_rbDtr.at(0)->setChecked(true);
}

void TSerialFrm::ApplyToPort()
{
    // An index of -1 means the port is not one of the four listed, so the port value is left as it
    // was.
    if (m_cbPort->currentIndex() >= 0) {
        m_port.setPort(static_cast<TPortType>(m_cbPort->currentIndex()));
    }
    m_port.setBaudRate(static_cast<TBaudRate>(m_cbBaudRate->currentIndex()));
    m_port.setStopBits(static_cast<TStopBits>(m_cbStopBits->currentIndex()));
    m_port.setDataBits(static_cast<TDataBits>(m_cbDataBits->currentIndex()));
    m_port.Parity().setBits(static_cast<TParityBits>(m_cbParity->currentIndex()));
    // flow is assigned from the port's current flow control before the fields shown here are
    // overwritten, and the whole object goes back to the port in one setFlowControl call.
    TComFlowControl flow;
    flow.Assign(m_port.FlowControl());
    flow.setOutCTSFlow(m_ckCts->isChecked());
    flow.setOutDSRFlow(m_ckDsr->isChecked());
    flow.setXonXoffOut(m_ckXonXoffOut->isChecked());
    flow.setXonXoffIn(m_ckXonXoffIn->isChecked());
    // An RTS or DTR group with nothing checked is written as its first value, Disable.
    flow.setControlRTS(static_cast<TRTSFlowControl>(checkedIndex(m_rbRts)));
    flow.setControlDTR(static_cast<TDTRFlowControl>(checkedIndex(m_rbDtr)));
    m_port.setFlowControl(flow);
}

void TSerialFrm::okClick()
{
    // Applying before accept means that when exec returns Accepted, the port already holds the new
    // values.
    ApplyToPort();
    accept();
}

} // namespace kv
