/*
 * Parses the panel markup into runs, passing twice over each block body. Read drops line ends and
 * finds the blocks, Block pairs the inline tags of a body into styled spans, and Compose walks the
 * same body again and cuts it into runs at the paired tags and line breaks. The two size limits
 * must be set before Read, because picture and caption sizes are held to them while their tags are
 * parsed. The runs gather in one result, and the message id carries over from block to block. An
 * inline tag that does not parse or pair stays in the text as written.
 */
#include "toolkit/controls/UI_CmdMarkup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/StringOps.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

using View = std::u16string_view;
constexpr size_t kNone = View::npos;

// Just the space counts as a blank here; a tab between a tag name and its "=" makes the match
// fail.
bool CmdIsBlank(char16_t c) { return c == u' '; }

// Folds the letters A to Z alone, so other scripts compare exactly.
char16_t CmdLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// With ignoreCase just `s` is lowered, so `prefix` must already be in lower case or it cannot
// match.
bool CmdStartsWith(View s, View prefix, bool ignoreCase) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char16_t a = ignoreCase ? CmdLower(s[i]) : s[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

// First occurrence of `what` (lower case) in `s` from `from`, letter case ignored.
size_t CmdFindNoCase(View s, View what, size_t from) {
    if (what.empty() || s.size() < what.size()) return kNone;
    // The bound is written as a sum so that no unsigned subtraction can wrap when `s` is short.
    for (size_t i = from; i + what.size() <= s.size(); ++i)
        if (CmdStartsWith(s.substr(i), what, true)) return i;
    return kNone;
}

size_t CmdSkipBlanks(View s, size_t i) {
    while (i < s.size() && CmdIsBlank(s[i])) ++i;
    return i;
}

// A whole-text number (blanks around it allowed), rounded halves to even and held to 32 bits.
std::optional<int32_t> CmdNumber(View s) {
    const std::u16string t = txt::Trim(s);
    if (t.empty() || !txt::IsNumeric(t)) return std::nullopt;
    double v;
    try {
        v = txt::CDbl(t);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Infinities and NaN are turned away before rounding, and the clamp comes before the cast,
    // since converting a double outside the int32_t range is undefined. "2.5" gives 2, "3.5" gives
    // 4 and "3000000000" gives 2147483647.
    if (!std::isfinite(v)) return std::nullopt;
    v = txt::RoundHalfEven(v);
    v = std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
                   static_cast<double>(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(v);
}

// In CmdStyle a size of 0 means "not set", so a written 0 is turned into 12 to count as a real
// size. Other values are held to 16 bits: 40000 becomes 32767.
int16_t CmdSize(int32_t n) {
    if (n == 0) return 12;
    return static_cast<int16_t>(std::clamp(n, -32768, 32767));
}

// Empty parts are kept, so the result has at least one element: "a;;b" gives three parts and an
// empty text gives one empty part. The item limits of the caption and picture tags count these
// empty parts too.
std::vector<std::u16string> CmdSplit(View s, char16_t sep) {
    std::vector<std::u16string> out;
    size_t start = 0;
    for (;;) {
        const size_t p = s.find(sep, start);
        out.emplace_back(s.substr(start, p == kNone ? kNone : p - start));
        if (p == kNone) break;
        start = p + 1;
    }
    return out;
}

// "name" + blanks + "=" + value: the value (untrimmed), or nothing.
std::optional<View> CmdNamedValue(View item, View name) {
    // Letter case matters here. "width = 40" yields " 40", while "widths=40" yields nothing
    // because "s" stands where "=" is expected. The result points into `item`, which must outlive
    // it.
    if (!CmdStartsWith(item, name, false)) return std::nullopt;
    const size_t eq = CmdSkipBlanks(item, name.size());
    if (eq >= item.size() || item[eq] != u'=') return std::nullopt;
    return item.substr(eq + 1);
}

// Reads the first parenthesised group and ignores what stands before or after it.
std::optional<uint32_t> CmdColourAfter(View s) {
    const size_t open = s.find(u'(');
    if (open == kNone) return std::nullopt;
    const size_t close = s.find(u')', open);
    if (close == kNone) return std::nullopt;
    return ReadCmdColour(s.substr(open, close - open + 1));
}

// kNone marks a style that leaves the kind of the surrounding text alone, as size, colour and font
// tags do.
enum class SpanKind : uint8_t { kNone, kText, kPicture, kCaption };

// Zero numbers and empty texts mean "not set", which lets Compose lay one style over another
// without erasing outer values. The colour 0, as read from "(0,0,0)", therefore keeps the outer
// colour.
struct CmdStyle {
    int16_t size = 0;
    uint32_t colour = 0;
    std::u16string font, link;
    std::u16string pictureName, align, pictureKey;
    int32_t width = 0, height = 0;
    int16_t captionType = 0;
    SpanKind kind = SpanKind::kNone;
};

// Both ends include the tags themselves; the test in Compose for which text lies inside a span
// depends on that.
struct CmdSpan {
    size_t start = 0, end = 0;  // the opening "<" and the closing ">", inclusive
    CmdStyle style;
};

enum InlineTag { kTagColor, kTagSize, kTagA, kTagFont, kTagEmpty, kTagImg, kTagCount };
// Indexed by InlineTag, so the order must match the enum. The names are tried as prefixes in this
// order, so a new name that begins with an earlier one, such as "a", would be taken for the
// earlier one.
constexpr View kInlineNames[kTagCount] = {u"color", u"size", u"a", u"font", u"empty", u"img"};

struct OpenTag {
    size_t start = 0, end = 0;
    CmdStyle style;
};

struct CmdReader {
    int32_t textWidth = 200;
    int32_t panelHeight = 200;
    CmdMarkupResult out;
    // Set by the id item of any block and not cleared between blocks, so a title without an id
    // takes the last one read before it.
    std::u16string messageId;

    // A value over the limit becomes half of the limit, not half of itself: with a limit of 200,
    // 250 gives 100 and 200 stays 200. An odd limit of 201 gives 100, as 100.5 rounds to even.
    int32_t HalfIfOver(int32_t v, int32_t limit) const {
        return v > limit ? static_cast<int32_t>(txt::RoundHalfEven(limit / 2.0)) : v;
    }

    // A valid opening tag at body[lt] (a "<"): its kind, its style and the position of its ">".
    bool OpeningTag(View body, size_t lt, InlineTag& kind, CmdStyle& style, size_t& gt) const {
        const size_t k = CmdSkipBlanks(body, lt + 1);
        int found = -1;
        for (int t = 0; t < kTagCount; ++t)
            if (CmdStartsWith(body.substr(k), kInlineNames[t], false)) {
                found = t;
                break;
            }
        // On false the caller leaves the "<" as ordinary text. Style and position may be partly
        // filled by then and must not be used.
        if (found < 0) return false;
        kind = static_cast<InlineTag>(found);
        const size_t after = k + kInlineNames[found].size();
        switch (kind) {
            case kTagColor: {
                const size_t eq = CmdSkipBlanks(body, after);
                if (eq >= body.size() || body[eq] != u'=') return false;
                const size_t open = CmdSkipBlanks(body, eq + 1);
                if (open >= body.size() || body[open] != u'(') return false;
                const size_t close = body.find(u')', open);
                if (close == kNone) return false;
                // The ">" is searched for after the closing parenthesis, so one inside the
                // parentheses does not end the tag.
                gt = body.find(u'>', close);
                if (gt == kNone) return false;
                // A colour that does not read gives the span no colour at all.
                style.colour = ReadCmdColour(body.substr(open, close - open + 1)).value_or(0);
                return true;
            }
            case kTagSize:
            case kTagA:
            case kTagFont: {
                const size_t eq = CmdSkipBlanks(body, after);
                if (eq >= body.size() || body[eq] != u'=') return false;
                gt = body.find(u'>', eq);
                if (gt == kNone) return false;
                const std::u16string value = txt::Trim(body.substr(eq + 1, gt - eq - 1));
                if (kind == kTagSize) {
                    const auto n = CmdNumber(value);
                    // A size that is not a number rejects the whole tag, which then shows as text,
                    // whereas an unreadable colour just has no effect.
                    if (!n) return false;
                    style.size = CmdSize(*n);
                } else if (kind == kTagA) {
                    style.link = value;
                    // Links get opaque green as their own colour. It replaces a colour set outside
                    // the link, while a colour tag inside the link is laid on later and wins.
                    style.colour = 0xFF00FF00u;
                    style.kind = SpanKind::kText;
                } else {
                    style.font = value;
                }
                return true;
            }
            case kTagEmpty:
            case kTagImg: {
                gt = body.find(u'>', lt);
                if (gt == kNone) return false;
                // The split starts right after "<", so the tag name is itself one of the items and
                // counts towards their limit.
                const auto items = CmdSplit(body.substr(lt + 1, gt - lt - 1), u';');
                return kind == kTagEmpty ? CaptionItems(items, style) : PictureItems(items, style);
            }
            default:
                return false;
        }
    }

    // One item must be exactly "empty"; the others may come in any order. Unknown items and
    // unreadable numbers are ignored, and when an item repeats, the last readable number wins. A
    // box without a width gets 30 before the limit is applied.
    bool CaptionItems(const std::vector<std::u16string>& raw, CmdStyle& style) const {
        if (raw.size() > 4) return false;
        bool named = false;
        std::optional<int32_t> width;
        int32_t type = 0;
        for (const auto& r : raw) {
            const std::u16string item = txt::Trim(r);
            if (item == u"empty") named = true;
            if (auto v = CmdNamedValue(item, u"width")) {
                if (auto n = CmdNumber(*v)) width = *n;
            } else if (auto t = CmdNamedValue(item, u"type")) {
                if (auto n = CmdNumber(*t)) type = *n;
            }
        }
        if (!named) return false;
        style.kind = SpanKind::kCaption;
        style.width = HalfIfOver(width.value_or(30), textWidth);
        style.captionType = static_cast<int16_t>(std::clamp(type, -32768, 32767));
        return true;
    }

    // Fails without an img item or with more than five items. The first img wins, even with an
    // empty name, while for width, height, align and id the last usable value counts. Missing
    // sizes are 30; width is held against the text width and height against the panel height.
    bool PictureItems(const std::vector<std::u16string>& raw, CmdStyle& style) const {
        if (raw.size() > 5) return false;
        std::optional<std::u16string> name;
        std::optional<int32_t> width, height;
        std::u16string align = u"left", key;
        for (const auto& r : raw) {
            const std::u16string item = txt::Trim(r);
            if (auto v = CmdNamedValue(item, u"img")) {
                if (!name) name = txt::Trim(*v);
            } else if (auto w = CmdNamedValue(item, u"width")) {
                if (auto n = CmdNumber(*w)) width = *n;
            } else if (auto h = CmdNamedValue(item, u"height")) {
                if (auto n = CmdNumber(*h)) height = *n;
            } else if (auto a = CmdNamedValue(item, u"align")) {
                // The value is compared untrimmed, so "align= center" with a blank after the "="
                // falls back to left.
                align = (*a == u"center") ? u"center" : u"left";
            } else if (auto i = CmdNamedValue(item, u"id")) {
                key = txt::Trim(*i);
            }
        }
        if (!name) return false;
        style.kind = SpanKind::kPicture;
        style.pictureName = *name;
        style.width = HalfIfOver(width.value_or(30), textWidth);
        style.height = HalfIfOver(height.value_or(30), panelHeight);
        style.align = align;
        style.pictureKey = key;
        return true;
    }

    // The closing tag at body[i], if any.
    static int ClosingTag(View body, size_t i, size_t& gt) {
        // Closing tags are stricter about blanks than opening ones but looser about letter case:
        // "</SIZE>" matches and "</ size>" does not. The ">" must follow the name directly, which
        // keeps "a" from matching a longer name.
        if (body[i] != u'<' || i + 1 >= body.size() || body[i + 1] != u'/') return -1;
        for (int t = 0; t < kTagCount; ++t) {
            const View name = kInlineNames[t];
            if (CmdStartsWith(body.substr(i + 2), name, true) && i + 2 + name.size() < body.size() &&
                body[i + 2 + name.size()] == u'>') {
                gt = i + 2 + name.size();
                return t;
            }
        }
        return -1;
    }

    // "<en>" with blanks around "en": the position of its ">".
    static bool LineBreakTag(View body, size_t i, size_t& gt) {
        if (body[i] != u'<') return false;
        size_t k = CmdSkipBlanks(body, i + 1);
        if (!CmdStartsWith(body.substr(k), u"en", false)) return false;
        k = CmdSkipBlanks(body, k + 2);
        if (k >= body.size() || body[k] != u'>') return false;
        gt = k;
        return true;
    }

    // Builds the style the whole block starts from and, as a side effect, stores the id in
    // messageId. Item names match as prefixes in any letter case, so the order of the tests
    // decides: "img" and "id" are told apart by their second letter, and whatever starts with "a"
    // goes to the link branch.
    CmdStyle BlockStyle(View attributes) {
        CmdStyle style;
        style.kind = SpanKind::kText;
        for (const auto& raw : CmdSplit(attributes, u';')) {
            const std::u16string item = txt::Trim(raw);
            if (item.empty()) continue;
            const View it = item;
            // Finds the "=" at or after `from` and returns a copy of what follows it, or nothing
            // when there is none.
            auto valueFrom = [&](size_t from) -> std::optional<std::u16string> {
                const size_t eq = it.find(u'=', from);
                if (eq == kNone) return std::nullopt;
                return std::u16string(it.substr(eq + 1));
            };
            if (CmdStartsWith(it, u"color", true)) {
                if (auto v = valueFrom(0)) style.colour = CmdColourAfter(*v).value_or(0);
            } else if (CmdStartsWith(it, u"size", true)) {
                if (auto v = valueFrom(4))
                    if (auto n = CmdNumber(*v)) style.size = CmdSize(*n);
            } else if (CmdStartsWith(it, u"font", true)) {
                if (auto v = valueFrom(4)) style.font = txt::Trim(*v);
            } else if (CmdStartsWith(it, u"a", true)) {
                // The search starts at index 6, which is where the "=" stands in "a href=key".
                if (auto v = valueFrom(6)) style.link = txt::Trim(*v);
            } else if (CmdStartsWith(it, u"img", true)) {
                // accepted, no effect
            } else if (CmdStartsWith(it, u"id", true)) {
                if (auto v = valueFrom(2)) messageId = txt::Trim(*v);
            }
        }
        return style;
    }

    // The size item of a p block as written (0 when there is none).
    static int16_t WrittenSize(View attributes) {
        int16_t size = 0;
        for (const auto& raw : CmdSplit(attributes, u';')) {
            const std::u16string item = txt::Trim(raw);
            if (!CmdStartsWith(item, u"size", true)) continue;
            const size_t eq = View(item).find(u'=', 4);
            if (eq == kNone) continue;
            if (auto n = CmdNumber(View(item).substr(eq + 1))) size = static_cast<int16_t>(std::clamp(*n, -32768, 32767));
        }
        return size;
    }

    void AppendLineBreak() {
        CmdRun r;
        r.RunText = u"\r\n";
        r.Kind = kCmdLineBreak;
        out.Runs.push_back(std::move(r));
    }

    void Block(View attributes, View body, bool isTitle, bool isP) {
        const CmdStyle block = BlockStyle(attributes);
        // Must follow BlockStyle, which is what puts the id of this block into messageId.
        if (isTitle) out.MessID = messageId;
        // A p block is wrapped in line breaks and starts with an indent of four blanks. The indent
        // is a run of its own that carries the font size but no colour, font or link.
        if (isP) {
            AppendLineBreak();
            CmdRun r;
            r.RunText = u"    ";
            r.FontSize = WrittenSize(attributes);
            r.Kind = kCmdText;
            out.Runs.push_back(std::move(r));
        }
        // Inline spans, in the order their closing tags come.
        std::vector<CmdSpan> spans;
        std::vector<std::pair<size_t, size_t>> tagRanges;
        // One stack for each tag kind, so tags of different kinds may overlap without nesting, as
        // in "<size=9>a<font=f>b</size>c</font>". A closing tag pairs with the latest open tag of
        // its own kind.
        std::vector<OpenTag> stacks[kTagCount];
        for (size_t i = 0; i < body.size(); ++i) {
            size_t gt = 0;
            const int closing = ClosingTag(body, i, gt);
            if (closing >= 0) {
                auto& stack = stacks[closing];
                if (!stack.empty()) {
                    OpenTag open = std::move(stack.back());
                    stack.pop_back();
                    // Ranges are recorded once a pair is complete. An opening tag left unclosed,
                    // or a closing tag with no partner, gets no range, and Compose copies it into
                    // the text.
                    tagRanges.emplace_back(open.start, open.end);
                    tagRanges.emplace_back(i, gt);
                    spans.push_back({open.start, gt, std::move(open.style)});
                    i = gt;
                }
                continue;
            }
            if (body[i] != u'<') continue;
            InlineTag kind;
            CmdStyle style;
            if (OpeningTag(body, i, kind, style, gt)) {
                stacks[kind].push_back({i, gt, std::move(style)});
                // Jumps to the ">" so that the inside of the tag is not scanned for further tags.
                i = gt;
            }
        }
        // Inner pairs are recorded before the outer pair that encloses them, but Compose moves
        // through the ranges once from left to right and needs them in order of position.
        std::sort(tagRanges.begin(), tagRanges.end());
        Compose(body, block, spans, tagRanges, isTitle);
        if (isP) AppendLineBreak();
    }

    void Compose(View body, const CmdStyle& block, const std::vector<CmdSpan>& spans,
                 const std::vector<std::pair<size_t, size_t>>& ranges, bool isTitle) {
        std::u16string collected;
        size_t gapStart = 0;  // first position after the previous boundary
        size_t range = 0;     // next tag range not yet passed
        // Ends the current stretch of text at `gapEnd` and turns it into at most one run. The
        // style is built afresh from the block and the spans around the stretch, so nothing leaks
        // from one run to the next.
        auto flush = [&](size_t gapEnd) {
            CmdStyle s;
            auto apply = [&s](const CmdStyle& x) {
                if (x.size != 0) s.size = x.size;
                if (x.colour != 0) s.colour = x.colour;
                if (!x.font.empty()) s.font = x.font;
                if (!x.link.empty()) s.link = x.link;
                if (x.kind == SpanKind::kPicture) {
                    s.pictureName = x.pictureName;
                    s.width = x.width;
                    s.height = x.height;
                    s.align = x.align;
                    s.pictureKey = x.pictureKey;
                } else if (x.kind == SpanKind::kCaption) {
                    s.width = x.width;
                    s.captionType = x.captionType;
                }
                if (x.kind != SpanKind::kNone) s.kind = x.kind;
            };
            apply(block);
            // Spans are stored in closing order, inner before outer, so going backwards lays the
            // outer style down first and lets the inner one override it.
            for (auto it = spans.rbegin(); it != spans.rend(); ++it)
                if (it->start < gapStart && gapEnd <= it->end) apply(it->style);
            CmdRun r;
            r.FontSize = s.size;
            r.Color = s.colour;
            r.FontName = s.font;
            r.LinkKey = s.link;
            r.RunText = collected;
            bool keep = false;
            switch (s.kind) {
                case SpanKind::kText:
                    keep = !collected.empty();
                    r.Kind = isTitle ? kCmdTitle : kCmdText;
                    // Each non-empty stretch of a title overwrites this, so a title cut up by tags
                    // or line breaks leaves its last stretch here.
                    if (keep && isTitle) out.MessTitle = collected;
                    break;
                case SpanKind::kPicture:
                    // A picture is kept without text, since "<img=p></img>" encloses nothing. Text
                    // and caption runs with no text are dropped.
                    keep = true;
                    r.Kind = kCmdPicture;
                    r.PictureName = s.pictureName;
                    r.Width = s.width;
                    r.Height = s.height;
                    r.Align = s.align;
                    r.PictureKey = s.pictureKey;
                    break;
                case SpanKind::kCaption:
                    keep = !collected.empty();
                    r.Kind = kCmdCaption;
                    r.Width = s.width;
                    r.CaptionType = s.captionType;
                    if (keep) ++out.CaptionCount;
                    break;
                default:
                    break;
            }
            if (keep) out.Runs.push_back(std::move(r));
            collected.clear();
        };
        size_t i = 0;
        while (i < body.size()) {
            while (range < ranges.size() && ranges[range].second < i) ++range;
            if (range < ranges.size() && ranges[range].first == i) {
                flush(i);
                i = ranges[range].second + 1;
                // Enclosing spans stay in force after a boundary, because their start is still
                // smaller than the new gapStart.
                gapStart = i;
                continue;
            }
            size_t gt = 0;
            if (LineBreakTag(body, i, gt)) {
                flush(i);
                AppendLineBreak();
                i = gt + 1;
                gapStart = i;
                continue;
            }
            collected.push_back(body[i]);
            ++i;
            // Flushes trailing text. A body that ends in a paired tag or a line break was flushed
            // there already.
            if (i == body.size()) flush(i);
        }
    }

    // Text outside the blocks is dropped. Blocks do not nest: after one is read the scan resumes
    // behind its closing tag, so a "<p>" inside a body block is handled as body text.
    void Read(View text) {
        // Line ends are not part of the markup; blanks around it neither.
        std::u16string t;
        t.reserve(text.size());
        for (char16_t c : text)
            if (c != u'\r' && c != u'\n') t.push_back(c);
        t = txt::Trim(t);
        const View s = t;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] != u'<') {
                ++i;
                continue;
            }
            const size_t k = CmdSkipBlanks(s, i + 1);
            View rest = s.substr(k);
            View closing;
            size_t keyLength = 0;
            bool isTitle = false, isP = false;
            // Opening names must be in lower case, but the closing tag is found in any letter
            // case. Names match as prefixes, and what follows up to the ">" is taken as the
            // attributes.
            if (CmdStartsWith(rest, u"title", false)) {
                closing = u"</title>";
                keyLength = 5;
                isTitle = true;
            } else if (CmdStartsWith(rest, u"body", false)) {
                closing = u"</body>";
                keyLength = 4;
            } else if (CmdStartsWith(rest, u"p", false)) {
                closing = u"</p>";
                keyLength = 1;
                isP = true;
            } else {
                ++i;
                continue;
            }
            const size_t attrStart = k + keyLength;
            const size_t gt = s.find(u'>', attrStart);
            const size_t end = gt == kNone ? kNone : CmdFindNoCase(s, closing, gt + 1);
            // Without a ">" or a closing tag this "<" opens no block, and the scan goes on with
            // the next character.
            if (end == kNone) {
                ++i;
                continue;
            }
            Block(s.substr(attrStart, gt - attrStart), s.substr(gt + 1, end - gt - 1), isTitle, isP);
            i = end + closing.size();
        }
    }
};

}  // namespace

