// Templates: what a copy holds, how its references bind, when it wakes, and where it is placed.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "DocumentFixture.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace documents_test;

namespace {

// Makes copies of templates, loaded from the store or parsed straight from text, and inspects the
// resulting objects. A template is parsed once and can be instantiated many times; each
// Instantiate builds the hierarchy, sets its fields, binds "#id" references inside that copy and
// then wakes the active objects. The DocProbe and DocPartner components record what reached them,
// and the shared Awakes log gives the order of waking, so a test that looks at a later step clears
// the log first.
class TemplateTest : public DocumentTest {
protected:
    // Uses ADD_FAILURE because gtest's FAIL returns without a value and so cannot stand in a
    // function that returns one. The path carries no file extension.
    std::shared_ptr<Template> Load(std::string_view path) {
        auto t = Store().Load<Template>(path);
        if (!t) ADD_FAILURE() << "no template " << path;
        return t;
    }
};

bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b) < 1e-4f; }
// A quaternion and its negative are the same rotation, hence the absolute value; for two equal
// unit quaternions the dot product is 1 or -1.
bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f; }

TEST_F(TemplateTest, FieldsAndPlacementArriveAsWrittenWithoutOnValidate) {
    PutBytes("UI/face.png", assets_test::Png(4, 2));
    Put("Notes/hello.txt", "hello");
    // One attribute or list for each kind of field the probe has. Plain and Tinted leave most of
    // them out, to show what happens without them.
    Put("UI/Card.prefab", R"(<Template>
  <Object name="Card" tag="Cards" position="1.5 -2 0.25" euler="0 0 90" scale="2 2 1">
    <DocProbe count="-42" speed="0.125" flag="true" label=" two
lines " mood="Cross" size="3 4" offset="1e2 -0.5 7"
              tint="#FF800040" sprite="UI/face" note="Notes/hello">
      <numbers><Item value="3"/><Item value="1"/><Item value="2"/></numbers>
      <moods><Item value="Glad"/><Item value="Calm"/></moods>
    </DocProbe>
    <Object name="Plain"/>
    <Object name="Tinted"><DocProbe tint="0.5 0.25 1" sprite="UI/none" other=""/></Object>
  </Object>
</Template>)");

    GameObject* card = Load("UI/Card")->Instantiate();

    EXPECT_EQ(card->name(), "Card");
    EXPECT_EQ(card->tag(), "Cards");
    EXPECT_EQ(card->scene(), &SceneManager::GetActiveScene());
    EXPECT_TRUE(Near(card->transform().localPosition(), {1.5f, -2.0f, 0.25f}));
    // The euler angles are in degrees, so "0 0 90" is a quarter turn about z.
    EXPECT_TRUE(Near(card->transform().localRotation(), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))));
    EXPECT_TRUE(Near(card->transform().localScale(), {2, 2, 1}));
    ASSERT_EQ(card->transform().childCount(), 2u);
    EXPECT_EQ(card->transform().GetChild(0).gameObject().name(), "Plain");
    // Plain gives no tag, so it gets this default.
    EXPECT_EQ(card->transform().GetChild(0).gameObject().tag(), "Untagged");

    const DocProbe* p = card->GetComponent<DocProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, -42);
    // 0.125 has an exact binary form, so an exact comparison works.
    EXPECT_EQ(p->speed, 0.125f);
    EXPECT_TRUE(p->flag);
    // The spaces at both ends and the line break inside the attribute survive, although XML's own
    // attribute rules would turn a literal line break into a space.
    EXPECT_EQ(p->label, " two\nlines ");
    EXPECT_EQ(p->mood, Mood::Cross);
    EXPECT_EQ(p->size, glm::vec2(3, 4));
    EXPECT_EQ(p->offset, glm::vec3(100, -0.5f, 7));
    // The eight digits are red, green, blue and alpha in pairs: FF is 1, 80 is 128/255, 00 is 0
    // and 40 is 64/255.
    EXPECT_EQ(p->tint, (Color{1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}));
    ASSERT_NE(p->sprite, nullptr);
    // The same pointer as the store hands out: copies share the asset rather than loading their
    // own.
    EXPECT_EQ(p->sprite, Store().Load<Sprite>("UI/face"));
    ASSERT_NE(p->note, nullptr);
    EXPECT_EQ(p->note->text(), "hello");
    // Items keep the order of the document; they are not sorted.
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p->moods, (std::vector<Mood>{Mood::Glad, Mood::Calm}));
    EXPECT_EQ(p->validations, 0);

    const DocProbe* q = card->transform().GetChild(1).gameObject().GetComponent<DocProbe>();
    ASSERT_NE(q, nullptr);
    // Three numbers give red, green and blue, and alpha becomes 1.
    EXPECT_EQ(q->tint, (Color{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(q->sprite, nullptr);  // a path naming nothing is none, as the store says
    EXPECT_EQ(q->other.get(), nullptr);
}

TEST_F(TemplateTest, ReferencesBindToTheirOwnCopy) {
    auto t = Template::FromText(R"(<Template>
  <Object name="Card" id="card">
    <DocProbe other="#face" partner="#face">
      <onClick><Call target="#face" method="Hit"/></onClick>
      <targets><Item value="#card"/><Item value=""/><Item value="#face"/></targets>
      <actions><Call target="#face" method="Hear" arg="meow"/><Call target="#card" method="Hit"/></actions>
    </DocProbe>
    <Object name="Face" id="face"><DocPartner/></Object>
  </Object>
</Template>)",
                                "UI/Card.prefab");

    GameObject* first = t->Instantiate();
    // Both copies exist before either is checked, so a reference that bound into the wrong copy
    // would show up.
    GameObject* second = t->Instantiate();

    for (GameObject* card : {first, second}) {
        SCOPED_TRACE(card == first ? "first copy" : "second copy");
        GameObject* face = &card->transform().GetChild(0).gameObject();
        auto* probe = card->GetComponent<DocProbe>();
        auto* partner = face->GetComponent<DocPartner>();
        EXPECT_EQ(probe->other.get(), face);
        // The same "#face" gives the object for one field and the DocPartner on it for the other:
        // the type of the field decides.
        EXPECT_EQ(probe->partner.get(), partner);
        EXPECT_EQ(probe->targets.size(), 3u);
        EXPECT_EQ(probe->targets[0].get(), card);
        // The item that names nothing still takes a place, which keeps Face at index 2.
        EXPECT_EQ(probe->targets[1].get(), nullptr);
        EXPECT_EQ(probe->targets[2].get(), face);
        EXPECT_TRUE(probe->onClick.Invoke());
        // Exactly one hit in each copy. If the second copy's click went to the first copy's Face,
        // the count here would be 0 on the second round.
        EXPECT_EQ(partner->hits, 1);
        ASSERT_EQ(probe->actions.size(), 2u);
        EXPECT_TRUE(probe->actions[0].Invoke());
        EXPECT_EQ(partner->heard, "meow");
        // The card itself has no component with "Hit": the call finds nothing to run.
        EXPECT_EQ(probe->actions[1].target.get(), card);
        EXPECT_FALSE(probe->actions[1].Invoke());
    }
}

TEST_F(TemplateTest, AwakeSeesEveryFieldAndReferenceAndRunsInHierarchyOrder) {
    auto t = Template::FromText(R"(<Template>
  <Object name="Root">
    <DocProbe count="7" label="ready" other="#late" partner="#late">
      <onClick><Call target="#late" method="Hit"/></onClick>
      <targets><Item value="#late"/></targets>
    </DocProbe>
    <Object name="A"><DocPartner/><Object name="A1"><DocPartner/></Object></Object>
    <Object name="Late" id="late"><DocPartner/></Object>
  </Object>
</Template>)",
                                "Order.prefab");

    GameObject* root = t->Instantiate();

    // Parents come before children and a whole branch before the next sibling, so A1 wakes ahead
    // of Late.
    EXPECT_EQ(Awakes(), (std::vector<std::string>{"Root.Awake", "A.Awake", "A1.Awake", "Late.Awake"}));
    const DocProbe::Seen& seen = root->GetComponent<DocProbe>()->seen;
    // Late is the second child of Root, after A; A1 sits below A and does not count.
    GameObject* late = &root->transform().GetChild(1).gameObject();
    EXPECT_TRUE(seen.awoken);
    EXPECT_EQ(seen.count, 7);
    EXPECT_EQ(seen.label, "ready");
    // Late is last in the document and last to wake, yet Root's Awake already found it. So the
    // objects are built and bound before the first Awake runs.
    EXPECT_EQ(seen.other, late);
    EXPECT_EQ(seen.partner, late->GetComponent<DocPartner>());
    EXPECT_EQ(seen.clickTarget, late);
    EXPECT_EQ(seen.targets, (std::vector<GameObject*>{late}));
}

