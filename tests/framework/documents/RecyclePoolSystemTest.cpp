// Recycle pools: objects handed out from templates, taken back by the game or when their live
// time runs out, reused last in first out, and the faults of paths and configuration.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "DocumentsFixture.h"
#include "engine/core/GameObject.h"
#include "framework/assets/RecyclePoolSystem.h"
#include "framework/assets/XmlSerializer.h"

using Vesk::Basic::RecycleObjData;
using Vesk::Basic::RecyclePoolSystem;
using RecycleObj = Vesk::Basic::RecyclePoolSystem::RecycleObj;
using namespace documents_test;

namespace {

// Sums of quarters are exact in float, so live timers can be compared for equality.
constexpr double kQuarter = 0.25;

// One entry for each case the tests need: two for the same path, a live time of zero, a path
// without a template and a negative count. The order matters, because the first Spark entry is the
// one that counts and the read-back test looks up index 3.
constexpr const char* kConfiguration = R"(<?xml version="1.0" encoding="utf-8"?>
<RecycleObjDataFile xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <RecycleObjArray>
    <RecycleObjData LiveTime="1.5" PrefabPath="Effects/Spark" CacheMaxCount="2" />
    <RecycleObjData LiveTime="0" PrefabPath="Effects/Flash" CacheMaxCount="0" />
    <RecycleObjData LiveTime="9" PrefabPath="Effects/Spark" CacheMaxCount="5" />
    <RecycleObjData LiveTime="1" PrefabPath="Effects/Missing" />
    <RecycleObjData LiveTime="1" PrefabPath="Effects/Negative" CacheMaxCount="-1" />
  </RecycleObjArray>
</RecycleObjDataFile>)";

// Gives the text of the exception, or "no error", so one comparison checks both that the call
// failed and why. Only exceptions derived from std::exception are turned into text; others pass
// through.
std::string Message(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class RecyclePoolTest : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        Put("Config/Pools.xml", kConfiguration);
        // Effects/Missing gets no template, so that it has a configuration entry but nothing to
        // instantiate.
        Put("Effects/Spark.prefab", R"(<Template><Object name="Spark"/></Template>)");
        Put("Effects/Flash.prefab", R"(<Template><Object name="Flash"/></Template>)");
        Put("Effects/Negative.prefab", R"(<Template><Object name="Negative"/></Template>)");
        RecyclePoolSystem::SetConfigurationPath("Config/Pools.xml");
    }

    static std::shared_ptr<RecycleObj> Get(const std::string& path, engine::Transform* parent = nullptr,
                                           glm::vec3 at = glm::vec3(0.0f)) {
        // The quaternion takes w first, so 1, 0, 0, 0 is no rotation.
        return RecyclePoolSystem::GetRecycleOjbFromPool(path, parent, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    // One frame of a quarter second, then the pools' step as the game would call it.
    void Age() {
        // The frame goes first, so that the pools' step has a quarter second of elapsed time to
        // count.
        Frame(kQuarter);
        RecyclePoolSystem::UpdateRecyclePools();
    }
    // FindPool gives null until a pool has been made, so this and Active may be called only after
    // a successful Get for the path.
    static std::size_t Waiting(const std::string& path) { return RecyclePoolSystem::FindPool(path)->inactiveStack().size(); }
    static std::size_t Active(const std::string& path) { return RecyclePoolSystem::FindPool(path)->activeList().size(); }
};

TEST_F(RecyclePoolTest, HandsOutAnObjectOfTheTemplateSwitchedOnWhereAsked) {
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    // The holder stands away from the origin, so a position mixed up with one relative to the
    // parent would show.
    holder->transform().SetPosition({10.0f, 0.0f, 0.0f});
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));

    const auto spark = RecyclePoolSystem::GetRecycleOjbFromPool("Effects/Spark", &holder->transform(), {1, 2, 3}, turned);

    ASSERT_NE(spark->Go(), nullptr);
    EXPECT_EQ(spark->Go()->name(), "Spark");
    EXPECT_TRUE(spark->Go()->activeSelf());
    EXPECT_EQ(spark->Go()->transform().parent(), &holder->transform());
    EXPECT_LT(glm::length(spark->Go()->transform().position() - glm::vec3(1, 2, 3)), 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value; 1 means
    // equal.
    EXPECT_GT(std::abs(glm::dot(spark->Go()->transform().rotation(), turned)), 1.0f - 1e-5f);
    // Of two entries for one path the first configures the pool.
    EXPECT_EQ(spark->Data()->LiveTime, 1.5f);
    EXPECT_EQ(spark->LiveTimer(), 1.5f);
    // CacheMaxCount of the first entry, 2, becomes the capacity of the waiting stack; the later
    // entry's 5 is not used.
    EXPECT_EQ(RecyclePoolSystem::FindPool("Effects/Spark")->inactiveStack().capacity(), 2u);
}

