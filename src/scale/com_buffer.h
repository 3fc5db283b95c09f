/*
 * Holds a port's input and output queue sizes, both 1024 bytes until set, together with a pointer
 * back to the port that applies them.
 */
#pragma once

#include "serial_types.h"

namespace kv {

// Sizes of the input and output queues in bytes.
class TComBuffer
{
public:
    explicit TComBuffer(TSerialPort* comPort = nullptr) : m_comPort(comPort) {}
    // Not copyable; Assign copies the sizes while each instance keeps its own port link.
    TComBuffer(const TComBuffer&) = delete;
    TComBuffer& operator=(const TComBuffer&) = delete;

    int InputSize() const { return m_inputSize; }
    int OutputSize() const { return m_outputSize; }

    void setInputSize(int value);
    void setOutputSize(int value);

    void Assign(const TComBuffer& source);

private:
    void store(int& field, int value);

    TSerialPort* m_comPort;
    int m_inputSize = 1024;
    int m_outputSize = 1024;
};

} // namespace kv
