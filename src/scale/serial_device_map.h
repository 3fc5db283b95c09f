#pragma once

#include "serial_types.h"

#include <QString>

namespace kv {

// The platform device behind a COM port: the setting "SerialDeviceCOMn" when it
// holds a name, else /dev/ttyS(n-1) on Linux and COMn on Windows.
QString SerialDeviceName(TPortType port);

// "COM1" ... "COM10".
QString PortTypeName(TPortType port);

} // namespace kv
