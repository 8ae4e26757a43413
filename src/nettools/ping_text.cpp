// Log lines and error text of the echo test.
#include "nettools/ping_text.h"

#include "base/decimal.h"

namespace talkpost {

std::string pingStartLine(const std::string& host) { return "PING " + host; }

std::string pingResultLine(const std::string& host, bool answered)
{
    return host + (answered ? " has answered on Ping" : " is not reachable");
}

namespace {
std::string trimmedSystemText(std::string text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}
}  // namespace

std::string icmpLoadErrorText(const std::string& systemText)
{
    return "icmp.dll library can not be loaded or not found. " + trimmedSystemText(systemText);
}

bool echoRefusedForRoom(unsigned long error)
{
    switch (error) {
    case 4:      // ERROR_TOO_MANY_OPEN_FILES
    case 8:      // ERROR_NOT_ENOUGH_MEMORY
    case 14:     // ERROR_OUTOFMEMORY
    case 1450:   // ERROR_NO_SYSTEM_RESOURCES
    case 10024:  // WSAEMFILE
    case 10055:  // WSAENOBUFS
        return true;
    default:
        return false;
    }
}

std::string echoNotSentText(const std::string& systemText)
{
    return "The echo test cannot be sent. " + trimmedSystemText(systemText);
}

std::optional<std::array<unsigned char, 4>> dottedQuadAddress(const std::string& host)
{
    std::array<unsigned char, 4> address{};
    std::size_t at = 0;
    for (std::size_t part = 0; part < address.size(); ++part) {
        if (part > 0 && (at >= host.size() || host[at++] != '.'))
            return std::nullopt;
        // A leading zero is left to the resolver, which reads "010" as octal.
        if (at + 1 < host.size() && host[at] == '0' && host[at + 1] >= '0' && host[at + 1] <= '9')
            return std::nullopt;
        DecimalRun number = readDecimalRun(std::string_view(host).substr(at), 255);
        if (number.length == 0 || number.beyondCap)
            return std::nullopt;
        at += number.length;
        address[part] = static_cast<unsigned char>(number.value);
    }
    if (at != host.size())
        return std::nullopt;
    return address;
}

}  // namespace talkpost
