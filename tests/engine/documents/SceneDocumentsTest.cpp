// Scenes from documents: the build list, loading through the scene manager, and faulty files.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "engine/assets/DocumentError.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace documents_test;

namespace {

// Writes small scene files and a build list into a temporary assets folder, then checks what the
// scene manager makes of them. The loading tests follow one path: InstallBuildList reads the list,
// LoadScene asks for a scene, and Frame swaps it in. The build list, the active scene, the Awake
// log and the caught errors live outside the test object, so a test reads its results from there.
// InstallBuildList has to come before LoadScene, because scenes are found by the names it
// installs.
class SceneDocumentsTest : public DocumentTest {
protected:
    void PutAsset(std::string_view file, std::string_view text) const {
        Temp().Write("assets/" + std::string(file), assets_test::FromText(text));
    }
    std::filesystem::path Assets() const { return Temp().Resolve("assets"); }

    // Cat's probe points at "#bowl", which is declared after it, so the reference has to bind
    // forward. Only Cat gives readFrames, which leaves 00-Start to show the default.
    void PutStandardScenes() const {
        PutAsset("Scenes/BuildList.xml", R"(<BuildList>
  <Scene name="00-Start"/>
  <Scene name="Cat" readFrames="3"/>
</BuildList>)");
        PutAsset("Scenes/00-Start.scene", R"(<Scene><Object name="Old"><DocPartner/></Object></Scene>)");
        PutAsset("Scenes/Cat.scene", R"(<Scene>
  <Object name="Cat"><DocProbe count="9" partner="#bowl"/></Object>
  <Object name="Bowl" id="bowl"><DocPartner/></Object>
</Scene>)");
    }
};

std::vector<std::string> RootNames() {
    std::vector<std::string> names;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) names.push_back(root->name());
    return names;
}

TEST_F(SceneDocumentsTest, TheBuildListInstallsEveryScene) {
    PutStandardScenes();
    SceneDocuments::InstallBuildList(Assets());

    const auto& list = SceneManager::BuildList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "00-Start");
    // The entry has no readFrames attribute, so it gets 1.
    EXPECT_EQ(list[0].readFrames, 1);
    EXPECT_EQ(list[1].name, "Cat");
    EXPECT_EQ(list[1].readFrames, 3);
    // The build index is the position in the list, counted from 0, so the second entry is 1.
    EXPECT_EQ(SceneManager::BuildIndexOf("Cat"), 1);
}

TEST_F(SceneDocumentsTest, ASceneLoadsAtTheEndOfTheFrameAndReplacesTheEarlierOne) {
    PutStandardScenes();
    SceneDocuments::InstallBuildList(Assets());
    SceneManager::LoadScene("00-Start");
    Frame();
    Ref<GameObject> old = GameObject::Find("Old");
    ASSERT_TRUE(old);
    // Drops what the first scene logged, so that the checks below see only what loading Cat adds.
    Awakes().clear();

    SceneManager::LoadScene("Cat");
    // LoadScene only notes the request: until the next Frame the old object lives on and nothing
    // new has woken.
    EXPECT_TRUE(old);
    EXPECT_TRUE(Awakes().empty());
    Frame();

    // The Ref turns false once its object is destroyed along with the scene it belonged to.
    EXPECT_FALSE(old);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Cat");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Cat", "Bowl"}));
    const DocProbe* probe = GameObject::Find("Cat")->GetComponent<DocProbe>();
    // The probe fills seen during its Awake, so these two checks prove that the fields and the
    // forward reference were set before Awake ran.
    EXPECT_EQ(probe->seen.count, 9);
    EXPECT_EQ(probe->seen.partner, GameObject::Find("Bowl")->GetComponent<DocPartner>());
    EXPECT_EQ(Awakes(), (std::vector<std::string>{"Cat.Awake", "Bowl.Awake"}));
    EXPECT_EQ(CaughtErrors::Count(), 0u);
}

TEST_F(SceneDocumentsTest, ASceneIsReadOnceAndBuiltAgainOnEveryLoad) {
    PutStandardScenes();
    SceneDocuments::InstallBuildList(Assets());
    SceneManager::LoadScene("Cat");
    Frame();
    // Changes the file after its first load. If the second load read it again, the only root would
    // be Dog.
    PutAsset("Scenes/Cat.scene", R"(<Scene><Object name="Dog"/></Scene>)");

    SceneManager::LoadScene("Cat");
    Frame();

    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Cat", "Bowl"}));
}

