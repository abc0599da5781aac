/*
 * Reads XML from files or text into a shared libxml2 tree and writes it back in the declared
 * encoding. A file with a UTF-16 mark goes to libxml2 as it is, one declared in the GBK family is
 * converted to UTF-8 first, and the rest is decoded by libxml2. Details needed for saving, such as
 * the encoding's spelling and CR LF breaks, are noted at load time in the shared state, where
 * SaveToBytes finds them. Failed loads give an empty document, whereas failed saves throw
 * XmlError.
 */
#include "platform/xml/XmlDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/TextCodec.h"
#include "platform/xml/XmlDocState.h"

namespace platform::xml {

namespace {

// NONET keeps the parser from fetching anything over the network; the other two stop it from
// printing messages.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

struct Declaration {
    bool present = false;
    std::string encoding;
    bool crlf = false;  // the first line break of the source is CR LF
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SkipUtf8Bom(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
}

// Reads the declaration at the start of ASCII-compatible bytes.
Declaration SniffDeclaration(std::string_view bytes) {
    // Each early return below hands back what is known so far, so a declaration without a readable
    // encoding still counts as present.
    Declaration d;
    bytes = SkipUtf8Bom(bytes);
    size_t lf = bytes.find('\n');
    // Only the first line break decides. In "<a>\r\n" the LF is at index 4 and index 3 holds the
    // CR, so this is true.
    d.crlf = lf != std::string_view::npos && lf > 0 && bytes[lf - 1] == '\r';
    // The sixth byte must be a space character, or "<?xml-stylesheet" would pass for a
    // declaration.
    if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsXmlSpace(bytes[5])) return d;
    size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return d;
    d.present = true;
    std::string_view decl = bytes.substr(0, end);
    size_t p = decl.find("encoding");
    if (p == std::string_view::npos) return d;
    // Steps over the 8 letters of "encoding".
    p += 8;
    while (p < decl.size() && IsXmlSpace(decl[p])) ++p;
    if (p >= decl.size() || decl[p] != '=') return d;
    ++p;
    while (p < decl.size() && IsXmlSpace(decl[p])) ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return d;
    // The value ends at the same kind of quote that opened it.
    char quote = decl[p++];
    size_t q = decl.find(quote, p);
    if (q == std::string_view::npos) return d;
    d.encoding = std::string(decl.substr(p, q - p));
    return d;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Encodings that the installation's files name for the Chinese code page; all are read and
// written as GBK (code page 936), the superset the files are really in.
bool IsGbkFamily(std::string_view encoding) {
    static const char* const kNames[] = {"gb2312", "gbk", "cp936", "x-gbk", "windows-936",
                                         "ms936", "euc-cn", "csgb2312", "gb_2312-80", "chinese"};
    std::string e = Lower(encoding);
    for (const char* n : kNames)
        if (e == n) return true;
    return false;
}

bool IsUtf8(std::string_view encoding) {
    std::string e = Lower(encoding);
    // No encoding counts as UTF-8, the default of XML.
    return e.empty() || e == "utf-8" || e == "utf8";
}

bool HasUtf16Bom(std::string_view bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

Document Adopt(xmlDocPtr doc, const Declaration& decl) {
    // A failed parse arrives here as null and becomes an empty document. Otherwise the new state
    // owns the tree and frees it with the last handle.
    if (!doc) return Document();
    auto state = std::make_shared<detail::DocState>(doc);
    state->hasDeclaration = decl.present;
    state->encoding = decl.encoding;
    state->crlf = decl.crlf;
    return Document(state);
}

Document ParseUtf8(const std::string& utf8, const Declaration& decl) {
    // The bytes are UTF-8 by now while their declaration may still say gb2312, so libxml2 is told
    // to ignore it.
    xmlDocPtr doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                  kParseOptions | XML_PARSE_IGNORE_ENC);
    return Adopt(doc, decl);
}

// Serializes with libxml2 into `encoding` (nullptr: UTF-8).
std::string Serialize(xmlDocPtr doc, const char* encoding, int options) {
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) throw XmlError("out of memory");
    xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buffer, encoding, options);
    if (!ctxt) {
        xmlBufferFree(buffer);
        throw XmlError(std::string("cannot write the encoding ") + (encoding ? encoding : "UTF-8"));
    }
    long written = xmlSaveDoc(ctxt, doc);
    // Closing flushes the remaining output into the buffer and frees the context, so the buffer is
    // read only afterwards.
    int closed = xmlSaveClose(ctxt);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                    static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    // Checked after the buffer is freed, so the throw does not leak it.
    if (written < 0 || closed < 0) throw XmlError("cannot serialize the document");
    return out;
}

// The whole content of a regular file; false when it is missing, a folder or unreadable.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    // With the error code, a failed lookup answers false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

Document::Document() : state_(std::make_shared<detail::DocState>()) {}

Document Document::LoadFile(const std::string& path) {
    std::string bytes;
    if (!ReadFile(path, bytes)) return Document();
    // Tested first because SniffDeclaration can only read ASCII-compatible bytes.
    if (HasUtf16Bom(bytes)) {
        xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                      nullptr, kParseOptions);
        if (!doc) return Document();
        Declaration decl;
        decl.present = true;  // a UTF-16 file is written back with its declaration
        decl.encoding = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-16";
        return Adopt(doc, decl);
    }
    Declaration decl = SniffDeclaration(bytes);
    if (IsGbkFamily(decl.encoding)) return ParseUtf8(platform::text::GbkToUtf8(bytes), decl);
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  kParseOptions);
    return Adopt(doc, decl);
}