TEST_F(TemplateTest, PlacementUnderARotatedScaledParent) {
    auto t = Template::FromText(R"(<Template>
  <Object name="Root" position="5 5 5" euler="0 0 45" scale="3 1 1">
    <Object name="Tip" position="1 0 0"/>
  </Object>
</Template>)",
                                "Placed.prefab");
    // The parent is moved, turned and scaled, so local and world values differ and a mix-up of the
    // two cannot pass.
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    parent->transform().SetLocalScale({2, 2, 2});
    const glm::vec3 worldPosition(1, 2, 3);
    const glm::quat worldRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));

    // Here the position and rotation are world values and take the place of the root's own "5 5 5"
    // and 45 degrees.
    GameObject* world = t->Instantiate(worldPosition, worldRotation, &parent->transform());
    GameObject* local = t->Instantiate(&parent->transform());

    EXPECT_EQ(world->transform().parent(), &parent->transform());
    EXPECT_TRUE(Near(world->transform().position(), worldPosition));
    EXPECT_TRUE(Near(world->transform().rotation(), worldRotation));
    // The scale stays as the document has it and remains local: it is not divided by the parent's
    // 2.
    EXPECT_TRUE(Near(world->transform().localScale(), {3, 1, 1}));
    const Transform& tip = world->transform().GetChild(0);
    EXPECT_TRUE(Near(tip.localPosition(), {1, 0, 0}));
    // The tip is 1 along x, scaled by 3 and then by the parent's 2, and turned 30 degrees: an
    // offset of about (5.2, 3, 0), which ends near (6.2, 5, 3).
    EXPECT_TRUE(Near(tip.position(), world->transform().TransformPoint({1, 0, 0})));

    EXPECT_EQ(local->transform().parent(), &parent->transform());
    EXPECT_TRUE(Near(local->transform().localPosition(), {5, 5, 5}));
    // With only a parent given, the document's placement is local: (5, 5, 5) doubles to (10, 10,
    // 10), turns to (-10, 10, 10) and moves to (0, 10, 10).
    EXPECT_TRUE(Near(local->transform().position(), parent->transform().TransformPoint({5, 5, 5})));
    EXPECT_TRUE(Near(local->transform().localRotation(), glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1))));
}

