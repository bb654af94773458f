// The one reader and writer of document classes: what a document holds after a round trip, how
// it is laid out, how reading treats absent and unknown parts, the documents other platforms
// write, derived items, and the faults it refuses with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "SampleDocument.h"
#include "StoryShapedDocument.h"
#include "framework/assets/XmlReadContext.h"
#include "framework/assets/XmlSerializer.h"

using Vesk::Basic::DocumentMap;
using Vesk::Basic::XmlDocumentError;
using Vesk::Basic::XmlSerializer;
using namespace sample;

namespace {

// Reads under the fixed name "Texts/Test", which then stands in brackets in each expected message.
// Only XmlDocumentError is caught: a std::logic_error for a faulty class description goes through
// and fails the test.
template <class T>
std::string ReadError(std::string_view text) {
    try {
        XmlSerializer::Read<T>(text, "Texts/Test");
    } catch (const XmlDocumentError& e) {
        return e.what();
    }
    return "no error";
}

// The writer is given no document name, so its messages begin "XML document Sample:" with no
// brackets.
template <class T>
std::string WriteError(const T& obj) {
    try {
        XmlSerializer::Write(obj);
    } catch (const XmlDocumentError& e) {
        return e.what();
    }
    return "no error";
}

// Builds an S behind a pointer to its base. The optional number goes to Radius for a Circle and to
// Side for a Square or a class derived from it. Make<RoundedSquare>("r", 4), for example, sets
// Side to 4 and leaves Corner as constructed.
template <class S, class... Args>
std::unique_ptr<Shape> Make(std::string label, Args... args) {
    auto shape = std::make_unique<S>();
    shape->Label = std::move(label);
    if constexpr (sizeof...(Args) > 0) {
        const auto set = [&](auto value) {
            // The branch that does not apply is discarded at compile time, so a class without a
            // Radius or a Side still compiles.
            if constexpr (std::is_same_v<S, Circle>) shape->Radius = static_cast<float>(value);
            if constexpr (std::is_base_of_v<Square, S>) shape->Side = static_cast<int>(value);
        };
        (set(args), ...);
    }
    return shape;
}

// Fills each member with a value that is easily lost on the way: limits of the number types, empty
// texts and lists, blanks at both ends, markup characters, line ends and a null item.
Sample FullSample() {
    Sample s;
    s.Count = std::numeric_limits<int>::min();
    // Neither 0.1f nor the 1.0 / 3.0 below has a short decimal form that is exact, so the equality
    // checks hold only if enough digits are written.
    s.Ratio = 0.1f;
    s.Flag = false;
    // An empty note has to come back as empty and not as absent. The empty Profiles list below
    // asks the same of a list.
    s.Note = "";
    s.Precise = 1.0 / 3.0;
    s.Big = std::numeric_limits<long long>::max();
    // XML readers turn a raw "\r" or "\r\n" in text into "\n", so the carriage returns survive
    // only when they are written as references.
    s.Title = "  <a & b> \"c\" 'd'\t\n\r\n 小猫 ";
    s.Limit = -1;
    s.Options = {42, "音量"};
    s.Extra = Settings{0, ""};
    s.Tags = {"", " x ", "y"};
    s.Numbers = {3, -1, 0};
    s.Profiles = std::vector<Settings>{};
    // Built by hand because Make has no way to set Corner.
    auto main = std::make_unique<RoundedSquare>();
    main->Label = "main";
    main->Side = 3;
    main->Corner = 0.5;
    s.Main = std::move(main);
    s.Shapes.push_back(Make<Shape>("plain"));
    // The label is written as an attribute, where a raw tab or line end would be read back as a
    // blank.
    s.Shapes.push_back(Make<Circle>("tab\there\nline\r\"quoted\" <&>", 2.5));
    // The null item has to keep its place between its neighbours; dropping it would shift the
    // items after it.
    s.Shapes.push_back(nullptr);
    s.Shapes.push_back(Make<RoundedSquare>("r", 4));
    s.Loose.push_back(Make<Square>("sq", 9));
    s.Loose.push_back(Make<Circle>("c", -0.125));
    return s;
}

TEST(XmlSerializerTest, ARoundTripKeepsEveryKindOfMember) {
    const Sample original = FullSample();
    const std::string text = XmlSerializer::Write(original);
    const std::unique_ptr<Sample> back = XmlSerializer::Read<Sample>(text);
    ASSERT_NE(back, nullptr);

    EXPECT_EQ(back->Count, original.Count);
    EXPECT_EQ(back->Ratio, original.Ratio);
    EXPECT_EQ(back->Flag, original.Flag);
    EXPECT_EQ(back->Note, original.Note);
    EXPECT_EQ(back->Precise, original.Precise);
    EXPECT_EQ(back->Big, original.Big);
    EXPECT_EQ(back->Title, original.Title);
    EXPECT_EQ(back->Limit, original.Limit);
    EXPECT_EQ(back->Options, original.Options);
    EXPECT_EQ(back->Extra, original.Extra);
    EXPECT_EQ(back->Tags, original.Tags);
    EXPECT_EQ(back->Numbers, original.Numbers);
    EXPECT_EQ(back->Profiles, original.Profiles);
    // Shapes are held by pointers to the base, and comparing those would compare addresses. Spell
    // turns each into a text that names its class and values.
    EXPECT_EQ(Spell(back->Main.get()), Spell(original.Main.get()));
    EXPECT_EQ(Spell(back->Shapes), Spell(original.Shapes));
    EXPECT_EQ(back->Shapes[1]->Label, original.Shapes[1]->Label);
    EXPECT_EQ(Spell(back->Loose), Spell(original.Loose));
    // Writing the copy again has to give the same text, which also covers whatever the comparisons
    // above do not look at.
    EXPECT_EQ(XmlSerializer::Write(*back), text);
}

// A large document is parsed a few of the root's children at a time: the nodes read back whole
// across those pieces, and a fault far down is placed on its own line.
TEST(XmlSerializerTest, AStoryShapedDocumentReadsBackToEqualNodes) {
    for (const int nodes : {12, 3000}) {
        SCOPED_TRACE(nodes);
        const story_shape::SceneNodeFile story = story_shape::MakeStory(nodes);
        const std::string text = XmlSerializer::Write(story);
        const auto back = XmlSerializer::Read<story_shape::SceneNodeFile>(text);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(story_shape::SameNodes(story, *back));

        // Picks the last node but one, Index="2998" among 3000, so that in the long document the
        // fault lies far from the start.
        const std::string key = "Index=\"" + std::to_string(nodes - 2) + "\"";
        const std::size_t at = text.rfind(key);
        ASSERT_NE(at, std::string::npos);
        // The expected line is one more than the number of line ends before the fault, counted in
        // the text itself so that it follows any change in the story's shape.
        const std::string line = std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        // The replacement is made in a copy. One spoiled value is the only difference from the
        // text that was read without error above.
        EXPECT_EQ(ReadError<story_shape::SceneNodeFile>(std::string(text).replace(at, key.size(), "Index=\"x\"")),
                  "XML document SceneNodeFile (Texts/Test), line " + line +
                      ": attribute \"Index\" of element \"SceneNodeList\" is \"x\", which is not an integer of 32 bits");
    }
}

TEST(XmlSerializerTest, WritesTheDeclarationNamespacesAndTwoBlankIndentation) {
    Sample s;
    s.Numbers = {3};
    s.Shapes.push_back(Make<Circle>("c", 2.5));
    s.Shapes.push_back(nullptr);

    // The whole text is compared, so order and blanks count. Attributes come before elements, and
    // members still at their constructor values are written too. Note, Limit, Extra, Profiles,
    // Main and Loose hold nothing and leave no trace. Tags repeats its own element without a
    // wrapper, while Numbers wraps items named after their type. The null shape becomes an element
    // marked xsi:nil.
    EXPECT_EQ(XmlSerializer::Write(s),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<Sample xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" Count=\"7\" Ratio=\"0.5\" Flag=\"true\">\n"
              "  <Precise>0</Precise>\n"
              "  <Big>0</Big>\n"
              "  <Title>untitled</Title>\n"
              "  <Options Volume=\"5\">\n"
              "    <Name>default</Name>\n"
              "  </Options>\n"
              "  <Tags>first</Tags>\n"
              "  <Numbers>\n"
              "    <int>3</int>\n"
              "  </Numbers>\n"
              "  <Shapes>\n"
              "    <Shape xsi:type=\"Circle\" Label=\"c\" Radius=\"2.5\" />\n"
              "    <Shape xsi:nil=\"true\" />\n"
              "  </Shapes>\n"
              "</Sample>");
}

TEST(XmlSerializerTest, AbsentMembersKeepTheirConstructorValuesAndUnknownPartsAreIgnored) {
    // Each line of this text tests one rule. Title stands twice, and a third time inside an
    // unknown element, where it must not be found. The two Tags are parted by another element and
    // still form one list.
    const auto s = XmlSerializer::Read<Sample>(R"(<Sample Count="3" Unknown="x" Ratio="2">
  <Title>a</Title>
  <Title>b</Title>
  <Stray Count="9"><Title>c</Title></Stray>
  <Options Volume="9" Other="1" />
  <Tags>x</Tags>
  <Other>1</Other>
  <Tags>y</Tags>
  <Numbers><int>1</int><long>2</long><int>3</int></Numbers>
</Sample>)");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Count, 3);
    EXPECT_EQ(s->Ratio, 2.0f);
    EXPECT_TRUE(s->Flag);
    EXPECT_FALSE(s->Note);
    EXPECT_EQ(s->Title, "a");  // of a single member's elements the first counts
    EXPECT_EQ(s->Options, (Settings{9, "default"}));
    EXPECT_FALSE(s->Extra);
    EXPECT_EQ(s->Tags, (std::vector<std::string>{"x", "y"}));  // the constructor's "first" is replaced
    // The item named "long" is passed over, because items of this list are called "int"; its
    // neighbours close up to 1 and 3.
    EXPECT_EQ(s->Numbers, (std::vector<int>{1, 3}));
    EXPECT_FALSE(s->Profiles);
    EXPECT_EQ(s->Main, nullptr);

    // An empty root shows the other side of the list rule: with no Tags element at all, the
    // constructor's "first" stays, where a single one would have replaced it.
    const auto bare = XmlSerializer::Read<Sample>("<Sample/>");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->Tags, (std::vector<std::string>{"first"}));
    EXPECT_EQ(bare->Title, "untitled");
}

