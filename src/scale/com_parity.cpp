/*
 * The parity setters change a field only when the new value differs. They then go through changed,
 * which re-applies the port's line settings if a port is attached. Assign copies the four fields
 * without re-applying them.
 */
#include "com_parity.h"

#include "serial_port.h"

namespace kv {

// A detached instance just keeps the new value.
void TComParity::changed()
{
    if (m_comPort) {
        m_comPort->ApplyLineSettings();
    }
}

void TComParity::setBits(TParityBits value)
{
    if (value != m_bits) {
        m_bits = value;
        changed();
    }
}

void TComParity::setCheck(bool value)
{
    if (value != m_check) {
        m_check = value;
        changed();
    }
}

void TComParity::setReplace(bool value)
{
    if (value != m_replace) {
        m_replace = value;
        changed();
    }
}

void TComParity::setReplaceChar(char value)
{
    if (value != m_replaceChar) {
        m_replaceChar = value;
        changed();
    }
}

void TComParity::Assign(const TComParity& source)
{
    m_bits = source.m_bits;
    m_check = source.m_check;
    m_replace = source.m_replace;
    m_replaceChar = source.m_replaceChar;
}

} // namespace kv