TEST_F(RecyclePoolTest, ReturnedObjectsWaitSwitchedOffAndTheLastReturnedIsReusedFirst) {
    const auto a = Get("Effects/Spark");
    const auto b = Get("Effects/Spark");
    const auto c = Get("Effects/Spark");
    ASSERT_TRUE(RecyclePoolSystem::RecycleObjToPool(a));
    ASSERT_TRUE(RecyclePoolSystem::RecycleObjToPool(b));
    EXPECT_FALSE(a->Go()->activeSelf());
    EXPECT_EQ(Waiting("Effects/Spark"), 2u);

    engine::GameObject* holder = engine::GameObject::Create("Holder");
    // b was returned last and so comes out first, placed under the new parent; then a follows, and
    // with nothing left waiting a new object is made.
    const auto again = Get("Effects/Spark", &holder->transform(), {5, 0, 0});
    EXPECT_EQ(again, b);
    EXPECT_TRUE(b->Go()->activeSelf());
    EXPECT_EQ(b->Go()->transform().parent(), &holder->transform());
    EXPECT_EQ(Get("Effects/Spark"), a);
    const auto fresh = Get("Effects/Spark");
    EXPECT_TRUE(fresh != a && fresh != b && fresh != c);
    // c was never returned, so it counts along with b, a and fresh.
    EXPECT_EQ(Active("Effects/Spark"), 4u);
}

TEST_F(RecyclePoolTest, OnlyAnItemActiveInItsPoolIsTakenBack) {
    const auto a = Get("Effects/Spark");
    EXPECT_TRUE(RecyclePoolSystem::RecycleObjToPool(a));
    // The first return moved the item out of the active list, so a second one finds nothing to
    // take back and cannot put it on the stack twice.
    EXPECT_FALSE(RecyclePoolSystem::RecycleObjToPool(a));
    EXPECT_FALSE(RecyclePoolSystem::RecycleObjToPool(nullptr));
    // An equal item is not the same item.
    const auto twin = std::make_shared<RecycleObj>(a->Data(), a->Go());
    EXPECT_FALSE(RecyclePoolSystem::RecycleObjToPool(twin));
    // The path is configured, but no pool has been made for it yet, so the item belongs to none.
    const RecycleObjData unpooled{1.0f, "Effects/Flash", 0};
    EXPECT_FALSE(RecyclePoolSystem::RecycleObjToPool(std::make_shared<RecycleObj>(&unpooled, nullptr)));
    // None of the refused returns added anything to the stack.
    EXPECT_EQ(Waiting("Effects/Spark"), 1u);
}

TEST_F(RecyclePoolTest, HandedOutObjectsAgeOnlyThroughUpdateRecyclePools) {
    const auto flash = Get("Effects/Flash");
    const auto spark = Get("Effects/Spark");
    // Twenty frames are 5 s, far beyond both live times, yet nothing ages without a call to
    // UpdateRecyclePools.
    Frames(20, kQuarter);
    EXPECT_TRUE(flash->Go()->activeSelf());

    // A live time of 0 runs out on the first step.
    Age();
    EXPECT_FALSE(flash->Go()->activeSelf());
    EXPECT_EQ(Waiting("Effects/Flash"), 1u);
    // The first step already took spark from 1.5 to 1.25; four more leave 0.25.
    for (int i = 0; i < 4; ++i) Age();
    EXPECT_EQ(spark->LiveTimer(), 0.25f);
    EXPECT_TRUE(spark->Go()->activeSelf());
    // The timer reaches exactly 0 here, which counts as run out, and the object goes back to its
    // pool.
    Age();
    EXPECT_FALSE(spark->Go()->activeSelf());
    EXPECT_EQ(Active("Effects/Spark"), 0u);
    // Reuse starts the live time afresh.
    EXPECT_EQ(Get("Effects/Spark")->LiveTimer(), 1.5f);
}

