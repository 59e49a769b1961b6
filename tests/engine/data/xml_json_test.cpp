// The XML document reader and JSON records filled by member name.
#include <gtest/gtest.h>

#include "engine/data/json_record.h"
#include "engine/data/xml_document.h"

using engine::XmlDocument;

TEST(XmlDocumentTest, TextContentResolvesEscapesJoinsNestedTextAndDropsBlankRuns) {
    // A failed parse leaves its reason in this string, so the ASSERT on the document prints why no
    // document came back.
    std::string error;
    auto doc = XmlDocument::parse(R"(<?xml version="1.0"?>
<root>
  <a>caf&#233; &amp; t&#xE9; &lt;b&gt;</a>
  <b lang="x">Hello <i>big</i> world</b>
  <c>   </c>
  <d>  spaced  </d>
  <e>
    <f>one</f>
    <g>two</g>
  </e>
  <h><![CDATA[<raw>]]><!-- no --></h>
</root>)",
                                  "t.xml", error);
    ASSERT_TRUE(doc) << error;
    // Expected text per child of the root. In b the runs "Hello ", "big" and " world" join to
    // "Hello big world", their edge spaces kept. In e the indentation between f and g is blank and
    // dropped, which gives "onetwo", while d keeps its padding because the run holds more than
    // blanks. In h the CDATA is taken literally and the XML comment adds nothing.
    struct Case {
        const char* element;
        const char* text;
    } cases[] = {{"a", "café & té <b>"}, {"b", "Hello big world"}, {"c", ""}, {"d", "  spaced  "},
                 {"e", "onetwo"},        {"h", "<raw>"}};
    for (const Case& c : cases)
        EXPECT_EQ(XmlDocument::textContent(doc->root().child(c.element)), c.text) << c.element;
    EXPECT_STREQ(doc->root().name(), "root");
}

TEST(XmlDocumentTest, TextContentOfADeeplyNestedEntryNeedsNoStackPerLevel) {
    // Deep enough that a walk calling itself once per level would risk running out of stack. The
    // texts before, inside and after the nesting must still come out in document order, as "abc".
    constexpr int depth = 100000;
    std::string text = "<e>a";
    for (int i = 0; i < depth; ++i) text += "<i>";
    text += "b";
    for (int i = 0; i < depth; ++i) text += "</i>";
    text += "c</e>";
    std::string error;
    auto doc = XmlDocument::parse(text, "deep.xml", error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(XmlDocument::textContent(doc->root()), "abc");
}

TEST(XmlDocumentTest, MalformedDocumentsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"<a>\n<b>\n</a>", "t.xml:3:"},      // mismatched end tag on line 3
        {"<a>\n<b>text", "t.xml:2:"},       // never closed
        {"", "t.xml:1:"},                    // no document element
        {"<a>\n\n<b x=1/></a>", "t.xml:3:"}, // unquoted attribute
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(XmlDocument::parse(c.text, "t.xml", error)) << c.text;
        // rfind with position 0 matches only at the very start, so a result of 0 means the message
        // begins with the file and line.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_NE(error.find("not well-formed XML"), std::string::npos) << error;
    }
}

namespace {
// Record used as an array element. Its jsonMembers tuple pairs each JSON name with the field that
// receives the value.
struct Inner {
    std::string nameID;
    std::vector<std::string> strings;
    static constexpr auto jsonMembers =
        std::make_tuple(engine::member("nameID", &Inner::nameID), engine::member("strings", &Inner::strings));
};
// Top-level record with one field of each kind under test: text, integer, floating point, boolean
// and an array of nested records. The defaults do not make a member optional, since a document
// without groups is refused.
struct Outer {
    std::string name;
    int count = 0;
    double scale = 0;
    bool on = false;
    std::vector<Inner> groups;
    static constexpr auto jsonMembers =
        std::make_tuple(engine::member("name", &Outer::name), engine::member("count", &Outer::count),
                        engine::member("scale", &Outer::scale), engine::member("on", &Outer::on),
                        engine::member("groups", &Outer::groups));
};
} // namespace

TEST(JsonRecordTest, FillsMembersByNameAndIgnoresUnknownOnes) {
    std::string error;
    // Members come in another order than they are declared. "extra" and "Other" match no field and
    // are skipped at both levels, and the integer 2 is accepted for the double field scale.
    auto r = engine::readJsonRecord<Outer>(
        R"({"extra": {"x": 1}, "groups": [{"strings": ["a", "b"], "nameID": "g", "Other": 2}],
            "on": true, "scale": 2, "count": 3, "name": "n"})",
        "r.json", error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->name, "n");
    EXPECT_EQ(r->count, 3);
    EXPECT_DOUBLE_EQ(r->scale, 2.0);
    EXPECT_TRUE(r->on);
    ASSERT_EQ(r->groups.size(), 1u);
    EXPECT_EQ(r->groups[0].nameID, "g");
    EXPECT_EQ(r->groups[0].strings, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonRecordTest, FaultsNameTheFileAndTheMemberPath) {
    // Everything Outer needs except groups, so each case built on it fails in groups and nowhere
    // else.
    const std::string good = R"("name": "n", "count": 1, "scale": 1, "on": false)";
    // Each message gives the path down to the faulty value, with array positions counted from 0:
    // the 2 in ["a", 2] is strings[1]. Names match by exact case, so "NameID" leaves nameID
    // missing, and 1.5 is refused for an int instead of being cut to 1.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"{" + good + "}", "r.json: groups: missing"},
        {"{" + good + R"(, "groups": [{"NameID": "g", "strings": []}]})", "r.json: groups[0].nameID: missing"},
        {"{" + good + R"(, "groups": [{"nameID": "g", "strings": "a"}]})",
         "r.json: groups[0].strings: expects an array, not text"},
        {"{" + good + R"(, "groups": [{"nameID": "g", "strings": ["a", 2]}]})",
         "r.json: groups[0].strings[1]: expects text, not an integer"},
        {R"({"name": "n", "count": 1.5, "scale": 1, "on": false, "groups": []})",
         "r.json: count: expects an integer, not a number"},
        {"[1]", "r.json: document: expects an object, not an array"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::readJsonRecord<Outer>(c.text, "r.json", error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
    std::string error;
    EXPECT_FALSE(engine::readJsonRecord<Outer>("{\n  \"name\": ,\n}", "r.json", error));
    EXPECT_EQ(error.rfind("r.json: not valid JSON (parse error at line 2", 0), 0u) << error;
}
