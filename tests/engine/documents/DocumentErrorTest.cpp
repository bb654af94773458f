// Faulty documents: every fault is reported with the document, the line and what is wrong.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "engine/assets/DocumentError.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace documents_test;

namespace {

struct BadDocument {
    std::string text;
    int line;
    std::string fault;
};

// The body goes on line 4, inside an object that has the id "a" and a DocPartner.
std::string InObject(std::string_view body) {
    return "<Template>\n<Object name=\"A\" id=\"a\">\n<DocPartner/>\n" + std::string(body) + "\n</Object>\n</Template>";
}

// Objects `depth` levels deep, one tag a line, the first on line 2.
std::string Nested(int depth) {
    std::string text = "<Template>\n";
    for (int i = 0; i < depth; ++i) text += "<Object>\n";
    for (int i = 0; i < depth; ++i) text += "</Object>\n";
    return text + "</Template>";
}

const std::vector<BadDocument> kBadDocuments = {
    {"<Template>\n<Object>\n</Template>", 3,
     "not well-formed XML: the end tag </Template> does not close the open element <Object>"},
    {"", 1, "not well-formed XML: there is no root element"},
    {"<Scene/>", 1, "expected a <Template> document, found <Scene>"},
    {"<Template/>\n<Template/>", 2, "not well-formed XML: a second root element <Template>"},
    {"<Template xmlns=\"urn:other\"><Object/></Template>", 1,
     "expected a <Template> document of no namespace, found one of the namespace \"urn:other\""},
    {"<Template>\n</Template>", 1, "a template holds exactly one top <Object>; this one holds none"},
    {"<Template>\n<Object/>\n<Object/>\n</Template>", 3, "this is a second one"},
    {"<Template version=\"2\"><Object/></Template>", 1, "unknown attribute \"version\" of <Template>"},
    {"<Template>\n<Thing/>\n</Template>", 2, "unknown element <Thing> in <Template>"},
    {InObject("text"), 4, "unexpected text in <Object>"},
    {InObject("<Imag/>"), 4, "unknown component kind \"Imag\""},
    {InObject("<DocProbe colr=\"1\"/>"), 4, "unknown field \"colr\" of kind DocProbe"},
    {InObject("<DocProbe><colr/></DocProbe>"), 4, "unknown field \"colr\" of kind DocProbe"},
    {InObject("<DocProbe\n  count=\"1\"\n  speed=\"1,5\"/>"), 6,
     "field \"speed\" of kind DocProbe: \"1,5\" is not a number"},
    {InObject("<DocProbe count=\"abc\"/>"), 4, "field \"count\" of kind DocProbe: \"abc\" is not a whole number"},
    {InObject("<DocProbe count=\"99999999999\"/>"), 4, "\"99999999999\" is not a whole number"},
    {InObject("<DocProbe count=\"1.5\"/>"), 4, "\"1.5\" is not a whole number"},
    {InObject("<DocProbe speed=\"nan\"/>"), 4, "\"nan\" is not a number"},
    {InObject("<DocProbe flag=\"yes\"/>"), 4, "field \"flag\" of kind DocProbe: \"yes\" is not true or false"},
    {InObject("<DocProbe mood=\"Sad\"/>"), 4, "unknown value \"Sad\" (one of: Calm, Glad, Cross)"},
    {InObject("<DocProbe size=\"1\"/>"), 4, "field \"size\" of kind DocProbe: \"1\" is not two numbers"},
    {InObject("<DocProbe offset=\"1 2 x\"/>"), 4, "\"1 2 x\" is not three numbers"},
    {InObject("<DocProbe offset=\"1 2 3 4\"/>"), 4, "\"1 2 3 4\" is not three numbers"},
    {InObject("<DocProbe tint=\"#12345\"/>"), 4, "\"#12345\" is not a colour"},
    {InObject("<DocProbe tint=\"#GG0000\"/>"), 4, "\"#GG0000\" is not a colour"},
    {InObject("<DocProbe other=\"a\"/>"), 4, "\"a\" is not a reference \"#id\""},
    {InObject("<DocProbe partner=\"#nope\"/>"), 4, "\"#nope\" names no object of the document"},
    {InObject("<DocProbe count=\"1\" count=\"2\"/>"), 4, "attribute \"count\" appears twice in element <DocProbe>"},
    {InObject("<DocProbe numbers=\"1 2\"/>"), 4,
     "field \"numbers\" of kind DocProbe is a list: write it as a child element <numbers>"},
    {InObject("<DocProbe><count/></DocProbe>"), 4,
     "field \"count\" of kind DocProbe is a whole number: write it as an attribute"},
    {InObject("<DocProbe><numbers><Item value=\"1\"/></numbers><numbers/></DocProbe>"), 4,
     "field \"numbers\" of kind DocProbe is set twice"},
    {InObject("<DocProbe>\n<numbers><Item value=\"1\"/><Item/></numbers></DocProbe>"), 5, "<Item> needs a \"value\""},
    {InObject("<DocProbe>\n<numbers><Item value=\"1\" name=\"x\"/></numbers></DocProbe>"), 5,
     "unknown attribute \"name\" of <Item>"},
    {InObject("<DocProbe>\n<numbers><Call/></numbers></DocProbe>"), 5,
     "unknown element <Call> in <numbers>; expected <Item>"},
    {InObject("<DocProbe>\n<onClick><Call target=\"#a\" method=\"Nope\"/></onClick></DocProbe>"), 5,
     "no registered kind has a method \"Nope\""},
    {InObject("<DocProbe>\n<onClick><Call method=\"Hit\"/></onClick></DocProbe>"), 5, "<Call> needs a target \"#id\""},
    {InObject("<DocProbe>\n<onClick><Call target=\"#b\" method=\"Hit\"/></onClick></DocProbe>"), 5,
     "\"#b\" names no object"},
    {InObject("<DocProbe>\n<onClick><Call target=\"#a\" method=\"Hit\"/>\n<Call target=\"#a\" "
              "method=\"Hit\"/></onClick></DocProbe>"),
     6, "holds one <Call>"},
    {InObject("<DocProbe>\n<actions><Item value=\"#a\"/></actions></DocProbe>"), 5,
     "unknown element <Item> in <actions>; expected <Call>"},
    {InObject("<Object name=\"B\" id=\"a\"/>"), 4, "duplicate id \"a\""},
    {InObject("<Object id=\"\"/>"), 4, "id \"\" is not a plain name"},
    {InObject("<Object colour=\"red\"/>"), 4, "unknown attribute \"colour\" of <Object>"},
    {InObject("<Object active=\"yes\"/>"), 4, "active: \"yes\" is not true or false"},
    {InObject("<Object position=\"1 2\"/>"), 4, "position: \"1 2\" is not three numbers"},
    {InObject("<Object rotation=\"0 0 0 0\"/>"), 4, "a quaternion of length 0 is no rotation"},
    {InObject("<Object euler=\"0 0 90\" rotation=\"0 0 0 1\"/>"), 4, "rotation and euler both given"},
    {InObject("<DocPartner enabled=\"no\"/>"), 4, "enabled: \"no\" is not true or false"},
    {Nested(257), 258, "objects nested deeper than 256 levels"},
    {Nested(15000), 258, "objects nested deeper than 256 levels"},
    // Windows line ends count as one line each.
    {"<Template>\r\n<Object>\r\n<Imag/>\r\n</Object>\r\n</Template>", 3, "unknown component kind \"Imag\""},
};

class DocumentErrorTest : public DocumentTest {};

TEST_F(DocumentErrorTest, EachFaultNamesTheFileTheLineAndWhatIsWrong) {
    for (std::size_t i = 0; i < kBadDocuments.size(); ++i) {
        const BadDocument& bad = kBadDocuments[i];
        const std::string path = "Bad/Case" + std::to_string(i);
        SCOPED_TRACE(bad.text);
        Put(path + ".prefab", bad.text);
        const std::string expected = path + ".prefab:" + std::to_string(bad.line) + ": ";
        try {
            Store().Load<Template>(path);
            ADD_FAILURE() << "no error for case " << i;
        } catch (const DocumentError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
            EXPECT_NE(message.find(bad.fault), std::string::npos) << message;
            EXPECT_EQ(e.line(), bad.line);
        }
    }
}

// Faults only building shows: which class a component reference wants, and what a setter refuses.
TEST_F(DocumentErrorTest, FaultsFoundWhileBuildingNameTheLineAndLeaveNothing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<Template>
  <Object name="Root"><DocProbe/>
    <Object name="Empty" id="empty"/>
    <Object name="Holder"><DocProbe partner="#empty"/></Object>
  </Object>
</Template>)",
         "UI/Loose.prefab:4: field \"partner\" of kind DocProbe: object \"#empty\" has no component of the class the "
         "field holds"},
        {R"(<Template>
  <Object name="Root"><DocProbe/>
    <Object name="Holder"><DocProbe
      level="-3"/></Object>
  </Object>
</Template>)",
         "UI/Loose.prefab:4: field \"level\" of kind DocProbe: a level of -3 is below 0"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        auto t = Template::FromText(text, "UI/Loose.prefab");
        const std::size_t roots = SceneManager::GetActiveScene().rootCount();
        try {
            t->Instantiate();
            ADD_FAILURE() << "no error";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), roots);
        EXPECT_EQ(GameObject::Find("Root"), nullptr);
        EXPECT_TRUE(Awakes().empty());
    }
}

}  // namespace