// The same story as other platforms' serializers and hand editors write it.
story_shape::SceneNodeFile ExpectedStory() {
    story_shape::SceneNodeFile story;
    auto start = std::make_unique<story_shape::SceneStartNode>();
    start->Index = 0;
    start->MainCharacterNumber = -1;
    start->MusicPath = "Music/a";
    start->SelectCharacterImagePaths = {"p0", "p1"};
    start->SelectCharacterDialogs = {"d0", "d1"};
    start->SelectCharacterNames = {"n0", "n1"};
    start->SelectToIndexs = {1, 2};
    start->SelectToMainCharacterNumbers = {0, 1};
    story.SceneNodeList.push_back(std::move(start));
    auto character = std::make_unique<story_shape::SceneCharacterNode>();
    character->Index = 1;
    character->MainCharacterNumber = 0;
    character->BackgroundImagePath = "bg";
    character->CharacterNodes = {{"你好", "face"}};
    // The values follow the order in which the members are declared. The std::nullopt stands for
    // the one member that no written form below mentions, so it has to stay absent after reading.
    character->ButtonNodes = {{"go", std::nullopt, true, 4, 5, true, -1, 6}};
    story.SceneNodeList.push_back(std::move(character));
    // An item of the base class itself, which the forms below write without any xsi:type.
    auto plain = std::make_unique<story_shape::SceneNode>();
    plain->Index = 2;
    plain->MainCharacterNumber = 1;
    story.SceneNodeList.push_back(std::move(plain));
    return story;
}