Document Document::Parse(std::u16string_view text) {
    std::string utf8 = platform::text::ToUtf8(text);
    return ParseUtf8(utf8, SniffDeclaration(utf8));
}

Element Document::Root() const { return Element(state_, xmlDocGetRootElement(state_->doc)); }

Element Document::SelectSingle(std::u16string_view path) const {
    // libxml2 lets a document stand in for a node, as both begin with the same fields.
    xmlNodePtr found = detail::SelectFirst(*state_, reinterpret_cast<xmlNodePtr>(state_->doc),
                                           platform::text::ToUtf8(path));
    // A path may also select an attribute or text, which counts as nothing here.
    if (!found || found->type != XML_ELEMENT_NODE) return {};
    return Element(state_, found);
}

Element Document::CreateElement(std::u16string_view name) const {
    std::string n = platform::text::ToUtf8(name);
    // xmlValidateName answers 0 for a valid name; its second argument of 0 forbids surrounding
    // spaces.
    if (n.empty() || xmlValidateName(reinterpret_cast<const xmlChar*>(n.c_str()), 0) != 0)
        throw XmlError("invalid element name: " + n);
    xmlNodePtr node =
        xmlNewDocNode(state_->doc, nullptr, reinterpret_cast<const xmlChar*>(n.c_str()), nullptr);
    if (!node) throw XmlError("cannot create element " + n);
    // Registered as detached so that the state frees the node if it is never inserted.
    state_->detached.insert(node);
    return Element(state_, node);
}

std::string Document::SaveToBytes() const {
    xmlDocPtr doc = state_->doc;
    const std::string& enc = state_->encoding;
    bool gbk = IsGbkFamily(enc);
    // Other encodings are left to libxml2, which writes the declaration itself; Serialize throws
    // if it cannot handle the name.
    if (!gbk && !IsUtf8(enc)) return Serialize(doc, enc.c_str(), 0);

    std::string out;
    // Written by hand to keep the encoding as the source spelled it, even though the body is
    // serialized as UTF-8. Standalone is left out unless the document holds 1 or 0 for it.
    if (state_->hasDeclaration) {
        out = "<?xml version=\"";
        out += doc->version ? reinterpret_cast<const char*>(doc->version) : "1.0";
        out += '"';
        if (!enc.empty()) out += " encoding=\"" + enc + "\"";
        if (doc->standalone == 1) out += " standalone=\"yes\"";
        if (doc->standalone == 0) out += " standalone=\"no\"";
        out += "?>\n";
    }
    // Without NO_DECL a second declaration would follow the one above.
    out += Serialize(doc, "UTF-8", XML_SAVE_NO_DECL);
    if (state_->crlf) {
        // Parsing turned every line break into LF, and a CR of the content is written as a
        // character reference, so each LF of the output is a line break to restore.
        std::string withCr;
        // Leaves room for one break in 16 bytes: 1600 bytes reserve 1700.
        withCr.reserve(out.size() + out.size() / 16);
        for (char c : out) {
            if (c == '\n') withCr += '\r';
            withCr += c;
        }
        out.swap(withCr);
    }
    // Conversion comes last, so it covers the declaration and the restored breaks too.
    return gbk ? platform::text::Utf8ToGbk(out) : out;
}

void Document::Save(const std::string& path) const {
    // Serialized before the file is opened, since opening truncates it: a serialization error
    // leaves the old content in place.
    std::string bytes = SaveToBytes();
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    if (!outFile) throw XmlError("cannot write the file " + path);
    outFile.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so a write error that shows up only then is caught by the check below.
    outFile.close();
    if (!outFile) throw XmlError("cannot write the file " + path);
}

// The reference points into the shared state and is valid only while some handle keeps that alive.
const std::string& Document::DeclaredEncoding() const { return state_->encoding; }

}  // namespace platform::xml
