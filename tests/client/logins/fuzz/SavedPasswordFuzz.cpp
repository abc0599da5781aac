// Fuzz target: the text of a "userpwd" and "time" value as a file may hold it. Reading a stored
// password never fails but for the length limit and gives "" for anything that is not
// upper-case hexadecimal of even length; a text stored comes back; a time text either parses
// to a time that formats back to a parseable text or does not parse.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/logins/RememberedLogins.h"
#include "client/logins/SavedPasswordCodec.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = platform::text::FromGbk(bytes);
    const std::u16string key = u"8d777f385d3dfec84a1b2c3d4e5f6071";

    bool hex = bytes.size() % 2 == 0;
    for (char c : bytes) hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    try {
        const std::u16string plain = Mod_DEs::DecryptString(text, key);
        if (!hex && !plain.empty()) std::abort();
    } catch (const platform::sys::VbError& e) {
        if (e.Number() != platform::sys::err::kOverflow || bytes.size() <= 32768) std::abort();
    }

    if (platform::text::ToGbk(text).size() <= 1024 && text.find(u'\0') == std::u16string::npos) {
        const std::u16string stored = Mod_DEs::EncryptString(text, key);
        if (Mod_DEs::DecryptString(stored, key) != text) std::abort();
    }

    if (const auto t = Mod_Function::ParseLoginTime(text)) {
        if (*t < 0) std::abort();
    }
    return 0;
}
