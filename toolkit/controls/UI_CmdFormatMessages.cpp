// The message panel's message lookup: a message out of a message file, out of a text, or the
// titled message of a set.
#include <algorithm>
#include <cmath>

#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/xml/XmlDocument.h"
#include "toolkit/controls/UI_clsCmdFormat.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// Goes on behind the inserted text, so a replacement is not searched again. `find` must not be
// empty, as that would match at every position.
std::u16string ReplaceAll(std::u16string s, std::u16string_view find, std::u16string_view with) {
    size_t at = 0;
    while ((at = s.find(find, at)) != std::u16string::npos) {
        s.replace(at, find.size(), with);
        at += with.size();
    }
    return s;
}

int16_t ToInt16(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

}  // namespace

// Returns the text of the first message whose Message_ID equals `id`, or an empty string for a
// missing file, another extension or no match. An .xml file without a numeric Message_Num throws.
// Past these checks, messageNum_ and curMessID_ are set even when no message matches.
std::u16string UI_clsCmdFormat::SearchMess(const std::string& path, std::u16string_view id) {
    if (!platform::sys::FileExists(path)) return {};
    const std::u16string trimmed = txt::LCase(txt::Trim(txt::FromUtf8(path)));
    if (trimmed.size() < 4 || trimmed.substr(trimmed.size() - 4) != u".xml") return {};
    const platform::xml::Document doc = platform::xml::Document::LoadFile(path);
    std::u16string count;
    if (doc.HasRoot()) {
        try {
            const auto node = doc.Root().SelectSingle(u"Message_Num");
            if (!node.IsNull()) count = node.Text();
        } catch (const std::exception&) {
            count.clear();
        }
    }
    const std::u16string countText = txt::Trim(count);
    if (countText.empty() || !txt::IsNumeric(countText))
        throw platform::sys::VbError(platform::sys::err::kTypeMismatch, "Type mismatch");
    messageNum_ = ToInt16(std::floor(txt::CDbl(countText)));

    std::u16string found;
    // Message1, Message2 and so on are tried in turn, and the attribute decides the match. A node
    // that throws is passed over; a missing attribute counts as an empty id.
    for (int32_t i = 1; i <= messageNum_; ++i) {
        try {
            const auto node = doc.Root().SelectSingle(u"Message" + txt::CStr(i));
            if (node.IsNull() || node.Attribute(u"Message_ID").value_or(u"") != id) continue;
            found = node.Text();
            break;
        } catch (const std::exception&) {
            continue;
        }
    }
    double lead = 0;
    try {
        lead = txt::Val(id);
    } catch (const std::exception&) {
        lead = 0;
    }
    curMessID_ = ToInt16(txt::RoundHalfEven(lead));
    return ReplaceAll(ReplaceAll(std::move(found), u"&lt;", u"<"), u"&gt;", u">");
}

void UI_clsCmdFormat::ShowMess(std::u16string_view text, std::u16string_view id) {
    cmdString_ = text;
    const std::u16string marker = u"Message_ID='" + std::u16string(id) + u"'";
    const std::u16string closing = u"</Message" + std::u16string(id) + u">";
    const size_t m = text.find(marker);
    // 1-based positions, as the message file's markers count them.
    const size_t start = m == std::u16string_view::npos ? marker.size() : m + 1 + marker.size();
    const size_t e = text.find(closing);
    const size_t end = e == std::u16string_view::npos ? 0 : e + 1;
    // Both positions are 1-based: a marker of 14 characters at offset 9 gives start 24, the
    // character after it, and the closing tag is left out. With no closing tag `end` is 0 and the
    // whole text is used.
    const std::u16string_view message = end > start ? text.substr(start - 1, end - start) : text;

    const size_t u = message.find(u"</title>");
    if (u == std::u16string_view::npos) return;
    const size_t t = message.find(u"<title");
    // Drops the title: the text before its opening tag is joined to the text after its closing
    // tag, which is 8 characters long. Without an opening tag, only the part behind is shown.
    std::u16string body = t == std::u16string_view::npos ? std::u16string() : std::u16string(message.substr(0, t));
    body += message.substr(u + 8);
    CmdFormat(body);
}

bool UI_clsCmdFormat::ShowMessEx(std::u16string_view text, std::u16string_view id) {
    cmdString_ = text;
    constexpr auto npos = std::u16string_view::npos;
    size_t t = text.find(u"<title");
    size_t u = text.find(u"</title>");
    if (u == npos) return false;
    if (t == npos || t > u) throw platform::sys::VbError(platform::sys::err::kInvalidCall, "Invalid procedure call");
    const std::u16string wanted = u"id=" + std::u16string(id);
    // Moves from title to title until one holds the wanted id. Each search goes on from the last
    // closing tag, which keeps t before u for the substr.
    while (text.substr(t, u - t).find(wanted) == npos) {
        t = text.find(u"<title", u);
        if (t == npos) return false;
        u = text.find(u"</title>", t);
        if (u == npos) return false;
    }
    // The message reaches to the next title or the end of the text and, unlike in ShowMess, keeps
    // its own title.
    const size_t next = text.find(u"<title", u);
    CmdFormat(text.substr(t, next == npos ? npos : next - t));
    return true;
}

}  // namespace toolkit
