/*
 * Checks clsOperXML on documents loaded from a file, parsed from a string or newly created. One
 * instance holds one current document: paths are mostly evaluated from its root element, edits
 * change it in memory, and SaveFiles writes it to the path it was loaded from or created with.
 * Reads answer a missing node or an invalid path with an empty string, a null element or false.
 * Edits on a loaded document raise numbered errors instead, which the tests collect through
 * ErrorOf. A failed load leaves the instance empty, and from then on edits do nothing.
 */
#include "client/clsOperXML.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TempFolder.h"
#include "platform/system/ErrorTrap.h"

namespace fs = std::filesystem;
using platform::sys::VbError;

namespace {

// Runs the action and turns a VbError into its number, with 0 meaning that none was thrown.
// Exceptions of other types pass through and fail the test.
int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.Number();
    }
    return 0;
}

// A small UI description as the form builder reads it.
const char16_t* const kUi =
    u"<?xml version=\"1.0\" encoding=\"gb2312\"?>"
    u"<ui v=\"7\"><大厅 W=\"800\">1,0<Btn1 X=\"10\" Ca=\"进入\"/></大厅>"
    u"<商城 W=\"300\">2,0,1<Btn1 X=\"1\"/><Btn2 X=\"2\"/><Pic1 Pic=\"UseRes:7:110\"/></商城></ui>";

}  // namespace

using OperXML = TempFolderTest;

TEST_F(OperXML, Gb2312FileIsReadAndSavedBackByteCompatible) {
    const std::string source = std::string(QX_TEST_DATA_DIR) + "/room_info.xml";
    fs::create_directories(Path("ini"));
    // Works on a copy, because the saves below overwrite the file that was loaded.
    fs::copy_file(source, Path("ini/room_info.xml"));

    clsOperXML xml;
    // An installation path with backslashes and the folder's letters in another case.
    auto root = xml.LoadFiles(platform::text::FromUtf8(dir_.string()) + u"\\INI\\room_info.xml");
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ(root.Name(), u"rooms");
    EXPECT_FALSE(xml.bHadLoad());  // only LoadXMLString sets it
    EXPECT_EQ(xml.GetNodeValue(u"room", u"na"), u"新手房间");
    EXPECT_EQ(xml.GetNodeValue(u"room/tinfo", u""), u"朱镕基的房间");  // 镕 is GBK only
    EXPECT_EQ(xml.GetRootNodeValue(u"v", u""), u"2");

    // The argument has no effect on the target: the document goes back to its load path, and no
    // file called ignored appears.
    xml.SaveFiles(u"ignored");
    EXPECT_EQ(ReadBytes(Path("ini/room_info.xml")), ReadBytes(source));
    EXPECT_FALSE(fs::exists(Path("ignored")));

    xml.SetAttr(u"room", u"na", u"改名");
    xml.SaveFiles(u"");
    // A second instance has to read the change from disk, which proves that it was saved and not
    // merely kept in memory.
    clsOperXML again;
    ASSERT_FALSE(again.LoadFiles(InstallPath("ini/room_info.xml")).IsNull());
    EXPECT_EQ(again.GetNodeValue(u"room", u"na"), u"改名");
    EXPECT_EQ(again.GetNodeValue(u"room/tinfo", u""), u"朱镕基的房间");
}

TEST_F(OperXML, MissingFileLeavesTheInstanceEmpty) {
    clsOperXML xml;
    // This element is kept across the failed load below, to show that it outlives the instance's
    // hold on its document.
    auto old = xml.LoadXMLString(kUi);
    ASSERT_FALSE(old.IsNull());
    EXPECT_TRUE(xml.bHadLoad());

    // A failed load does not keep the previous document: every path lookup that follows comes back
    // empty.
    EXPECT_TRUE(xml.LoadFiles(InstallPath("missing.xml")).IsNull());
    EXPECT_EQ(xml.GetNodeValue(u"大厅", u"W"), u"");
    EXPECT_FALSE(xml.FindNode(u"", u"大厅"));
    EXPECT_TRUE(xml.GetNode_byName(u"大厅").IsNull());
    EXPECT_EQ(xml.GetRootNodeValue(u"v", u""), u"");
    EXPECT_EQ(xml.GetNodeValue_byNode(old, u"v"), u"");          // the instance counts as empty
    // Like the read before it, this goes by the state of the instance, so even an intact element
    // yields nothing.
    EXPECT_TRUE(xml.Get_subNode_byNode(old, u"大厅").IsNull());
    EXPECT_EQ(xml.GetNodeValueEx(old.Attributes(), u"v"), u"7");  // does not look at the document
    // Editing an empty instance does nothing, even with paths that select nothing.
    EXPECT_EQ(ErrorOf([&] { xml.SetAttr(u"none", u"a", u"1"); }), 0);
    EXPECT_EQ(ErrorOf([&] { xml.modNode(u"none", u"x"); }), 0);
    EXPECT_EQ(ErrorOf([&] { xml.CreateNode(u"none", u"", u"n", u""); }), 0);
    EXPECT_EQ(ErrorOf([&] { xml.SaveFiles(u""); }), 0);
    // The element of the earlier document is still whole.
    EXPECT_EQ(old.SelectSingle(u"大厅").Attribute(u"W"), u"800");

    // Malformed text and a folder given in place of a file are both reported as a null element,
    // not as an error.
    EXPECT_TRUE(xml.LoadXMLString(u"<broken>").IsNull());
    EXPECT_TRUE(xml.LoadFiles(platform::text::FromUtf8(std::string(QX_TEST_DATA_DIR))).IsNull());
}

