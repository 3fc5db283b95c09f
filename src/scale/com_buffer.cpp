/*
 * The queue-size setters re-apply the port's queue sizes only when the value really changes and a
 * port is attached. Assign copies both sizes without re-applying them.
 */
#include "com_buffer.h"

#include "serial_port.h"

namespace kv {

void TComBuffer::store(int& field, int value)
{
    if (field != value) {
        field = value;
        if (m_comPort) {
            m_comPort->ApplyQueueSizes();
        }
    }
}

void TComBuffer::setInputSize(int value)
{
    store(m_inputSize, value);
}
void TComBuffer::setOutputSize(int value)
{
    store(m_outputSize, value);
}

void TComBuffer::Assign(const TComBuffer& source)
{
    m_inputSize = source.m_inputSize;
    m_outputSize = source.m_outputSize;
}

} // namespace kv
