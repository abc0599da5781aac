/*
 * Tests the XML layer from file bytes to element tree and back. The file tests load, save and
 * compare bytes, while the DOM tests select by path, edit, and check the result by serialising the
 * tree. Element and Document are handles onto one shared tree, so an edit through one handle shows
 * through the others. Failure takes two forms: an unreadable source gives an empty document and an
 * unmatched path a null element, while misuse, such as a malformed path or an illegal move, throws
 * XmlError.
 */
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

using namespace platform::xml;
namespace fs = std::filesystem;

namespace {

std::string DataFile(const char* name) { return std::string(QX_TEST_DATA_DIR) + "/" + name; }

// Binary mode keeps line ends untranslated, which the comparison of the CRLF file relies on. A
// file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test its own temporary folder, named after the random seed and the test, so that
// tests running side by side do not overwrite each other's copies.
class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qx_xml_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can repeat between runs, so a folder left by an interrupted run is cleared
        // first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Temp(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

}  // namespace

TEST_F(XmlFiles, FilesAreReadAndSavedBackInTheirDeclaredEncoding) {
    struct Case { const char* file; const char* encoding; };
    const Case cases[] = {
        {"rooms_gb2312.xml", "gb2312"},  // holds a GBK-only character (镕, E9 46)
        {"crlf_gb2312.xml", "GB2312"},   // Windows line ends
        {"utf8.xml", "UTF-8"},
        {"nodecl.xml", ""},
    };
    for (const auto& c : cases) {
        Document doc = Document::LoadFile(DataFile(c.file));
        ASSERT_TRUE(doc.HasRoot()) << c.file;
        // The encoding name is reported as the file spells it, upper or lower case, and is empty
        // when there is no declaration.
        EXPECT_EQ(doc.DeclaredEncoding(), c.encoding);
        std::string copy = Temp("copy.xml");
        doc.Save(copy);
        // Equality of bytes covers more than the text: line ends, declaration and layout must all
        // survive loading and saving.
        EXPECT_EQ(ReadBytes(copy), ReadBytes(DataFile(c.file))) << c.file;
    }

    Document rooms = Document::LoadFile(DataFile("rooms_gb2312.xml"));
    Element room = rooms.Root().SelectSingle(u"room");
    EXPECT_EQ(room.Attribute(u"na"), u"新手房间");
    EXPECT_EQ(room.SelectSingle(u"tinfo").Text(), u"朱镕基 & 欢乐斗地主");
    EXPECT_EQ(Document::LoadFile(DataFile("utf8.xml")).Root().SelectSingle(u"item").Attribute(u"k"),
              u"é大");

    // An edit is written in the file's encoding too.
    room.SetAttribute(u"na", u"改名");
    rooms.Save(Temp("edited.xml"));
    // The two characters are B8 C4 and C3 FB in the file's encoding; written as UTF-8 they would
    // take three bytes each and the search would fail.
    EXPECT_NE(ReadBytes(Temp("edited.xml")).find("na=\"\xB8\xC4\xC3\xFB\""), std::string::npos);
}

TEST_F(XmlFiles, MissingOrIllFormedSourcesGiveAnEmptyDocument) {
    EXPECT_FALSE(Document::LoadFile(Temp("missing.xml")).HasRoot());
    EXPECT_FALSE(Document::LoadFile(DataFile("broken.xml")).HasRoot());
    EXPECT_FALSE(Document::LoadFile(dir_.string()).HasRoot());  // a folder
    EXPECT_FALSE(Document::Parse(u"").HasRoot());
    EXPECT_FALSE(Document::Parse(u"<a>").HasRoot());
    EXPECT_FALSE(Document().HasRoot());
    // The root of an empty document is a null element, so asking for it does not throw.
    EXPECT_TRUE(Document().Root().IsNull());
}