TEST_F(RecyclePoolTest, MoreObjectsThanCacheMaxCountAllWaitForReuse) {
    std::vector<std::shared_ptr<RecycleObj>> held;
    for (int i = 0; i < 5; ++i) held.push_back(Get("Effects/Spark"));
    // CacheMaxCount is 2 for this pool, but it does not limit how many wait: all five are
    // accepted.
    for (const auto& item : held) EXPECT_TRUE(RecyclePoolSystem::RecycleObjToPool(item));
    EXPECT_EQ(Waiting("Effects/Spark"), 5u);
}

TEST_F(RecyclePoolTest, PathsWithoutEntryOrTemplateOrWithANegativeCountFail) {
    // A path without an entry fails before a pool is made, so FindPool has nothing to give.
    EXPECT_EQ(Message([] { Get("Effects/Unknown"); }), "GetPoolOjb() is error! prefabPath=Effects/Unknown");
    EXPECT_EQ(RecyclePoolSystem::FindPool("Effects/Unknown"), nullptr);

    // The pool is made, but nothing can be made from it.
    EXPECT_EQ(Message([] { Get("Effects/Missing"); }), "Instantiate: the template is none");
    // Here the entry exists, so the pool is made and stays, with a null template; the failure
    // comes only when an object is instantiated.
    ASSERT_NE(RecyclePoolSystem::FindPool("Effects/Missing"), nullptr);
    EXPECT_EQ(RecyclePoolSystem::FindPool("Effects/Missing")->Prefab(), nullptr);

    // The second attempt shows that the first left no half-made pool behind: it fails in the same
    // way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(Get("Effects/Negative"), std::out_of_range);
        EXPECT_EQ(RecyclePoolSystem::FindPool("Effects/Negative"), nullptr);
    }
}

TEST_F(RecyclePoolTest, ClearingAPoolDestroysItsObjectsAndTheNextRequestBuildsAnew) {
    // One object stays active and one waits, so clearing has to deal with both lists.
    const auto held = Get("Effects/Spark");
    const auto waiting = Get("Effects/Spark");
    RecyclePoolSystem::RecycleObjToPool(waiting);

    RecyclePoolSystem::ClearRecyclePool("Effects/Spark");
    // A frame passes before the objects are looked at, so destruction put off to the end of the
    // frame is done by then.
    Frame();

    EXPECT_EQ(held->Go(), nullptr);
    EXPECT_EQ(waiting->Go(), nullptr);
    // The test still shares ownership of the items, so they outlive their pool with object and
    // data both null. Returning such an item must give false without reading the data.
    EXPECT_EQ(held->Data(), nullptr);
    EXPECT_EQ(RecyclePoolSystem::FindPool("Effects/Spark"), nullptr);
    EXPECT_FALSE(RecyclePoolSystem::RecycleObjToPool(held));
    const auto next = Get("Effects/Spark");
    EXPECT_NE(next, waiting);
    EXPECT_NE(next->Go(), nullptr);
    // Clearing a path that has no pool is accepted quietly; an exception would fail the test.
    RecyclePoolSystem::ClearRecyclePool("Effects/Unknown");
}

