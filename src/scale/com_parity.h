#pragma once

#include "serial_types.h"

namespace kv {

// Parity settings of a port. A changed value re-applies the port's line settings.
class TComParity
{
public:
    explicit TComParity(TSerialPort* comPort = nullptr) : m_comPort(comPort) {}
    TComParity(const TComParity&) = delete;
    TComParity& operator=(const TComParity&) = delete;

    TParityBits Bits() const { return m_bits; }
    bool Check() const { return m_check; }
    bool Replace() const { return m_replace; }
    char ReplaceChar() const { return m_replaceChar; }

    void setBits(TParityBits value);
    void setCheck(bool value);
    void setReplace(bool value);
    void setReplaceChar(char value);

    // Copies the fields of source; the link to the port stays.
    void Assign(const TComParity& source);

private:
    void changed();

    TSerialPort* m_comPort;
    TParityBits m_bits = TParityBits::prNone;
    bool m_check = false;
    bool m_replace = false;
    char m_replaceChar = 0;
};

} // namespace kv