TEST_F(XmlFiles, ParsedTextIgnoresItsDeclarationButSavesInIt) {
    Document doc = Document::Parse(u"<?xml   version=\"1.0\"   encoding=\"gb2312\"?><root a=\"大\"/>");
    ASSERT_TRUE(doc.HasRoot());
    EXPECT_EQ(doc.Root().Attribute(u"a"), u"大");
    // The source is already UTF-16, so the declared encoding plays no part in parsing; it decides
    // the output, where the character becomes B4 F3. The declaration is also written afresh, with
    // single spaces.
    EXPECT_EQ(doc.SaveToBytes(), "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<root a=\"\xB4\xF3\"/>\n");
    // Save does not create missing folders and throws, whereas loading a missing file quietly
    // gives an empty document.
    EXPECT_THROW(doc.Save(Temp("no/such/folder/x.xml")), XmlError);
}

TEST(XmlDom, PathsSelectTheFirstElementInDocumentOrder) {
    Document doc = Document::Parse(
        u"<r><w><x/></w><w n=\"2\"><Btn1 id=\"b\">t<i>u</i></Btn1></w><大厅><Btn1 id=\"c\"/></大厅></r>");
    Element root = doc.Root();
    EXPECT_EQ(root.SelectSingle(u"w/Btn1").Attribute(u"id"), u"b");  // the second w holds it
    EXPECT_EQ(root.SelectSingle(u"大厅/Btn1").Attribute(u"id"), u"c");
    // Text joins the text of all descendants in order: "t" from Btn1 itself and "u" from the
    // nested i.
    EXPECT_EQ(root.SelectSingle(u"w/Btn1").Text(), u"tu");
    EXPECT_EQ(root.SelectSingle(u"w").SelectSingle(u"x").Name(), u"x");  // relative to its context
    EXPECT_TRUE(root.SelectSingle(u"w/none").IsNull());
    EXPECT_TRUE(root.SelectSingle(u"w/@n").IsNull());       // an attribute is no element
    EXPECT_TRUE(root.SelectSingle(u"w/Btn1/text()").IsNull());
    // A leading slash starts at the document instead of the context element. The first w is chosen
    // although only the second has the attribute n.
    EXPECT_EQ(root.SelectSingle(u"/r/w").Attribute(u"n"), std::nullopt);
    // Unlike a path that matches nothing, an empty or malformed path throws, and so does a null
    // context element.
    EXPECT_THROW(root.SelectSingle(u""), XmlError);
    EXPECT_THROW(root.SelectSingle(u"w/["), XmlError);
    EXPECT_THROW(Element().SelectSingle(u"w"), XmlError);
    // From the document itself the first step names the root element.
    EXPECT_EQ(doc.SelectSingle(u"r/w/x").Name(), u"x");
    EXPECT_TRUE(doc.SelectSingle(u"w").IsNull());
    EXPECT_TRUE(Document().SelectSingle(u"r").IsNull());
}

