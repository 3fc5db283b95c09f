#pragma once

#include "serial_types.h"

namespace kv {

// Read and write time-outs in milliseconds; -1 stands for the largest value
// (on the read interval: return at once with what is queued).
class TComTimeouts
{
public:
    explicit TComTimeouts(TSerialPort* comPort = nullptr) : m_comPort(comPort) {}
    TComTimeouts(const TComTimeouts&) = delete;
    TComTimeouts& operator=(const TComTimeouts&) = delete;

    int ReadInterval() const { return m_readInterval; }
    int ReadTotalMultiplier() const { return m_readTotalM; }
    int ReadTotalConstant() const { return m_readTotalC; }
    int WriteTotalMultiplier() const { return m_writeTotalM; }
    int WriteTotalConstant() const { return m_writeTotalC; }

    void setReadInterval(int value);
    void setReadTotalMultiplier(int value);
    void setReadTotalConstant(int value);
    void setWriteTotalMultiplier(int value);
    void setWriteTotalConstant(int value);

    void Assign(const TComTimeouts& source);

private:
    void store(int& field, int value);

    TSerialPort* m_comPort;
    int m_readInterval = -1;
    int m_readTotalM = 0;
    int m_readTotalC = 0;
    int m_writeTotalM = 100;
    int m_writeTotalC = 1000;
};

} // namespace kv
