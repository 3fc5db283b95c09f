/*
 * Holds a port's flow-control settings as plain fields, read through getters and changed through
 * setters. The optional port pointer ties the object to a port, and each real change re-applies
 * that port's line settings. With a null pointer the object only holds values, for example as the
 * source of an Assign.
 */
#pragma once

#include "serial_types.h"

namespace kv {

// Flow control of a port. A changed value re-applies the port's line settings.
class TComFlowControl
{
public:
    explicit TComFlowControl(TSerialPort* comPort = nullptr) : m_comPort(comPort) {}
    // Not copyable; Assign copies the settings while each instance keeps its own port link.
    TComFlowControl(const TComFlowControl&) = delete;
    TComFlowControl& operator=(const TComFlowControl&) = delete;

    bool OutCTSFlow() const { return m_outCTSFlow; }
    bool OutDSRFlow() const { return m_outDSRFlow; }
    TDTRFlowControl ControlDTR() const { return m_controlDTR; }
    TRTSFlowControl ControlRTS() const { return m_controlRTS; }
    bool XonXoffOut() const { return m_xonXoffOut; }
    bool XonXoffIn() const { return m_xonXoffIn; }
    bool DSRSensitivity() const { return m_dsrSensitivity; }
    bool TxContinueOnXoff() const { return m_txContinueOnXoff; }
    char XonChar() const { return m_xonChar; }
    char XoffChar() const { return m_xoffChar; }

    void setOutCTSFlow(bool value);
    void setOutDSRFlow(bool value);
    void setControlDTR(TDTRFlowControl value);
    void setControlRTS(TRTSFlowControl value);
    void setXonXoffOut(bool value);
    void setXonXoffIn(bool value);
    void setDSRSensitivity(bool value);
    void setTxContinueOnXoff(bool value);
    void setXonChar(char value);
    void setXoffChar(char value);

    void Assign(const TComFlowControl& source);

private:
    template <typename T> void store(T& field, T value);

    // Null for a detached instance; this class never deletes it.
    TSerialPort* m_comPort;
    // Everything starts disabled: no handshake, DTR and RTS control off, and no XON/XOFF in either
    // direction.
    bool m_outCTSFlow = false;
    bool m_outDSRFlow = false;
    TDTRFlowControl m_controlDTR = TDTRFlowControl::dtrDisable;
    TRTSFlowControl m_controlRTS = TRTSFlowControl::rtsDisable;
    bool m_xonXoffOut = false;
    bool m_xonXoffIn = false;
    bool m_dsrSensitivity = false;
    bool m_txContinueOnXoff = false;
    char m_xonChar = 17;
    char m_xoffChar = 19;
};

} // namespace kv
