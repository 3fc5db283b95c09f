/*
 * Every setter goes through store, which writes the field and calls the port's ApplyLineSettings
 * only when the value differs and a port is attached. Setting an unchanged value, or changing a
 * detached instance, therefore never touches the device. Assign copies all ten fields directly and
 * never re-applies them. After assigning into an attached instance, nothing reaches the port until
 * its line settings are applied again.
 */
#include "com_flow_control.h"

#include "serial_port.h"

namespace kv {

// T is deduced from both arguments, so each setter must pass a value of its field's exact type.
template <typename T> void TComFlowControl::store(T& field, T value)
{
    if (field != value) {
        field = value;
        if (m_comPort) {
            m_comPort->ApplyLineSettings();
        }
    }
}

void TComFlowControl::setOutCTSFlow(bool value)
{
    store(m_outCTSFlow, value);
}
void TComFlowControl::setOutDSRFlow(bool value)
{
    store(m_outDSRFlow, value);
}
void TComFlowControl::setControlDTR(TDTRFlowControl value)
{
    store(m_controlDTR, value);
}
void TComFlowControl::setControlRTS(TRTSFlowControl value)
{
    store(m_controlRTS, value);
}
void TComFlowControl::setXonXoffOut(bool value)
{
    store(m_xonXoffOut, value);
}
void TComFlowControl::setXonXoffIn(bool value)
{
    store(m_xonXoffIn, value);
}
void TComFlowControl::setDSRSensitivity(bool value)
{
    store(m_dsrSensitivity, value);
}
void TComFlowControl::setTxContinueOnXoff(bool value)
{
    store(m_txContinueOnXoff, value);
}
void TComFlowControl::setXonChar(char value)
{
    store(m_xonChar, value);
}
void TComFlowControl::setXoffChar(char value)
{
    store(m_xoffChar, value);
}

void TComFlowControl::Assign(const TComFlowControl& source)
{
    m_outCTSFlow = source.m_outCTSFlow;
    m_outDSRFlow = source.m_outDSRFlow;
    m_controlDTR = source.m_controlDTR;
    m_controlRTS = source.m_controlRTS;
    m_xonXoffOut = source.m_xonXoffOut;
    m_xonXoffIn = source.m_xonXoffIn;
    m_dsrSensitivity = source.m_dsrSensitivity;
    m_txContinueOnXoff = source.m_txContinueOnXoff;
    m_xonChar = source.m_xonChar;
    m_xoffChar = source.m_xoffChar;
}

} // namespace kv
