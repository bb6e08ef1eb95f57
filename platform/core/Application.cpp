/*
 * Reports the machine's memory and passes web links on to the installed opener. A link goes
 * through a chain of checks that yields a reason for refusal or an empty string, and only the
 * empty string lets it reach the opener. A refused link is logged in escaped, shortened form
 * together with that reason.
 */
#include "platform/core/Application.h"

#include "platform/core/Console.h"

#include <unistd.h>

#include <cctype>

namespace sky {

int Application::systemMemorySize() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for a value it cannot supply, so 0 here means the size is unknown.
    if (pages <= 0 || pageSize <= 0) return 0;
    // The product is formed in 64 bits because it can exceed a 32-bit long: 4194304 pages of 4096
    // bytes give 16384 megabytes.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

namespace {

// Printable form of a refused link for the log: control bytes must not forge console lines.
std::string Printable(std::string_view s) {
    std::string out;
    // The bytes are read as unsigned so that those from 0x80 up stay positive and index the hex
    // table correctly; byte 0x1b comes out as \x1b.
    for (unsigned char ch : s.substr(0, 200)) {
        if (ch < 0x20 || ch >= 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    if (s.size() > 200) out += "...";
    return out;
}

// Only `s` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Why the link is refused, or "" when it is an http(s) link with a host.
std::string CheckLink(std::string_view url) {
    size_t rest;
    if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return "only http and https links are opened";
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch >= 0x7f) return "the link holds spaces, control or non-ASCII characters";
    std::string_view authority = url.substr(rest);
    // The authority ends at the first '/', '?' or '#', or at the end of the link when there is
    // none.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return "links with user information are not opened";
    std::string_view host = authority, port;
    // An IPv6 address has colons of its own, so the port is looked for after the bracket:
    // "[::1]:8080" gives host "::1" and port ":8080".
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos) return "malformed host";
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        for (char ch : host)
            if (!std::isxdigit(static_cast<unsigned char>(ch)) && ch != ':' && ch != '.') return "malformed host";
    } else {
        size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
        for (char ch : host)
            if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '.') return "malformed host";
    }
    if (host.empty()) return "the link has no host";
    if (!port.empty()) {
        // `port` still has its leading colon, so a size of 2 to 6 means one to five digits; a bare
        // "host:" is refused.
        if (port.front() != ':' || port.size() == 1 || port.size() > 6) return "malformed port";
        for (char ch : port.substr(1))
            if (!std::isdigit(static_cast<unsigned char>(ch))) return "malformed port";
    }
    return {};
}

}  // namespace

bool Application::OpenURL(std::string_view url) {
    std::string why = CheckLink(url);
    if (why.empty() && !linkOpener) why = "no link opener is installed";
    if (!why.empty()) {
        LogWarning("Application.OpenURL: refused '" + Printable(url) + "': " + why);
        return false;
    }
    linkOpener->Open(std::string(url));
    return true;
}

}  // namespace sky
