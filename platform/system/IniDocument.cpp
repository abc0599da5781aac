/*
 * Keeps an INI text as a list of lines with their own endings, so that an edit leaves the other
 * lines byte for byte as they were. Parse cuts the bytes and ParseLine labels each line as section
 * header, entry or neither. Lookups go from FindSection to FindEntry by index, and the editing
 * methods change the same list, so an index holds only until the next insertion or erasure. Text
 * is compared and cut as GBK bytes, where the second byte of a character can look like an ASCII
 * letter or bracket.
 */
#include "platform/system/IniDocument.h"

#include "platform/system/AsciiCase.h"

namespace platform::sys {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Position of `c` (an ASCII byte) outside double-byte characters, or npos.
size_t FindGbk(std::string_view text, char c) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c) return i;
        // The second byte of a pair can equal an ASCII sign: in 0x81 0x5D the 0x5D is not a ']'. A
        // lead byte at the very end has no partner and counts alone.
        if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ++i;
    }
    return std::string_view::npos;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

}  // namespace

bool IniDocument::SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Pairs are compared exactly, since lowering would mix up characters: 0x81 0x41 and 0x81
        // 0x61 differ, though 0x41 and 0x61 alone are 'A' and 'a'.
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view IniDocument::TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view IniDocument::CutGbk(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t i = 0;
    while (i < maxBytes) {
        const size_t width =
            (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        // Stops before a character that would be split: 'A' 0x81 0x40 cut to 2 bytes gives 'A',
        // because the pair would end at 3.
        if (i + width > maxBytes) break;
        i += width;
    }
    return text.substr(0, i);
}

IniDocument::Line IniDocument::ParseLine(std::string text, std::string ending, bool inSection) {
    Line line;
    std::string_view view = text;
    // Only the view skips the mark; it stays in the line's text, so Serialize writes it back.
    if (view.starts_with(kUtf8Bom)) view.remove_prefix(kUtf8Bom.size());
    const std::string_view t = TrimBlanks(view);
    if (!t.empty() && t.front() == '[') {
        std::string_view name = t.substr(1);
        const size_t close = FindGbk(name, ']');
        // Text after the bracket is ignored, and without a bracket the rest of the line is the
        // name: "[ Main ] x" and "[Main" both give "Main".
        if (close != std::string_view::npos) name = name.substr(0, close);
        line.kind = Kind::Section;
        line.name = std::string(TrimBlanks(name));
    } else if (inSection && !t.empty() && t.front() != ';' && t.front() != '#') {
        const size_t eq = FindGbk(t, '=');
        if (eq != std::string_view::npos) {
            line.kind = Kind::Entry;
            line.name = std::string(TrimBlanks(t.substr(0, eq)));
        }
    }
    // Moved last: the views above point into this string, and the name was copied out of them
    // first.
    line.text = std::move(text);
    line.ending = std::move(ending);
    return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    bool endingSeen = false;
    bool inSection = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string ending;
        size_t textEnd;
        if (nl == std::string_view::npos) {
            nl = bytes.size();
            textEnd = nl;
        } else if (nl > pos && bytes[nl - 1] == '\r') {
            // In "a\r\nb" the newline is at 2, so the text is "a" and the ending "\r\n"; then "b"
            // runs to the end with an empty ending. Text and endings together add up to the input.
            textEnd = nl - 1;
            ending = "\r\n";
        } else {
            textEnd = nl;
            ending = "\n";
        }
        if (!endingSeen && !ending.empty()) {
            // The first ending found is used for lines added later, so a file with "\r\n" keeps
            // that style.
            doc.newline_ = ending;
            endingSeen = true;
        }
        Line line = ParseLine(std::string(bytes.substr(pos, textEnd - pos)), std::move(ending),
                              inSection);
        if (line.kind == Kind::Section) inSection = true;
        doc.lines_.push_back(std::move(line));
        pos = nl + 1;
    }
    return doc;
}

std::string IniDocument::Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

size_t IniDocument::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && SameName(lines_[i].name, TrimBlanks(section))) {
            return i;
        }
    }
    return std::string::npos;
}

size_t IniDocument::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

size_t IniDocument::FindEntry(size_t header, std::string_view key) const {
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry && SameName(lines_[i].name, TrimBlanks(key))) return i;
    }
    return std::string::npos;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
    const size_t header = FindSection(section);
    if (header == std::string::npos) return std::nullopt;
    const size_t entry = FindEntry(header, key);
    if (entry == std::string::npos) return std::nullopt;
    const std::string_view text = lines_[entry].text;
    const std::string_view value = text.substr(FindGbk(text, '=') + 1);
    // Blanks are trimmed before the quotes go, so blanks inside quotes are kept. In k = " a=b "
    // the value is a=b with a space on either side, and the second '=' belongs to it.
    return std::string(Unquote(TrimBlanks(value)));
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    const size_t header = FindSection(section);
    if (header == std::string::npos) return keys;
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind != Kind::Entry) continue;
        bool seen = false;
        for (const std::string& k : keys) seen = seen || SameName(k, lines_[i].name);
        // A repeated key is listed once, in the spelling of its first entry, the one that Value
        // reads.
        if (!seen) keys.push_back(lines_[i].name);
    }
    return keys;
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> sections;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Section) continue;
        bool seen = false;
        for (const std::string& s : sections) seen = seen || SameName(s, line.name);
        if (!seen) sections.push_back(line.name);
    }
    return sections;
}

void IniDocument::InsertLine(size_t at, std::string text) {
    // Without this, a last line lacking a newline would run into the new one: "x=1" and "y=2"
    // would be written as "x=1y=2".
    if (at > 0 && lines_[at - 1].ending.empty()) lines_[at - 1].ending = newline_;
    Line line = ParseLine(std::move(text), newline_, true);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string entryText = std::string(key) + "=" + std::string(value);
    const size_t header = FindSection(section);
    if (header == std::string::npos) {
        std::string headerText(1, '[');
        headerText.append(section);
        headerText.push_back(']');
        InsertLine(lines_.size(), std::move(headerText));
        InsertLine(lines_.size(), std::move(entryText));
        return true;
    }
    const size_t entry = FindEntry(header, key);
    if (entry != std::string::npos) {
        // Replaced in place; the key keeps the spelling it has in the file.
        std::string text = lines_[entry].name + "=" + std::string(value);
        // The whole line is compared, not just the value: "Key = 1" set to 1 becomes "Key=1" and
        // returns true, and the same call again returns false.
        if (text == lines_[entry].text) return false;
        lines_[entry].text = std::move(text);
        return true;
    }
    // A new key goes after the last entry of the section (before trailing comments or blanks).
    size_t at = header + 1;
    const size_t end = SectionEnd(header);
    // With "[A]", "x=1", a blank line and "[B]" at 0 to 3, the new key goes in at 2. A section
    // without entries gets it right below its header.
    for (size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry) at = i + 1;
    }
    InsertLine(at, std::move(entryText));
    return true;
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    const size_t header = FindSection(section);
    if (header == std::string::npos) return false;
    const size_t entry = FindEntry(header, key);
    if (entry == std::string::npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(entry));
    return true;
}

bool IniDocument::RemoveSection(std::string_view section) {
    bool changed = false;
    // Searched afresh each round because erasing shifts the indexes. Repeated sections of the name
    // go too, each with its comments up to the next header.
    for (size_t header = FindSection(section); header != std::string::npos;
         header = FindSection(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
        changed = true;
    }
    return changed;
}

}  // namespace platform::sys