TEST(XmlDom, EditingElementsAndAttributes) {
    Document doc = Document::Parse(u"<root><a/><c/></root>");
    Element root = doc.Root();
    Element a = root.SelectSingle(u"a");
    Element c = root.SelectSingle(u"c");

    Element b = doc.CreateElement(u"b");
    root.InsertBefore(b, c);
    Element d = doc.CreateElement(u"d");
    root.InsertBefore(d, Element());  // no reference: last
    Element first = doc.CreateElement(u"first");
    root.InsertBefore(first, a);
    // An element has one place in the tree, so appending it again moves it from second to last
    // instead of copying it.
    root.AppendChild(a);  // moving an element that is in the tree
    EXPECT_EQ(doc.SaveToBytes(), "<root><first/><b/><c/><d/><a/></root>\n");

    root.RemoveChild(b);
    EXPECT_TRUE(b.Parent().IsNull());
    EXPECT_EQ(root.ChildElements().size(), 4u);

    a.SetAttribute(u"k", u"1");
    // Setting an existing attribute replaces its value. Values are passed and returned unescaped;
    // escaping belongs to saving.
    a.SetAttribute(u"k", u"<2>&\"");
    a.Attributes().SetNamedItem(u"z", u"大");
    EXPECT_EQ(a.Attribute(u"k"), u"<2>&\"");
    EXPECT_EQ(a.Attributes().GetNamedItem(u"z"), u"大");
    EXPECT_EQ(a.Attributes().GetNamedItem(u"none"), std::nullopt);
    EXPECT_EQ(a.Attributes().Names(), (std::vector<std::u16string>{u"k", u"z"}));
    a.RemoveAttribute(u"k");
    // Removing an absent attribute does nothing, in contrast to removing an element that is not a
    // child, which throws below.
    a.RemoveAttribute(u"absent");
    EXPECT_EQ(a.Attribute(u"k"), std::nullopt);
    EXPECT_EQ(AttributeMap().GetNamedItem(u"k"), std::nullopt);

    c.SetText(u"x < y");
    EXPECT_EQ(c.Text(), u"x < y");
    EXPECT_EQ(root.OwnerDocument(), doc);
    // Without a declaration the output is UTF-8, so the character is written as E5 A4 A7 and no
    // declaration is added.
    EXPECT_EQ(doc.SaveToBytes(), "<root><first/><c>x &lt; y</c><d/><a z=\"\xE5\xA4\xA7\"/></root>\n");

    struct Fault { const char* what; std::function<void()> f; };
    Document other = Document::Parse(u"<o/>");
    const Fault faults[] = {
        {"child of another document", [&] { root.AppendChild(other.Root()); }},
        {"element below itself", [&] { c.AppendChild(c); }},
        {"ancestor below its child", [&] { c.AppendChild(root); }},
        {"null child", [&] { root.AppendChild(Element()); }},
        {"reference that is no child", [&] { c.InsertBefore(d, a); }},
        {"removing a non-child", [&] { c.RemoveChild(a); }},
        {"removing twice", [&] { root.RemoveChild(b); }},
        {"invalid element name", [&] { doc.CreateElement(u"1x"); }},
        {"empty element name", [&] { doc.CreateElement(u""); }},
        {"invalid attribute name", [&] { a.SetAttribute(u"a b", u"v"); }},
    };
    for (const auto& f : faults) EXPECT_THROW(f.f(), XmlError) << f.what;
    // The bytes equal those before the faults, so a refused call must leave the tree untouched.
    // InsertBefore(d, a), for example, may not detach d from root before finding that a is no
    // child of c.
    EXPECT_EQ(doc.SaveToBytes(), "<root><first/><c>x &lt; y</c><d/><a z=\"\xE5\xA4\xA7\"/></root>\n");
}

TEST(XmlDom, HandlesOutliveTheirDocumentAndTheTree) {
    Element kept;
    Element removed;
    Element replaced;
    Element orphan;
    {
        Document doc = Document::Parse(u"<r><a><b v=\"1\"/></a><c><d/></c></r>");
        kept = doc.Root().SelectSingle(u"a");
        removed = doc.Root().SelectSingle(u"c");
        doc.Root().RemoveChild(removed);
        replaced = kept.SelectSingle(u"b");
        // SetText replaces all children of the element, not just its text; the handle to b stays
        // usable.
        kept.SetText(u"text");  // takes b out of the tree
        orphan = doc.CreateElement(u"never");
        orphan.AppendChild(doc.CreateElement(u"inner"));
        // Both elements are out of the tree here, and one can still be attached to the other.
        removed.AppendChild(replaced);
    }
    // The document handle is gone; every element still works on the shared tree.
    EXPECT_EQ(kept.Text(), u"text");
    // OwnerDocument makes a new document handle from the shared tree, although the variable doc no
    // longer exists.
    EXPECT_EQ(kept.OwnerDocument().Root().Name(), u"r");
    EXPECT_EQ(removed.SelectSingle(u"b").Attribute(u"v"), u"1");
    EXPECT_EQ(replaced.Parent(), removed);
    EXPECT_EQ(orphan.SelectSingle(u"inner").Name(), u"inner");
    kept.OwnerDocument().Root().AppendChild(removed);
    EXPECT_EQ(kept.OwnerDocument().SaveToBytes(), "<r><a>text</a><c><d/><b v=\"1\"/></c></r>\n");
}
