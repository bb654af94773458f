// What XML 1.0 with namespaces refuses is refused, at the byte where it goes wrong; what it
// takes is taken.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/XmlWellFormed.h"

using engine::XmlWellFormed;

namespace {

// One text that must be refused, with the exact message and the position of the fault.
struct Refused {
    std::string text;
    // Counted in bytes, not characters. In "<a>马上出门 & 去找</a>" the four Chinese characters take 12
    // bytes, so the "&" stands at 3 + 12 + 1 = 16.
    std::size_t offset;
    std::string problem;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Refused. It makes a
// failing case print its XML text.
void PrintTo(const Refused& r, std::ostream* os) { *os << r.text; }

class XmlWellFormedRefuses : public testing::TestWithParam<Refused> {};

TEST_P(XmlWellFormedRefuses, NamingTheFaultWhereItStands) {
    // An empty result means that the text was accepted; otherwise it holds the first fault. The
    // ASSERT below has to end the test on an empty one, because the lines after it read through
    // it.
    const auto fault = XmlWellFormed::Check(GetParam().text);
    ASSERT_TRUE(fault) << "taken: " << GetParam().text;
    EXPECT_EQ(fault->problem, GetParam().problem);
    EXPECT_EQ(fault->offset, GetParam().offset);
}

// Declares the xsi prefix for the accepted documents. The refused case with xsi:type leaves it out
// on purpose, since the missing declaration is its fault.
const std::string kXsi = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

// Where a fault is placed depends on its sort. An unfinished comment or CDATA section is placed at
// its start, an unclosed element at the end of the text, a repeated attribute at the second name.
// An undeclared prefix is placed at the "<" of an element but at the name of an attribute. Test
// names use the index because GoogleTest allows no punctuation in them, so a case added in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Faults, XmlWellFormedRefuses,
    testing::Values(
        // References.
        Refused{"<a>马上出门 & 去找</a>", 16, "a \"&\" that starts no reference (write \"&amp;\")"},
        Refused{"<a b=\"x & y\"/>", 8, "a \"&\" that starts no reference (write \"&amp;\")"},
        Refused{"<a>&foo;</a>", 3, "the entity \"&foo;\" is not declared (only &lt; &gt; &amp; &apos; &quot; are)"},
        Refused{"<a>&amp b</a>", 3, "the reference \"&amp\" does not end in \";\""},
        Refused{"<a>&#xZZ;</a>", 3, "\"&#xZZ;\" is no character reference (\"&#\" digits \";\" or \"&#x\" hex digits \";\")"},
        Refused{"<a>&#;</a>", 3, "\"&#;\" is no character reference (\"&#\" digits \";\" or \"&#x\" hex digits \";\")"},
        Refused{"<a>&#0;</a>", 3, "the character reference \"&#0;\" names a character XML cannot carry"},
        Refused{"<a>&#xD800;</a>", 3, "the character reference \"&#xD800;\" names a character XML cannot carry"},
        Refused{"<a>&#99999999999;</a>", 3,
                "the character reference \"&#99999999999;\" names a character XML cannot carry"},
        // Markup in the wrong place.
        Refused{"<a b=\"去找 <快>\"/>", 13, "\"<\" inside the value of attribute \"b\" (write \"&lt;\")"},
        Refused{"<a>x ]]> y</a>", 5, "\"]]>\" in text (write \"]]&gt;\")"},
        Refused{"<a><!-- a -- b --></a>", 10, "\"--\" inside a comment"},
        Refused{"<a><!-- a ---></a>", 10, "\"--\" inside a comment"},
        Refused{"<a><!-- a </a>", 3, "a comment that does not end (\"-->\")"},
        Refused{"<a><![CDATA[x</a>", 3, "a CDATA section that does not end (\"]]>\")"},
        Refused{"<a><!ELEMENT a></a>", 3, "\"<!\" that starts neither a comment nor a CDATA section"},
        // Tags.
        Refused{"<a><b></a>", 6, "the end tag </a> does not close the open element <b>"},
        Refused{"<a>", 3, "the text ends inside element <a>"},
        Refused{"<a b=\"1\"c=\"2\"/>", 8, "expected a blank, \">\" or \"/>\" in the start tag of <a>"},
        Refused{"<a b=1/>", 5, "the value of attribute \"b\" is not in quotes"},
        Refused{"<a b/>", 4, "expected \"=\" after the attribute name \"b\""},
        Refused{"<a b=\"1\" b='2'/>", 9, "attribute \"b\" appears twice in element <a>"},
        Refused{"<1a/>", 1, "expected an element name, which starts with a letter, \"_\" or \":\""},
        Refused{"<a:b:c/>", 1, "the name \"a:b:c\" is no prefix and local name (one \":\" between two names)"},
        // Names met before, then again with more to them.
        Refused{"<a xmlns:p=\"urn:p\"><b p:x=\"1\"/><b p:x:y=\"1\"/></a>", 34,
                "the name \"p:x:y\" is no prefix and local name (one \":\" between two names)"},
        Refused{"<a><b xy=\"1\"/><b x=\"1\" xy=\"2\"/><b x=\"1\" x=\"2\"/></a>", 40, "attribute \"x\" appears twice in element <b>"},
        Refused{"<a xmlns:long.prefix-of_many=\"urn:p\" long.prefix-of_many:name:more=\"1\"/>", 37,
                "the name \"long.prefix-of_many:name:more\" is no prefix and local name (one \":\" between two names)"},
        // The document around the root.
        Refused{"", 0, "there is no root element"},
        Refused{"<!-- only -->", 13, "there is no root element"},
        Refused{"hello <a/>", 0, "text before the root element"},
        Refused{"<a/>\n<b/>", 5, "a second root element <b>"},
        Refused{"<a/>x", 4, "text after the root element"},
        Refused{"</a>", 0, "an end tag with no element open"},
        Refused{"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", 0,
                "a document type declaration (<!DOCTYPE>), which these documents do not take"},
        Refused{" <?xml version=\"1.0\"?><a/>", 1, "an XML declaration that is not at the start of the text"},
        Refused{"<?xml version=\"2.0\"?><a/>", 5, "the XML declaration names version \"2.0\", not 1.x"},
        Refused{"<?xml encoding=\"utf-8\"?><a/>", 6, "the XML declaration starts with \"version=\"1.0\"\""},
        Refused{"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", 19,
                "standalone in the XML declaration is \"maybe\", not yes or no"},
        Refused{"<a><?XmL x?></a>", 3, "the processing instruction target \"XmL\" is reserved"},
        // Namespaces.
        Refused{"<p:a/>", 0, "the namespace prefix \"p\" of element <p:a> is not declared"},
        Refused{"<a xsi:type=\"T\"/>", 3, "the namespace prefix \"xsi\" of attribute \"xsi:type\" is not declared"},
        Refused{"<a><b xmlns:p=\"urn:p\"/><p:c/></a>", 23, "the namespace prefix \"p\" of element <p:c> is not declared"},
        Refused{"<a xmlns:p=\"\"/>", 3, "the prefix \"p\" is declared with an empty namespace"},
        Refused{"<a xmlns:xmlns=\"urn:x\"/>", 3, "the prefix \"xmlns\" cannot be declared"},
        Refused{"<a xmlns:xml=\"urn:x\"/>", 3,
                "the prefix \"xml\" and the namespace \"http://www.w3.org/XML/1998/namespace\" belong to each other only"},
        Refused{"<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:x=\"1\" q:x=\"2\"/>", 43,
                "attributes \"p:x\" and \"q:x\" of element <a> are one attribute of the namespace \"urn:p\""},
        // Characters.
        Refused{"<a>\x01</a>", 3, "the text of element <a> holds U+0001, which XML cannot carry"},
        Refused{"<a b=\"\xC3(\"/>", 6, "attribute \"b\" of element <a> holds bytes C3 28, which are not UTF-8"},
        Refused{"<a><!-- \xEF\xBF\xBE --></a>", 8, "a comment holds U+FFFE, which XML cannot carry"},
        Refused{"<a>\xED\xA0\x80</a>", 3, "the text of element <a> holds bytes ED A0, which are not UTF-8"}),
    [](const testing::TestParamInfo<Refused>& param) { return "Case" + std::to_string(param.index); });

// The counterpart of the refused cases: many of these documents come close to a fault without
// being one, so a check made too strict fails here.
TEST(XmlWellFormedTest, TakesWhatXmlAllows) {
    // A declared encoding of utf-16 does not change how the bytes are read. "]" and "]>" may stand
    // in text, since only "]]>" is refused, and CDATA may hold "&foo;" undeclared. The attributes
    // p:x and x do not clash, because a name without a prefix belongs to no namespace. The prefix
    // xml needs no declaration, and xmlns="" is legal although xmlns:p="" is not. An inner
    // declaration of p ends with its element, so the later p:c uses the outer one again.
    const std::string documents[] = {
        "<a/>",
        "\xEF\xBB\xBF<a/>",
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<a/>\n",
        "<?xml version='1.1' encoding='UTF-8' standalone='yes' ?><a/>",
        "<!-- before --><?pi data?>\n<a/>\n<!-- after -->\n<?pi?>",
        "<a b=\"&lt;&gt;&amp;&apos;&quot;&#60;&#x4E2D;\" c='\"' d=\"'\">&lt;快&gt; ] ]> \"'</a>",
        "<a><![CDATA[<b> & ]] > &foo;]]></a>",
        "<a><!-- - a - --><b></b ><c/></a>",
        "<SceneNodeFile " + kXsi + " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
            "<SceneNodeList xsi:type=\"SceneTimeNode\" DialogText=\"马上出门 &amp; 去找 &lt;快&gt;\"/></SceneNodeFile>",
        "<a xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:b p:x=\"1\" x=\"2\" xml:lang=\"zh\"/><c xmlns=\"\"/></a>",
        "<a xmlns:p=\"urn:p\"><b xmlns:p=\"urn:q\" p:x=\"1\"/><p:c/></a>",
        "<Root xmlns:a.much-longer_prefix9=\"urn:p\"><a.much-longer_prefix9:SelectCharacterImagePaths/></Root>",
        "<名字 属性=\"值\" _x.y-z=\"\"/>",
        "<a>\t\n\r\xF0\x9F\x98\x80</a>",
    };
    for (const std::string& text : documents) {
        const auto fault = XmlWellFormed::Check(text);
        // The streamed part is evaluated only when the check fails, so fault is read only when
        // there is one.
        EXPECT_FALSE(fault) << text << ": " << fault->problem << " at " << fault->offset;
    }
}

// Thousands of attributes on one element are compared by sorting, and still found twice.
TEST(XmlWellFormedTest, ManyAttributesAreCheckedForRepeats) {
    // Left without its closing "/>" so that the same start serves both the accepted document and
    // the one with the repeat.
    std::string text = "<a";
    for (int i = 0; i < 3000; ++i) text += " x" + std::to_string(i) + "=\"\"";
    EXPECT_FALSE(XmlWellFormed::Check(text + "/>"));
    // The added piece begins with a blank, so the name x17 starts one byte after the present end
    // of the text.
    const std::size_t repeat = text.size() + 1;
    // The repeat comes almost three thousand attributes after the first x17, so comparing
    // neighbours in document order would not find it. The offset must be that of the later one,
    // which means that positions have to survive the sorting.
    const auto fault = XmlWellFormed::Check(text + " x17=\"\"/>");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->problem, "attribute \"x17\" appears twice in element <a>");
    EXPECT_EQ(fault->offset, repeat);
}