TEST_F(SceneDocumentsTest, AFaultySceneFailsEachLoadFromItsBuilder) {
    PutAsset("Scenes/BuildList.xml", R"(<BuildList><Scene name="Broken"/></BuildList>)");
    PutAsset("Scenes/Broken.scene", "<Scene>\n<Object><Imag/></Object>\n</Scene>");
    // Installing succeeds although the scene is faulty; the fault comes out only when the scene is
    // built.
    SceneDocuments::InstallBuildList(Assets());
    const std::string expected = "assets/Scenes/Broken.scene:2: unknown component kind \"Imag\"";

    // The inner catch compares the message and rethrows, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                // Calls the builder directly on a local scene, so the error reaches the test
                // without passing through the scene manager.
                Scene scene("Broken", 0);
                SceneManager::BuildList()[0].build(scene);
            } catch (const DocumentError& e) {
                EXPECT_EQ(e.what(), expected);
                throw;
            }
        },
        DocumentError);

    // The same fault again, now through the manager: Frame does not throw, and the error is
    // recorded instead.
    SceneManager::LoadScene("Broken");
    Log::SetEnabled(false);
    Frame();
    const auto errors = CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, expected);
    // The failed scene still becomes the active one, but it holds no objects.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Broken");
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0u);
}

// One faulty list and the start of the message it must give; the message may go on after that.
struct BadBuildList {
    std::string text;
    std::string message;
};

TEST_F(SceneDocumentsTest, AFaultyBuildListIsRefusedAndTheInstalledOneStays) {
    PutStandardScenes();
    SceneDocuments::InstallBuildList(Assets());
    const std::vector<BadBuildList> cases = {
        {"<BuildList>\n<Scene name=\"Cat\"/>\n<Scene name=\"Dog\"/>\n</BuildList>",
         "assets/Scenes/BuildList.xml:3: no scene file assets/Scenes/Dog.scene"},
        {"<BuildList>\n<Scene name=\"Cat\"/>\n<Scene name=\"Cat\"/>\n</BuildList>",
         "assets/Scenes/BuildList.xml:3: scene \"Cat\" is listed twice"},
        {"<BuildList>\n<Level name=\"Cat\"/>\n</BuildList>",
         "assets/Scenes/BuildList.xml:2: unknown element <Level> in <BuildList>"},
        {"<BuildList>\n<Scene/>\n</BuildList>", "assets/Scenes/BuildList.xml:2: <Scene> needs a \"name\""},
        {"<BuildList>\n<Scene name=\"../Cat\"/>\n</BuildList>",
         "assets/Scenes/BuildList.xml:2: \"../Cat\" is not a scene name"},
        {"<BuildList>\n<Scene name=\"Cat\" readFrames=\"0\"/>\n</BuildList>",
         "assets/Scenes/BuildList.xml:2: readFrames: \"0\" is not a whole number of at least 1"},
        {"<Scenes/>", "assets/Scenes/BuildList.xml:1: expected a <BuildList> document, found <Scenes>"},
        {"<BuildList>\n<Scene name=\"Cat\">", "assets/Scenes/BuildList.xml:2: not well-formed XML: the text ends inside element <Scene>"},
    };
    for (const BadBuildList& bad : cases) {
        SCOPED_TRACE(bad.text);
        PutAsset("Scenes/BuildList.xml", bad.text);
        try {
            SceneDocuments::InstallBuildList(Assets());
            ADD_FAILURE() << "no error";
        } catch (const DocumentError& e) {
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means the message begins with the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(bad.message, 0), 0u) << e.what();
        }
        // The two standard scenes are still installed. Had the first case been applied entry by
        // entry, only Cat would be listed here.
        EXPECT_EQ(SceneManager::BuildList().size(), 2u);
    }

    // A missing list is an error as well, not an empty list.
    std::filesystem::remove(Temp().Resolve("assets/Scenes/BuildList.xml"));
    EXPECT_THROW(SceneDocuments::InstallBuildList(Assets()), ResourceError);
}

}  // namespace
