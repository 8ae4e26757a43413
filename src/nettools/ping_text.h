// The texts of the echo test: its log lines and the message for an ICMP
// library that cannot be loaded. Portable.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace talkpost {

// The echo time-out of the Ping command and of Send to all.
inline constexpr unsigned kPingTimeoutMs = 5000;

std::string pingStartLine(const std::string& host);
std::string pingResultLine(const std::string& host, bool answered);

// "icmp.dll library can not be loaded or not found. " and the system's text
// for the error, without its trailing blanks, control characters and periods.
std::string icmpLoadErrorText(const std::string& systemText);

// Whether the platform refused an echo with this error for want of room
// (memory, handles, sockets, buffers): worth trying again when echoes in
// flight have ended. Any other error of an echo is its outcome (the host is
// silent).
bool echoRefusedForRoom(unsigned long error);
// The message for echoes the platform went on refusing: "The echo test
// cannot be sent. " and the system's text for the error, trimmed as above.
std::string echoNotSentText(const std::string& systemText);

// The address a host text spells out as four decimal numbers of 0 to 255
// without leading zeros ("127.0.0.1"), which needs no name lookup; nothing
// for any other text, which goes to the resolver as it stands.
std::optional<std::array<unsigned char, 4>> dottedQuadAddress(const std::string& host);

}  // namespace talkpost