TEST_F(OperXML, ReadingByPathAndByElement) {
    clsOperXML xml;
    auto root = xml.LoadXMLString(kUi);
    ASSERT_FALSE(root.IsNull());

    struct Case { std::u16string path, attr, expected; };
    const Case cases[] = {
        {u"大厅", u"", u"1,0"},                   // text of the element and its content
        {u"商城", u"", u"2,0,1"},
        {u"商城/Btn2", u"X", u"2"},
        {u"商城/Pic1", u"Pic", u"UseRes:7:110"},
        {u"大厅/Btn1", u"Ca", u"进入"},
        {u"大厅/Btn1", u"Y", u""},                // absent attribute
        {u"大厅/Btn9", u"X", u""},                // absent element
        {u"大厅/[", u"X", u""},                   // a path the model cannot evaluate
        {u"", u"", u""},
    };
    // An empty attribute name asks for the element's text. That text leaves out child attributes,
    // so 大厅 gives 1,0 and not the captions of its buttons.
    for (const auto& c : cases) EXPECT_EQ(xml.GetNodeValue(c.path, c.attr), c.expected);

    auto shop = xml.GetNode_byName(u"商城");
    ASSERT_FALSE(shop.IsNull());
    EXPECT_EQ(xml.GetNodeValue_byNode(shop, u"W"), u"300");
    EXPECT_EQ(xml.GetNodeValue_byNode(clsOperXML::Element(), u"W"), u"");
    // Lookups can be chained without a check in between, since a null element passed in gives an
    // empty result.
    EXPECT_EQ(xml.GetNodeValue_byNode(xml.Get_subNode_byNode(shop, u"Btn1"), u"X"), u"1");
    EXPECT_TRUE(xml.Get_subNode_byNode(shop, u"Btn3").IsNull());
    EXPECT_TRUE(xml.Get_subNode_byNode(clsOperXML::Element(), u"Btn1").IsNull());
    EXPECT_TRUE(xml.Get_subNode_byNode(shop, u"[").IsNull());
    EXPECT_TRUE(xml.GetNode_byName(u"[").IsNull());
    EXPECT_EQ(xml.GetNodeValueEx(shop.Attributes(), u"W"), u"300");
    EXPECT_EQ(xml.GetNodeValueEx(shop.Attributes(), u"none"), u"");
    EXPECT_EQ(xml.GetNodeValueEx(clsOperXML::AttributeMap(), u"W"), u"");
    // The second argument plays no part in the result.
    EXPECT_EQ(xml.GetRootNodeValue(u"v", u"ignored"), u"7");
    EXPECT_EQ(xml.GetRootNodeValue(u"none", u""), u"");

    EXPECT_TRUE(xml.FindNode(u"", u"商城/Btn2"));
    // With a parent given, the second path is taken below that parent; with an empty one it starts
    // at the root element.
    EXPECT_TRUE(xml.FindNode(u"商城", u"Pic1"));
    EXPECT_FALSE(xml.FindNode(u"商城", u"Pic2"));
    EXPECT_FALSE(xml.FindNode(u"none", u"Pic1"));  // an absent parent is no failure here
    EXPECT_FALSE(xml.FindNode(u"", u"["));
}

TEST_F(OperXML, NewDocumentIsWrittenWithItsDeclaration) {
    clsOperXML xml;
    // Writes the file at once and remembers the path, which is why the later SaveFiles with an
    // empty argument ends up in the same file.
    xml.NewXmlDoc(InstallPath("new.xml"));
    EXPECT_EQ(ReadBytes(Path("new.xml")), "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<root/>\n");

    xml.CreateNode(u"", u"", u"item", u"大");
    xml.SaveFiles(u"");
    EXPECT_EQ(ReadBytes(Path("new.xml")),
              "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<root><item>\xB4\xF3</item></root>\n");

    // A save into a folder that does not exist reaches the caller.
    clsOperXML bad;
    // Unlike a failed load, a failed save raises an error, and the missing folders are not
    // created.
    EXPECT_NE(ErrorOf([&] { bad.NewXmlDoc(InstallPath("no/such/new.xml")); }), 0);
    EXPECT_FALSE(fs::exists(Path("no")));
}

