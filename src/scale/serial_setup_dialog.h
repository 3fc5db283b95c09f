#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace kv {

class TSerialPort;

// "Communication Settings": edits a port's line settings and flow control;
// OK applies them to the port, Cancel changes nothing.
class TSerialFrm final : public QDialog
{
    Q_OBJECT
public:
    TSerialFrm(TSerialPort& port, QWidget* parent);

    // Applies the controls to the port (what OK does).
    void ApplyToPort();

private:
    QWidget* buildCommon();
    QWidget* buildFlowControl();
    void fillFromPort();
    void hardwareRtsCts();
    void hardwareDtrDsr();
    void software();
    void clearAll();
    void okClick();

    TSerialPort& m_port;
    QComboBox* m_cbPort = nullptr;
    QComboBox* m_cbBaudRate = nullptr;
    QComboBox* m_cbStopBits = nullptr;
    QComboBox* m_cbDataBits = nullptr;
    QComboBox* m_cbParity = nullptr;
    QCheckBox* m_ckCts = nullptr;
    QCheckBox* m_ckDsr = nullptr;
    QCheckBox* m_ckXonXoffOut = nullptr;
    QCheckBox* m_ckXonXoffIn = nullptr;
    QList<QRadioButton*> m_rbRts;
    QList<QRadioButton*> m_rbDtr;
};

} // namespace kv