// Text beyond ASCII is read many bytes at a time: a fault is still found at its byte, wherever
// it stands among the others, in text and in values alike.
TEST(XmlWellFormedTest, AFaultAmongCharactersBeyondAsciiIsFoundAtItsByte) {
    struct Bad {
        std::string bytes;
        // The end of the expected message; the part in front depends on whether the fault is in
        // text or in a value.
        std::string what;
    };
    // The message shows the bytes up to the one that breaks the sequence. ED A0 is already wrong
    // at its second byte, since it would begin a surrogate, so the 80 after it is not listed. E4
    // B8 is a good start that the letter x, 78, fails to complete. A letter written right after a
    // hex escape must not be a hex digit, or the compiler would read it as part of the escape.
    const Bad faults[] = {
        {"\xEF\xBF\xBE", "U+FFFE, which XML cannot carry"},
        {"\xEF\xBF\xBF", "U+FFFF, which XML cannot carry"},
        {"\xED\xA0\x80", "bytes ED A0, which are not UTF-8"},
        {"\x80", "bytes 80, which are not UTF-8"},
        {"\xE4\xB8x", "bytes E4 B8 78, which are not UTF-8"},
        {"\xC3(", "bytes C3 28, which are not UTF-8"},
        {"\x01", "U+0001, which XML cannot carry"},
    };
    // Chinese, a full-width comma, ASCII, two and four bytes: what the fast path takes and what
    // it leaves to a closer look.
    const std::string characters[] = {"中", "文", "，", "a", "夜", "é", "色", "😀", "渐", "深", "b", "\xEF\xBF\xBD"};
    // Each character appears twice in a row, so both equal and unequal neighbours of one to four
    // bytes occur. U+FFFD, the last one, is allowed and differs from the refused U+FFFE in its
    // final byte only.
    std::string all;
    for (const std::string& c : characters) all += c + c;
    for (const std::string& place : {std::string("text"), std::string("value")}) {
        // The two openings have different lengths, 3 and 6 bytes, so the same characters also
        // start at different offsets.
        const std::string open = place == "text" ? "<a>" : "<a b=\"";
        const std::string close = place == "text" ? "</a>" : "\"/>";
        const std::string where = place == "text" ? "the text of element <a> holds " : "attribute \"b\" of element <a> holds ";
        // Shows first that the surrounding characters are accepted by themselves, so a fault found
        // below must come from the inserted bytes.
        EXPECT_FALSE(XmlWellFormed::Check(open + all + all + close)) << place;
        std::string before;
        // Runs 25 times, with 0 to 24 characters in front of the fault. That goes through the
        // table twice and moves the fault from the very start to 64 bytes in, through many
        // positions within a block.
        for (int k = 0; k <= 2 * static_cast<int>(std::size(characters)); ++k) {
            for (const Bad& bad : faults) {
                // Good characters also follow the fault, so a checker that went on and reported
                // something later would give the wrong offset.
                const auto fault = XmlWellFormed::Check(open + before + bad.bytes + all + close);
                ASSERT_TRUE(fault) << place << " after " << before;
                EXPECT_EQ(fault->problem, where + bad.what) << place << " after " << before;
                EXPECT_EQ(fault->offset, open.size() + before.size()) << place << " after " << before;
            }
            // Added after the faults have been tried, so the first round has nothing in front.
            // Only whole characters are added, which keeps the stray byte 80 from completing an
            // earlier one.
            before += characters[static_cast<std::size_t>(k) % std::size(characters)];
        }
    }
}

// Checks only which characters are allowed, so a bare "&" or "<" passes here although Check
// refuses it in a document. The message names no element or attribute, as there is none, and the
// offset counts from the start of the given string: "ab" puts U+001F at 2.
TEST(XmlWellFormedTest, CharactersAloneAreCheckedWithoutMarkup) {
    EXPECT_FALSE(XmlWellFormed::CheckCharacters("a & < 中文 \t\n"));
    const auto fault = XmlWellFormed::CheckCharacters("ab\x1F");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->problem, "U+001F, which XML cannot carry");
    EXPECT_EQ(fault->offset, 2u);
}

}  // namespace