TEST_F(OperXML, EditingOperations) {
    clsOperXML xml;
    ASSERT_FALSE(xml.LoadXMLString(u"<r><a><x/><z/></a><b/></r>").IsNull());

    // Empty parent: appended after the root element's existing children.
    xml.CreateNode(u"", u"", u"c", u"text");
    // The path "." selects the root element itself, so its last child must be the element just
    // added.
    EXPECT_EQ(xml.GetNode_byName(u"c"), xml.GetNode_byName(u".").ChildElements().back());
    EXPECT_EQ(xml.GetNodeValue(u"c", u""), u"text");

    // With a parent: in front of the reference element, or last when it selects nothing.
    xml.CreateNode(u"a", u"a/z", u"y", u"");
    xml.CreateNode(u"a", u"none", u"w", u"");
    std::u16string order;
    for (const auto& e : xml.GetNode_byName(u"a").ChildElements()) order += e.Name();
    EXPECT_EQ(order, u"xyzw");

    xml.SetAttr(u"a/x", u"k", u"1");
    // Setting an existing attribute replaces its value.
    xml.SetAttr(u"a/x", u"k", u"2");
    EXPECT_EQ(xml.GetNodeValue(u"a/x", u"k"), u"2");
    xml.AddAttr(u"r/a", u"y", u"st", u"9");  // from the document: first step is the root
    EXPECT_EQ(xml.GetNodeValue(u"a/y", u"st"), u"9");

    // Replaces the whole content of the element, so its child elements disappear along with any
    // text.
    xml.modNode(u"a", u"new");
    EXPECT_EQ(xml.GetNodeValue(u"a", u""), u"new");
    EXPECT_FALSE(xml.FindNode(u"a", u"x"));

    xml.DeleteNode(u"", u"b");
    EXPECT_FALSE(xml.FindNode(u"", u"b"));
    xml.DeleteNode(u"", u"b");      // absent: nothing happens
    xml.DeleteNode(u"a", u"none");  // absent below a parent: nothing happens

    // Loaded again because modNode has removed the children of a, and this delete needs one.
    ASSERT_FALSE(xml.LoadXMLString(u"<r><a><x/></a><b/></r>").IsNull());
    xml.DeleteNode(u"a", u"x");
    EXPECT_FALSE(xml.FindNode(u"a", u"x"));

    struct Fault { const char* what; std::function<void()> f; int number; };
    // The rows share one document and run in order. The grandchild row loads a new one, and the
    // rows after it, as well as the check at the end, work on that document.
    const Fault faults[] = {
        {"create below an absent parent", [&] { xml.CreateNode(u"none", u"", u"n", u""); }, 91},
        {"delete below an absent parent", [&] { xml.DeleteNode(u"none", u"x"); }, 91},
        {"set attribute of an absent element", [&] { xml.SetAttr(u"none", u"k", u"v"); }, 91},
        {"replace content of an absent element", [&] { xml.modNode(u"none", u"v"); }, 91},
        {"add attribute below an absent parent", [&] { xml.AddAttr(u"a", u"b", u"k", u"v"); }, 91},
        {"add attribute to an absent element", [&] { xml.AddAttr(u"r", u"none", u"k", u"v"); }, 91},
        {"remove a grandchild from the root", [&] { xml.LoadXMLString(u"<r><a><x/></a></r>");
                                                    // The path does select an element, but its parent is
                                                    // a and not the root, so removing it from the root
                                                    // fails with 5 and not with the 91 of an absent
                                                    // node.
                                                    xml.DeleteNode(u"", u"a/x"); }, 5},
        {"reference that is not below the parent", [&] { xml.CreateNode(u"a", u".", u"n", u""); }, 5},
        {"invalid element name", [&] { xml.CreateNode(u"", u"", u"1n", u""); }, 5},
        {"invalid attribute name", [&] { xml.SetAttr(u"a", u"a b", u"v"); }, 5},
        {"save without a path", [&] { xml.SaveFiles(u""); }, 5},
    };
    // The last row fails because its document came from a string, so there is no remembered path
    // to save to.
    for (const auto& f : faults) EXPECT_EQ(ErrorOf(f.f), f.number) << f.what;
    // The failed reference step left the new element as the parent's last child.
    EXPECT_EQ(xml.GetNode_byName(u"a").ChildElements().back().Name(), u"n");
}