TEST_F(TemplateTest, InactiveObjectsStayInactiveAndWakeOnlyWhenActivated) {
    auto t = Template::FromText(R"(<Template>
  <Object name="Root"><DocPartner/>
    <Object name="Off" active="false"><DocPartner/>
      <Object name="Under"><DocPartner/></Object>
    </Object>
    <Object name="Disabled"><DocPartner enabled="false"/></Object>
  </Object>
</Template>)",
                                "Inactive.prefab");

    GameObject* root = t->Instantiate();
    GameObject* off = &root->transform().GetChild(0).gameObject();
    GameObject* under = &off->transform().GetChild(0).gameObject();
    const DocPartner* disabled = root->transform().GetChild(1).gameObject().GetComponent<DocPartner>();

    // Awake depends on the object being active, not on the component being enabled, so Disabled
    // wakes while Off and Under do not.
    EXPECT_EQ(Awakes(), (std::vector<std::string>{"Root.Awake", "Disabled.Awake"}));
    EXPECT_FALSE(off->activeSelf());
    // Under's own flag is true; it is inactive only because its parent Off is.
    EXPECT_TRUE(under->activeSelf());
    EXPECT_FALSE(under->activeInHierarchy());
    EXPECT_FALSE(disabled->enabled());
    EXPECT_FALSE(disabled->isActiveAndEnabled());

    Awakes().clear();
    off->SetActive(true);
    // Activating Off wakes it and then its child. Root is not in the list, so it did not wake a
    // second time.
    EXPECT_EQ(Awakes(), (std::vector<std::string>{"Off.Awake", "Under.Awake"}));
}

TEST_F(TemplateTest, ATemplateLoadsOnceFromTheStore) {
    Put("UI/Dot.prefab", R"(<Template><Object name="Dot"/></Template>)");
    auto first = Store().Load<Template>("UI/Dot");
    EXPECT_EQ(first->path(), "UI/Dot");
    // The second load gives the same pointer, so the file was not turned into a new template.
    EXPECT_EQ(Store().Load<Template>("UI/Dot"), first);
    EXPECT_EQ(Store().FindKind("Template"), &Template::Kind());
    EXPECT_EQ(Store().Load<Template>("UI/Nothing"), nullptr);
}

TEST_F(TemplateTest, InstantiatingANoneTemplateIsTheCallersError) {
    // Counted beforehand to show at the end that the refused calls left no object behind.
    const std::size_t roots = SceneManager::GetActiveScene().rootCount();
    try {
        engine::Instantiate(Store().Load<Template>("UI/Nothing"));
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Instantiate: the template is none");
    }
    // The overload with a placement refuses null too. glm's quaternion constructor takes w first,
    // so this one is the identity.
    EXPECT_THROW(engine::Instantiate(nullptr, glm::vec3(0), glm::quat(1, 0, 0, 0)), std::invalid_argument);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), roots);
}

}  // namespace
