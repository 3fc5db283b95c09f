/*
 * Declares the serial port's setting enums, its event, modem-signal and error flag sets, its
 * callback types and the platform's event bit constants. The setting enums count from zero in
 * declaration order. Code such as the settings dialog casts them to and from list indexes, so
 * reordering or inserting a value shifts every index.
 */
#pragma once

#include <QFlags>
#include <functional>

namespace kv {

class TSerialPort;

// The value names are the ones a window's design stores.
enum class TPortType
{
    // COM1 is 0, so a port's value is its number minus one.
    COM1,
    COM2,
    COM3,
    COM4,
    COM5,
    COM6,
    COM7,
    COM8,
    COM9,
    COM10
};

// br110 is 0 and br115200 is 12, giving the thirteen values the settings dialog lists.
enum class TBaudRate
{
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200
};

enum class TStopBits
{
    sbOneStopBit,
    sbOne5StopBits,
    sbTwoStopBits
};
enum class TDataBits
{
    dbFive,
    dbSix,
    dbSeven,
    dbEight
};
enum class TParityBits
{
    prNone,
    prOdd,
    prEven,
    prMark,
    prSpace
};
enum class TDTRFlowControl
{
    dtrDisable,
    dtrEnable,
    dtrHandshake
};
enum class TRTSFlowControl
{
    rtsDisable,
    rtsEnable,
    rtsHandshake,
    rtsToggle
};

// Ten single-bit flags, 1<<0 to 1<<9, whose union is 0x3ff, the value of AllEvents. Their layout
// differs from EventBits: TxEmpty is 0x0004 there but evTxEmpty is 0x0002 here, so the two are not
// interchangeable. EventMaskFor takes the TEvents form.
enum class TEvent : unsigned
{
    evRxChar = 1u << 0,
    evTxEmpty = 1u << 1,
    evRxFlag = 1u << 2,
    evRing = 1u << 3,
    evBreak = 1u << 4,
    evCTS = 1u << 5,
    evDSR = 1u << 6,
    evError = 1u << 7,
    evRLSD = 1u << 8,
    evRx80Full = 1u << 9,
};
Q_DECLARE_FLAGS(TEvents, TEvent)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEvents)

inline constexpr TEvents AllEvents = TEvents::fromInt(0x3ff);

enum class TModemSignal : unsigned
{
    msCTS = 1u << 0,
    msDSR = 1u << 1,
    msRing = 1u << 2,
    msRLSD = 1u << 3,
};
Q_DECLARE_FLAGS(TModemSignals, TModemSignal)
Q_DECLARE_OPERATORS_FOR_FLAGS(TModemSignals)

enum class TComError : unsigned
{
    ceFrame = 1u << 0,
    ceRxParity = 1u << 1,
    ceOverrun = 1u << 2,
    ceBreak = 1u << 3,
    ceIO = 1u << 4,
    ceMode = 1u << 5,
    ceRxOver = 1u << 6,
    ceTxFull = 1u << 7,
};
Q_DECLARE_FLAGS(TComErrors, TComError)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComErrors)

enum class TSyncMethod
{
    smThreadSync,
    smWindowSync,
    smNone
};
enum class TOperationKind
{
    okWrite,
    okRead
};

// The platform's event bits, as the event thread reports them and as the
// parameter of the hidden window's message.
namespace EventBits {
// Values that come from the event thread or the window message must be tested against these
// constants, not against TEvent.
inline constexpr unsigned RxChar = 0x0001;
inline constexpr unsigned RxFlag = 0x0002;
inline constexpr unsigned TxEmpty = 0x0004;
inline constexpr unsigned Cts = 0x0008;
inline constexpr unsigned Dsr = 0x0010;
inline constexpr unsigned Rlsd = 0x0020;
inline constexpr unsigned Break = 0x0040;
inline constexpr unsigned Err = 0x0080;
inline constexpr unsigned Ring = 0x0100;
inline constexpr unsigned Rx80Full = 0x0400;
} // namespace EventBits

unsigned EventMaskFor(TEvents events);

using TNotifyEvent = std::function<void(TSerialPort& sender)>;
using TRxCharEvent = std::function<void(TSerialPort& sender, int count)>;
using TErrorEvent = std::function<void(TSerialPort& sender, TComErrors errors)>;
using TSignalEvent = std::function<void(TSerialPort& sender, bool onOff)>;

// Bits per second of a rate.
int BaudRateValue(TBaudRate rate);

} // namespace kv