std::optional<uint32_t> ReadCmdColour(std::u16string_view s) {
    // The length test comes first so that a lone parenthesis is not taken as both the opening and
    // the closing one.
    if (s.size() < 2 || s.front() != u'(' || s.back() != u')') return std::nullopt;
    const auto parts = CmdSplit(s.substr(1, s.size() - 2), u',');
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    uint32_t c[4] = {0, 0, 0, 0};
    // Three numbers fill the slots from 1 on and leave alpha at 0: "(16,32,48)" gives 0x00102030.
    // Parts are held to 0..255, so "(255,16,32,300)" gives 0xFF1020FF.
    const size_t first = parts.size() == 4 ? 0 : 1;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto n = CmdNumber(parts[i]);
        if (!n) return std::nullopt;
        c[first + i] = static_cast<uint32_t>(std::clamp(*n, 0, 255));
    }
    return c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3];
}

CmdMarkupResult ReadCmdMarkup(std::u16string_view text, int32_t textWidth, int32_t panelHeight) {
    CmdReader reader;
    reader.textWidth = textWidth;
    reader.panelHeight = panelHeight;
    reader.Read(text);
    // A member of a local object is not moved on return by itself; the explicit move avoids
    // copying the run list.
    return std::move(reader.out);
}

// Scans the raw text without the reader, so tags count even outside a block or without a closing
// tag. Just the exact spelling "<img=" is found.
std::u16string ExplainCmdMarkup(std::u16string_view text) {
    std::u16string out;
    bool any = false;
    size_t at = 0;
    while ((at = text.find(u"<img=", at)) != kNone) {
        const size_t gt = text.find(u'>', at);
        const size_t next = at + 1;
        if (gt == kNone) {
            at = next;
            continue;
        }
        for (const auto& raw : CmdSplit(text.substr(at + 1, gt - at - 1), u';')) {
            const std::u16string item = txt::Trim(raw);
            if (!CmdStartsWith(item, u"img", false)) continue;
            const size_t eq = View(item).find(u'=');
            if (eq != kNone && CmdSkipBlanks(item, 3) == eq) {
                // Tests a flag rather than whether `out` is empty, so an empty first name still
                // gets its separator: "<img=><img=b>" gives ";b".
                if (any) out += u';';
                out += item.substr(eq + 1);
                any = true;
            }
            break;
        }
        at = next;
    }
    return out;
}

// Hours and minutes appear when they are at least 1, seconds in every case: 3600 gives "1小时0秒". A
// negative count passes both tests and is written as seconds alone.
std::u16string CountdownText(int32_t seconds) {
    std::u16string out;
    int32_t n = seconds;
    if (n / 3600 >= 1) {
        out += txt::CStr(n / 3600) + u"小时";
        n %= 3600;
    }
    if (n / 60 > 0) {
        out += txt::CStr(n / 60) + u"分钟";
        n %= 60;
    }
    return out + txt::CStr(n) + u"秒";
}

}  // namespace toolkit