struct Written {
    const char* by;
    std::string text;
};

// GoogleTest finds this by the argument's type and prints the short name, where it would otherwise
// dump the bytes of the whole struct.
void PrintTo(const Written& w, std::ostream* os) { *os << w.by; }

class XmlSerializerReadsOtherWriters : public ::testing::TestWithParam<Written> {};

TEST_P(XmlSerializerReadsOtherWriters, ToTheSameStory) {
    const auto story = XmlSerializer::Read<story_shape::SceneNodeFile>(GetParam().text);
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(story_shape::SameNodes(*story, ExpectedStory()));
}

// Turns each "\n" into "\r\n", so "a\nb" becomes "a\r\nb". The input must have plain line ends; an
// existing "\r\n" would come out as "\r\r\n".
std::string Crlf(std::string text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The forms differ in spelling and agree in meaning. In the third, " -1 " and "+0" are integers
// with blanks or a sign, "1" stands for true, and &#x64;&#49; spells "d1". Its lists are
// interleaved, so elements are gathered by name and not by position. In the last form one item
// uses the prefix p before the same tag declares it, so a tag's declarations have to be collected
// before its prefixes are resolved.
INSTANTIATE_TEST_SUITE_P(
    Forms, XmlSerializerReadsOtherWriters,
    ::testing::Values(
        Written{"this writer", XmlSerializer::Write(ExpectedStory())},
        Written{"a byte-order mark, CRLF, utf-8 declared, xsd before xsi",
                "\xEF\xBB\xBF" + Crlf(R"(<?xml version="1.0" encoding="utf-8"?>
<SceneNodeFile xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <SceneNodeList xsi:type="SceneStartNode" Index="0" MainCharacterNumber="-1" MusicPath="Music/a">
    <SelectCharacterImagePaths>p0</SelectCharacterImagePaths>
    <SelectCharacterImagePaths>p1</SelectCharacterImagePaths>
    <SelectCharacterDialogs>d0</SelectCharacterDialogs>
    <SelectCharacterDialogs>d1</SelectCharacterDialogs>
    <SelectCharacterNames>n0</SelectCharacterNames>
    <SelectCharacterNames>n1</SelectCharacterNames>
    <SelectToIndexs>1</SelectToIndexs>
    <SelectToIndexs>2</SelectToIndexs>
    <SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers>
    <SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers>
  </SceneNodeList>
  <SceneNodeList xsi:type="SceneCharacterNode" Index="1" MainCharacterNumber="0" BackgroundImagePath="bg">
    <CharacterNodes CharacterDialog="你好" CharacterBQPath="face" />
    <ButtonNodes BtnText="go" ExistPreIndex="true" PreIndex="4" ToIndex1="5" ExistIndex2Random="true" ToIndex1Random="-1" ToIndex3="6" />
  </SceneNodeList>
  <SceneNodeList Index="2" MainCharacterNumber="1" />
</SceneNodeFile>)")},
        Written{"by hand: utf-16 declared, any attribute order, comments, CDATA, references, open-close pairs",
                R"(<?xml version="1.0" encoding="utf-16"?>
<!-- the story -->
<SceneNodeFile xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <!-- start -->
  <SceneNodeList MusicPath="Music/a" MainCharacterNumber=" -1 " xsi:type="SceneStartNode" Index="+0">
    <SelectCharacterImagePaths>p0</SelectCharacterImagePaths><SelectCharacterImagePaths><![CDATA[p1]]></SelectCharacterImagePaths>
    <SelectCharacterDialogs>d<!-- split -->0</SelectCharacterDialogs>
    <SelectCharacterDialogs>&#x64;&#49;</SelectCharacterDialogs>
    <SelectCharacterNames>n0</SelectCharacterNames>
    <SelectToIndexs>
      1
    </SelectToIndexs>
    <SelectCharacterNames>n1</SelectCharacterNames>
    <SelectToIndexs>2</SelectToIndexs>
    <SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers>
    <SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers>
  </SceneNodeList>
  <SceneNodeList
      BackgroundImagePath = 'bg'
      Index="1" MainCharacterNumber="0" xsi:type="SceneCharacterNode">
    <ButtonNodes ToIndex3="6" ToIndex1Random="-1" ExistIndex2Random="1" ToIndex1="5" PreIndex="4" ExistPreIndex="true" BtnText="go"></ButtonNodes>
    <CharacterNodes CharacterBQPath="face" CharacterDialog="&#x4F60;&#22909;"/>
  </SceneNodeList>
  <SceneNodeList Index="2" MainCharacterNumber="1"></SceneNodeList>
</SceneNodeFile>
<!-- end -->
)"},
        Written{"the schema-instance namespace under another prefix, declared on each item",
                R"(<SceneNodeFile>
  <SceneNodeList xmlns:p="http://www.w3.org/2001/XMLSchema-instance" p:type="SceneStartNode" Index="0" MainCharacterNumber="-1" MusicPath="Music/a">
    <SelectCharacterImagePaths>p0</SelectCharacterImagePaths>
    <SelectCharacterImagePaths>p1</SelectCharacterImagePaths>
    <SelectCharacterDialogs>d0</SelectCharacterDialogs>
    <SelectCharacterDialogs>d1</SelectCharacterDialogs>
    <SelectCharacterNames>n0</SelectCharacterNames>
    <SelectCharacterNames>n1</SelectCharacterNames>
    <SelectToIndexs>1</SelectToIndexs>
    <SelectToIndexs>2</SelectToIndexs>
    <SelectToMainCharacterNumbers>0</SelectToMainCharacterNumbers>
    <SelectToMainCharacterNumbers>1</SelectToMainCharacterNumbers>
  </SceneNodeList>
  <SceneNodeList p:type="SceneCharacterNode" xmlns:p="http://www.w3.org/2001/XMLSchema-instance" Index="1" MainCharacterNumber="0" BackgroundImagePath="bg">
    <CharacterNodes CharacterDialog="你好" CharacterBQPath="face" />
    <ButtonNodes BtnText="go" ExistPreIndex="true" PreIndex="4" ToIndex1="5" ExistIndex2Random="true" ToIndex1Random="-1" ToIndex3="6" />
  </SceneNodeList>
  <SceneNodeList xmlns:p="http://www.w3.org/2001/XMLSchema-instance" Index="2" MainCharacterNumber="1" />
</SceneNodeFile>)"}),
    [](const ::testing::TestParamInfo<Written>& param) { return "Form" + std::to_string(param.index); });

// One spelling and what the reader should make of it. The written part goes into the document as
// it is, so it has to be valid at that place: a value must not hold a raw double quote.
struct Spelled {
    const char* form;
    std::string written;  // inside <Tags> for a text, inside the quotes of Label for a value
    std::string read;
};

void PrintTo(const Spelled& s, std::ostream* os) { *os << s.form; }

class XmlSerializerReadsTexts : public ::testing::TestWithParam<Spelled> {};

// Character data as XML has it: references replaced, line ends made "\n", comments and
// processing instructions left out, and a piece of blanks alone kept only as all an element
// holds.
TEST_P(XmlSerializerReadsTexts, AsXmlReadsThem) {
    // The line ends and blanks around the Tags element belong to the root and must not leak into
    // the text under test.
    const auto s = XmlSerializer::Read<Sample>("<Sample>\n  <Tags>" + GetParam().written + "</Tags>\n</Sample>");
    ASSERT_NE(s, nullptr);
    // One element gives exactly one entry, even where the text read is empty, and the
    // constructor's own entry is gone.
    EXPECT_EQ(s->Tags, std::vector<std::string>{GetParam().read});
}

// "\n\r" is two line ends, while "\r\n" is one. CDATA keeps "&amp;" as it stands but has its line
// ends changed all the same. A blank piece before a comment is dropped because more content
// follows. After a comment it is kept, as nothing else has been found by the end tag. After text,
// CDATA or a child element it is dropped. In " <!--c--> x" the first blank goes, and the second
// stays as part of the piece " x".
INSTANTIATE_TEST_SUITE_P(
    Texts, XmlSerializerReadsTexts,
    ::testing::Values(Spelled{"references", "a &amp; b &lt;&gt;&apos;&quot; &#x4F60;&#22909;&#x1F600;", "a & b <>'\" 你好😀"},
                      Spelled{"line ends", "one\r\ntwo\rthree\n\rfour", "one\ntwo\nthree\n\nfour"},
                      Spelled{"CDATA", "<![CDATA[a &amp; <b>\r\nc]]>", "a &amp; <b>\nc"},
                      Spelled{"pieces", "d<!-- split -->0<?pi x?>z", "d0z"},
                      Spelled{"one blank", " ", " "},
                      Spelled{"blank line ends", "\r\n\t", "\n\t"},
                      Spelled{"blanks before a comment", " <!--c-->", ""},
                      Spelled{"blanks after a comment", "<!--c--> ", " "},
                      Spelled{"blanks, a comment, then text", " <!--c--> x", " x"},
                      Spelled{"blanks after text", "y<!--c--> ", "y"},
                      Spelled{"blanks after CDATA", "<![CDATA[]]> ", ""},
                      Spelled{"a referenced blank", "&#32;", " "},
                      Spelled{"around an element", "x<i/>y", "xy"},
                      Spelled{"blanks around an element", " <i/> ", ""},
                      Spelled{"text over lines", "\n  a\n", "\n  a\n"}),
    [](const ::testing::TestParamInfo<Spelled>& param) { return "Text" + std::to_string(param.index); });

class XmlSerializerReadsValues : public ::testing::TestWithParam<Spelled> {};

// An attribute's value as XML has it: references replaced, and each line end, tab and carriage
// return written as such a space; on the root and on an element inside it alike.
TEST_P(XmlSerializerReadsValues, AsXmlReadsThem) {
    const std::string& value = GetParam().written;
    const auto s = XmlSerializer::Read<Sample>("<Sample Note=\"" + value + "\">\n  <Main Label=\"" + value + "\"/>\n</Sample>");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Main, nullptr);
    EXPECT_EQ(s->Main->Label, GetParam().read);
    EXPECT_EQ(s->Note, GetParam().read);
}

// A raw "\r\n" gives one blank and not two, since the pair counts as a single line end first. The
// referenced characters in the first case escape this and stay as they are, which is what lets a
// writer carry line ends in an attribute.
INSTANTIATE_TEST_SUITE_P(Values, XmlSerializerReadsValues,
                         ::testing::Values(Spelled{"referenced line ends", "a&#10;b&#13;c&#9;d", "a\nb\rc\td"},
                                           Spelled{"line ends and tabs", "a\nb\r\nc\rd\te", "a b c d e"},
                                           Spelled{"references", " &lt;x&gt; &amp;&amp; ", " <x> && "},
                                           Spelled{"empty", "", ""}),
                         [](const ::testing::TestParamInfo<Spelled>& param) {
                             return "Value" + std::to_string(param.index);
                         });

TEST(XmlSerializerTest, XsiTypeNamesTheClassOfEachItem) {
    // The attribute may name the declared class itself, as on Options. Among the shapes, an item
    // without it is a plain Shape, whose unknown Radius is ignored, and the Circle element is no
    // item because items are named after the declared class.
    const auto s = XmlSerializer::Read<Sample>(R"(<Sample xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <Options xsi:type="Settings" Volume="1" />
  <Main xsi:type="Square" Label="m" Side="8" />
  <Shapes>
    <Shape xsi:type="RoundedSquare" Label="r" Side="4"><Corner>0.75</Corner></Shape>
    <Shape Label="plain" Radius="9" />
    <Shape xsi:nil="true" />
    <Circle Label="not an item: named after the declared class only" />
  </Shapes>
  <Loose xsi:type="Circle" Radius="3" />
</Sample>)");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Options.Volume, 1);
    EXPECT_EQ(Spell(s->Main.get()), "Square(m, 8)");
    EXPECT_EQ(Spell(s->Shapes), (std::vector<std::string>{"RoundedSquare(r, 4, 0.750000)", "Shape(plain)", "none"}));
    // No Label is given here, so "shape" comes from the constructor.
    EXPECT_EQ(Spell(s->Loose), (std::vector<std::string>{"Circle(shape, 3.000000)"}));

    // Circle is a known class elsewhere in the document, but Options is declared as Settings, and
    // only that member's own family of classes is accepted.
    EXPECT_EQ(ReadError<Sample>(R"(<Sample xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <Options xsi:type="Circle" />
</Sample>)"),
              "XML document Sample (Texts/Test), line 2: element \"Options\" has xsi:type \"Circle\", which names "
              "neither Settings nor a class derived from it");
    // Derived classes of a derived class are known to it, not to the base.
    EXPECT_EQ(ReadError<Sample>(R"(<Sample xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <Main xsi:type="Triangle" />
</Sample>)"),
              "XML document Sample (Texts/Test), line 2: element \"Main\" has xsi:type \"Triangle\", which names "
              "neither Shape nor a class derived from it");

    Sample unlisted;
    // The writer meets the same limit as the reader. Triangle is not listed for Shape, so it is
    // refused when written and not turned into a document that could not be read back.
    unlisted.Main = std::make_unique<Triangle>();
    EXPECT_EQ(WriteError(unlisted).rfind("XML document Sample: an item of class Shape is of a class not listed as "
                                         "derived from it",
                                         0),
              0u);
}

// Null is a proper result here and not an error, so a caller has to test the pointer even when
// nothing was thrown.
TEST(XmlSerializerTest, ARootMarkedNilReadsAsNone) {
    EXPECT_EQ(XmlSerializer::Read<Sample>(
                  R"(<Sample xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true" />)"),
              nullptr);
}

TEST(XmlSerializerTest, TheWriterRefusesTextThatXmlCannotCarry) {
    Sample control;
    // The literal is split because the "b" is a hex digit: "\x01b" would be one character, 1B.
    // Positions in these messages count bytes from zero, so the bad one is at byte 1.
    control.Title = "a\x01" "b";
    EXPECT_EQ(WriteError(control), "XML document Sample: member \"Title\" holds U+0001, which XML cannot carry (at byte 1)");
    Sample broken;
    // C3 opens a sequence of two bytes, and "(" (28) cannot continue it, so the message shows
    // both. The position counts from the start of the faulty item, not of the list.
    broken.Tags = {"ok", "\xC3("};
    EXPECT_EQ(WriteError(broken), "XML document Sample: member \"Tags\" holds bytes C3 28, which are not UTF-8 (at byte 0)");
    Sample nul;
    // The length is passed because the text would otherwise end at its zero byte, and the test
    // would write a valid "a".
    nul.Note = std::string("a\0b", 3);
    EXPECT_EQ(WriteError(nul), "XML document Sample: member \"Note\" holds U+0000, which XML cannot carry (at byte 1)");
}

// Puts the elements inside one another: a depth of 2 gives "<Tree><Tree></Tree></Tree>". A depth
// of 0 gives an empty text, which has no root.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<Tree>";
    for (int i = 0; i < depth; ++i) text += "</Tree>";
    return text;
}

TEST(XmlSerializerTest, NestingIsLimitedSoThatNoDocumentRunsTheStackOut) {
    // The root counts as the first level, so a document of exactly kMaxDepth levels reads and one
    // more is refused. The expected message spells the number out as 256, so a change to the
    // constant has to be made there as well.
    constexpr int kLimit = Vesk::Basic::XmlReadContext::kMaxDepth;
    EXPECT_NE(XmlSerializer::Read<Tree>(Nested(kLimit)), nullptr);
    EXPECT_EQ(ReadError<Tree>(Nested(kLimit + 1)),
              "XML document Tree (Texts/Test), line 1: element \"Tree\" is nested deeper than 256 levels");
}

struct Malformed {
    const char* fault;
    // A std::string and not a C string, since the UTF-16 case holds zero bytes that would cut it
    // short.
    std::string text;
    // Holds only what follows the class and the document name; the test puts the fixed beginning
    // in front.
    std::string message;
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.fault; }

class XmlSerializerRefuses : public ::testing::TestWithParam<Malformed> {};

TEST_P(XmlSerializerRefuses, WithAMessageNamingClassPlaceAndText) {
    // The message is compared whole, so its wording, quoting and line number are all fixed by the
    // cases below. Rewording an error in the reader means changing them too.
    EXPECT_EQ(ReadError<story_shape::SceneNodeFile>(GetParam().text),
              "XML document SceneNodeFile (Texts/Test), " + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, XmlSerializerRefuses,
    ::testing::Values(
        Malformed{"unclosed element", "<SceneNodeFile>\n  <SceneNodeList Index=\"1\">\n</SceneNodeFile>",
                  "line 3: not well-formed XML: the end tag </SceneNodeFile> does not close the open element "
                  "<SceneNodeList>"},
        Malformed{"cut off", "<SceneNodeFile>\r\n<SceneNodeList",
                  "line 2: not well-formed XML: the start tag of <SceneNodeList> does not end"},
        Malformed{"empty", "", "line 1: not well-formed XML: there is no root element"},
        Malformed{"blanks only", " \n ", "line 2: not well-formed XML: there is no root element"},
        Malformed{"two roots", "<SceneNodeFile/>\n<SceneNodeFile/>",
                  "line 2: not well-formed XML: a second root element <SceneNodeFile>"},
        Malformed{"text outside", "<SceneNodeFile/>\nmore", "line 2: not well-formed XML: text after the root element"},
        Malformed{"twice the same attribute", "<SceneNodeFile>\n<SceneNodeList Index=\"1\" Index=\"2\"/></SceneNodeFile>",
                  "line 2: not well-formed XML: attribute \"Index\" appears twice in element <SceneNodeList>"},
        Malformed{"another root", "<SceneNodes/>", "line 1: the root element is \"SceneNodes\", not \"SceneNodeFile\""},
        Malformed{"a root of another namespace", "<SceneNodeFile\n xmlns=\"urn:other\"/>",
                  "line 1: the root element \"SceneNodeFile\" is in the namespace \"urn:other\", not in none"},
        Malformed{"an undeclared prefix", "<SceneNodeFile>\n<SceneNodeList xsi:type=\"SceneTimeNode\"/></SceneNodeFile>",
                  "line 2: not well-formed XML: the namespace prefix \"xsi\" of attribute \"xsi:type\" is not declared"},
        Malformed{"a lone ampersand", "<SceneNodeFile>\n<SceneNodeList>\n<A>马上出门 & 去找</A></SceneNodeList></SceneNodeFile>",
                  "line 3: not well-formed XML: a \"&\" that starts no reference (write \"&amp;\")"},
        Malformed{"UTF-16 bytes", std::string("\xFF\xFE<\0S\0", 6),
                  "line 1: the text is UTF-16 (it starts with a UTF-16 byte-order mark); documents are read as UTF-8"},
        Malformed{"unknown xsi:type",
                  "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n\n"
                  "  <SceneNodeList xsi:type=\"SceneFooNode\" />\n</SceneNodeFile>",
                  "line 3: element \"SceneNodeList\" has xsi:type \"SceneFooNode\", which names neither SceneNode nor "
                  "a class derived from it"},
        Malformed{"integer attribute", "<SceneNodeFile>\n  <SceneNodeList\n    Index=\"abc\" />\n</SceneNodeFile>",
                  "line 3: attribute \"Index\" of element \"SceneNodeList\" is \"abc\", which is not an integer of 32 bits"},
        Malformed{"integer out of range", "<SceneNodeFile><SceneNodeList MainCharacterNumber=\"2147483648\"/></SceneNodeFile>",
                  "line 1: attribute \"MainCharacterNumber\" of element \"SceneNodeList\" is \"2147483648\", which is not "
                  "an integer of 32 bits"},
        Malformed{"empty integer", "<SceneNodeFile><SceneNodeList Index=\"\"/></SceneNodeFile>",
                  "line 1: attribute \"Index\" of element \"SceneNodeList\" is \"\", which is not an integer of 32 bits"},
        Malformed{"boolean attribute",
                  "<SceneNodeFile><SceneNodeList xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xsi:type=\"SceneCharacterNode\">\n<ButtonNodes ExistPreIndex=\"yes\"/></SceneNodeList></SceneNodeFile>",
                  "line 2: attribute \"ExistPreIndex\" of element \"ButtonNodes\" is \"yes\", which is not a boolean "
                  "(true or false)"},
        Malformed{"integer element",
                  "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                  "<SceneNodeList xsi:type=\"SceneStartNode\">\r\n<SelectToIndexs>1</SelectToIndexs>\r\n"
                  "<SelectToIndexs>\r\n two</SelectToIndexs></SceneNodeList></SceneNodeFile>",
                  "line 3: element \"SelectToIndexs\" is \"\\n two\", which is not an integer of 32 bits"},
        Malformed{"bytes that are not UTF-8",
                  "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                  "<SceneNodeList xsi:type=\"SceneTimeNode\" DialogText=\"ab\xC3(\"/></SceneNodeFile>",
                  "line 2: not well-formed XML: attribute \"DialogText\" of element <SceneNodeList> holds bytes C3 28, "
                  "which are not UTF-8"},
        Malformed{"a character XML cannot carry",
                  "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                  "<SceneNodeList xsi:type=\"SceneStartNode\">\n<SelectCharacterNames>a&#1;</SelectCharacterNames>"
                  "</SceneNodeList></SceneNodeFile>",
                  "line 2: not well-formed XML: the character reference \"&#1;\" names a character XML cannot carry"},
        Malformed{"bad bytes in a number", "<SceneNodeFile><SceneNodeList Index=\"1\xC3\"/></SceneNodeFile>",
                  "line 1: not well-formed XML: attribute \"Index\" of element <SceneNodeList> holds bytes C3 22, which are "
                  "not UTF-8"},
        Malformed{"a fault of the XML after a node that does not read",
                  "<SceneNodeFile>\n<SceneNodeList Index=\"abc\"/>\n<SceneNodeList Index=\"1\"></SceneNodeFile>",
                  "line 3: not well-formed XML: the end tag </SceneNodeFile> does not close the open element "
                  "<SceneNodeList>"},
        Malformed{"a fault of the XML after another root",
                  "<SceneNodes>\n<SceneNodeList Index=\"1\"/>\n</SceneNodes>\n<more/>",
                  "line 4: not well-formed XML: a second root element <more>"},
        Malformed{"a fault of the XML inside a root marked nil",
                  "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\">\n"
                  "<SceneNodeList Index=\"1\" Index=\"2\"/>\n</SceneNodeFile>",
                  "line 2: not well-formed XML: attribute \"Index\" appears twice in element <SceneNodeList>"},
        Malformed{"a bad value with a reference on a later line",
                  "<SceneNodeFile>\n  <SceneNodeList\n    Index=\"&#49;a\" />\n</SceneNodeFile>",
                  "line 3: attribute \"Index\" of element \"SceneNodeList\" is \"1a\", which is not an integer of 32 "
                  "bits"}),
    [](const ::testing::TestParamInfo<Malformed>& param) { return "Fault" + std::to_string(param.index); });

// Describes the same attribute two times, which leaves open which entry a value belongs to.
struct Twice {
    int A = 0;
    static void Describe(DocumentMap<Twice>& m) {
        m.Name("Twice");
        m.Attribute("A", &Twice::A);
        m.Attribute("A", &Twice::A);
    }
};

// Its description sets no name, so there is nothing to call the root element.
struct Nameless {
    static void Describe(DocumentMap<Nameless>&) {}
};

// A fault in a class description is no fault of a document, so it comes as std::logic_error and
// not as XmlDocumentError. Code that catches document errors to report a bad file should not
// swallow it.
TEST(XmlSerializerTest, AFaultyDescriptionIsTheProgrammersError) {
    // The text is well-formed and has the right root, so only the description can be the cause.
    // The next check shows that writing looks at the description as well.
    EXPECT_THROW(XmlSerializer::Read<Twice>("<Twice/>"), std::logic_error);
    EXPECT_THROW(XmlSerializer::Write(Nameless{}), std::logic_error);
}

}  // namespace
