#pragma once

namespace kv {

// The values a number setting may take. Beyond them a setting does harm
// rather than good (thousands of blank lines between tickets, millions of
// copies of a ticket, unreadable print), so a stored value outside is
// replaced by the default and the settings window refuses to save one.
struct SettingRange
{
    double lowest;
    double highest;

    // Not-a-number and infinities lie outside every range.
    constexpr bool contains(double value) const { return value >= lowest && value <= highest; }
};

namespace SettingRanges {

inline constexpr SettingRange LineFeedBetweenTickets{0, 99};
inline constexpr SettingRange TicketType{0, 2};        // docket, one or two per page
inline constexpr SettingRange DriverCodeLength{0, 20}; // as long as a registration
inline constexpr SettingRange PrinterFontsize{4, 72};
inline constexpr SettingRange RecieptFontSize{4, 72};
inline constexpr SettingRange PrinterHorizontalScale{0.1, 10};
inline constexpr SettingRange ReceiptHorizontalScale{0.1, 10};
inline constexpr SettingRange ReceiptVerticalScale{0.1, 10};
inline constexpr SettingRange LogoLeftOffset{0, 10000}; // pixels on the receipt
inline constexpr SettingRange CrossingThreshold{1, 1000000};
inline constexpr SettingRange PictureKeepDays{1, 36500};

} // namespace SettingRanges

} // namespace kv