TEST_F(RecyclePoolTest, ObjectsDestroyedElsewhereAreDroppedFromTheirPool) {
    const auto active = Get("Effects/Spark");
    const auto waiting = Get("Effects/Spark");
    RecyclePoolSystem::RecycleObjToPool(waiting);
    // The pool is not told of this: its lists still hold both items, whose objects are now null.
    engine::Object::DestroyImmediate(active->Go());
    engine::Object::DestroyImmediate(waiting->Go());

    RecyclePoolSystem::UpdateRecyclePools();
    EXPECT_EQ(Active("Effects/Spark"), 0u);
    const auto next = Get("Effects/Spark");
    // The dead waiting item is not handed out; a new object is made and the stack ends up empty.
    EXPECT_NE(next->Go(), nullptr);
    EXPECT_EQ(Waiting("Effects/Spark"), 0u);
}

struct ConfigurationFault {
    const char* content;  // none: no document
    const char* message;
};

// Built on DocumentsTest, not RecyclePoolTest, whose SetUp would already have put a good
// configuration in place.
class RecyclePoolConfiguration : public DocumentsTest, public ::testing::WithParamInterface<ConfigurationFault> {};

TEST_P(RecyclePoolConfiguration, ThatFailsLeavesTheSystemUnusableForTheRun) {
    if (GetParam().content) Put("Config/Pools.xml", GetParam().content);
    RecyclePoolSystem::SetConfigurationPath("Config/Pools.xml");
    // The configuration is read on first use, so its faults come out of an ordinary call and not
    // out of SetConfigurationPath.
    EXPECT_EQ(Message([] { RecyclePoolSystem::UpdateRecyclePools(); }), GetParam().message);

    Put("Config/Pools.xml", kConfiguration);
    // A good document is there now, but the same message returns: the first failure is kept and
    // the reading is not tried again.
    EXPECT_EQ(Message([] { RecyclePoolSystem::ClearRecyclePool("Effects/Spark"); }), GetParam().message);
    // Once the configuration has been tried, its path can no longer be changed.
    EXPECT_THROW(RecyclePoolSystem::SetConfigurationPath("Config/Other.xml"), std::logic_error);
}

// The three faults come at different stages: finding the document, finding the array in it, and
// converting an attribute to a number.
INSTANTIATE_TEST_SUITE_P(
    Faults, RecyclePoolConfiguration,
    ::testing::Values(
        ConfigurationFault{nullptr, "ReadFromResourcesPath: no text asset at the resource path \"Config/Pools\""},
        ConfigurationFault{"<RecycleObjDataFile><RecycleObjData PrefabPath=\"a\"/></RecycleObjDataFile>",
                           "RecyclePoolSystem: the configuration \"Config/Pools.xml\" has no RecycleObjArray element"},
        ConfigurationFault{"<RecycleObjDataFile><RecycleObjArray><RecycleObjData LiveTime=\"soon\"/></RecycleObjArray>"
                           "</RecycleObjDataFile>",
                           "XML document RecycleObjDataFile (Config/Pools), line 1: attribute \"LiveTime\" of element "
                           "\"RecycleObjData\" is \"soon\", which is not a number that fits a float"}));

TEST_F(RecyclePoolTest, TheConfigurationReadsBackAsWritten) {
    const auto file = Vesk::Basic::XmlSerializer::Read<Vesk::Basic::RecycleObjDataFile>(kConfiguration);
    ASSERT_TRUE(file && file->RecycleObjArray);
    ASSERT_EQ(file->RecycleObjArray->size(), 5u);
    // The entry leaves out CacheMaxCount, which therefore keeps its default of 0.
    EXPECT_EQ((*file->RecycleObjArray)[3], (RecycleObjData{1.0f, "Effects/Missing", 0}));
    // Writing and reading again must give an equal value, without asking for the same text.
    const auto back = Vesk::Basic::XmlSerializer::Read<Vesk::Basic::RecycleObjDataFile>(Vesk::Basic::XmlSerializer::Write(*file));
    EXPECT_EQ(*back, *file);
    const auto empty = Vesk::Basic::XmlSerializer::Read<Vesk::Basic::RecycleObjDataFile>(
        "<RecycleObjDataFile><RecycleObjArray/></RecycleObjDataFile>");
    // An empty array element counts as present with no entries, unlike a missing one, which is a
    // configuration fault.
    ASSERT_TRUE(empty->RecycleObjArray);
    EXPECT_TRUE(empty->RecycleObjArray->empty());
}

}  // namespace
