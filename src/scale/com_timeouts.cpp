/*
 * Holds a serial port's read and write time-outs. Each setter goes through store, which writes the
 * field and asks the attached port to reapply the time-outs, but only when the value really
 * changes. Assign copies all five values at once.
 */
#include "com_timeouts.h"

#include "serial_port.h"

namespace kv {

void TComTimeouts::store(int& field, int value)
{
    // An unchanged value returns here, so setting the same time-out again makes no driver call;
    // with no port attached only the field changes.
    if (field != value) {
        field = value;
        if (m_comPort) {
            m_comPort->ApplyTimeouts();
        }
    }
}

void TComTimeouts::setReadInterval(int value)
{
    store(m_readInterval, value);
}
void TComTimeouts::setReadTotalMultiplier(int value)
{
    store(m_readTotalM, value);
}
void TComTimeouts::setReadTotalConstant(int value)
{
    store(m_readTotalC, value);
}
void TComTimeouts::setWriteTotalMultiplier(int value)
{
    store(m_writeTotalM, value);
}
void TComTimeouts::setWriteTotalConstant(int value)
{
    store(m_writeTotalC, value);
}

// The fields are written directly rather than through store, so the attached port is not asked to
// reapply, and m_comPort stays as it was.
void TComTimeouts::Assign(const TComTimeouts& source)
{
    m_readInterval = source.m_readInterval;
    m_readTotalM = source.m_readTotalM;
    m_readTotalC = source.m_readTotalC;
    m_writeTotalM = source.m_writeTotalM;
    m_writeTotalC = source.m_writeTotalC;
}

} // namespace kv
