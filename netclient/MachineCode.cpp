/*
 * Builds a stable code for the computer by hashing its board serial, a fixed text and its adapter
 * addresses. Each fact comes from a replaceable provider or, when none is set, from the system's
 * files. Unreadable facts become empty texts rather than errors, and GetMachineCode puts fixed
 * texts in their place. The same facts in the same order give the same code, so order and letter
 * case matter throughout.
 */
#include "netclient/MachineCode.h"

#include "netclient/Mod_MD5.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

namespace MachineCode {

// These texts go into the hash; changing one changes the codes of the computers that use it.
const char16_t* const kNoSerialText = u"2013qrwbs";
const char16_t* const kMiddleText = u"7301ostral";
const char16_t* const kNoAdapterText = u"nomacqr";

namespace {

// Held inside a function so that it exists before its first use, even during static initialisation
// elsewhere.
Provider& Serial() {
    static Provider p;
    return p;
}
Provider& Macs() {
    static Provider p;
    return p;
}

std::string ReadFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    return line;
}

// True for the empty text as well; only the blank counts, not a tab.
bool Blank(const std::u16string& s) {
    return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' '; });
}

}  // namespace

void SetBoardSerialProvider(Provider p) { Serial() = std::move(p); }
void SetMacAddressProvider(Provider p) { Macs() = std::move(p); }

std::u16string ReadBoardSerial() {
    std::string s = ReadFirstLine("/sys/class/dmi/id/board_serial");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return platform::text::FromUtf8(s);
}

std::u16string ReadMacAddresses() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/sys/class/net", ec))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified, and another order would give another machine code.
    std::sort(names.begin(), names.end());
    std::string list;
    for (const auto& n : names) {
        if (n == "lo")
            continue;
        fs::path dir = fs::path("/sys/class/net") / n;
        std::string state = ReadFirstLine(dir / "operstate");
        // Some drivers report "unknown" for a working adapter, so that state counts as up.
        if (state != "up" && state != "unknown")
            continue;
        std::string addr = ReadFirstLine(dir / "address");
        if (addr.empty() || addr == "00:00:00:00:00:00")
            continue;
        // "0a:1b" becomes "0A-1B".
        for (char& c : addr)
            c = c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        list += " " + addr;
    }
    size_t a = list.find_first_not_of(' ');
    return a == std::string::npos ? std::u16string() : platform::text::FromUtf8(list.substr(a));
}

std::u16string GetBoardSerial() { return Serial() ? Serial()() : ReadBoardSerial(); }

std::u16string GetMacAddresses() {
    // A replaced provider may deliver colons and outer blanks, so its list is brought to the same
    // form here. Letter case is left as it comes.
    std::u16string raw = Macs() ? Macs()() : ReadMacAddresses();
    // Blanks around the list go; ":" between the byte pairs becomes "-".
    size_t a = raw.find_first_not_of(u' ');
    if (a == std::u16string::npos)
        return u"";
    size_t b = raw.find_last_not_of(u' ');
    std::u16string list = raw.substr(a, b - a + 1);
    std::replace(list.begin(), list.end(), u':', u'-');
    return list;
}

std::u16string GetMachineCode() {
    std::u16string serial = GetBoardSerial();
    std::u16string list = GetMacAddresses();
    // Without serial and adapters the input is the three fixed texts, 9 + 10 + 7 = 26 characters.
    // A serial that is not blank goes in unchanged, outer blanks included.
    std::u16string input = Blank(serial) ? kNoSerialText : serial;
    input += kMiddleText;
    input += Blank(list) ? kNoAdapterText : list;
    return Mod_MD5::MD5Text(input);
}

}  // namespace MachineCode
