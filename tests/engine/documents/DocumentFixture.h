#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetField.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "support/EngineFixture.h"
#include "tests/engine/assets/AssetFiles.h"

namespace documents_test {

enum class Mood { Calm, Glad, Cross };

// "<object name>.Awake", in the order the calls came.
std::vector<std::string>& Awakes();

// A target for references and calls.
class DocPartner : public engine::Component {
public:
    int hits = 0;
    std::string heard;
    void Hit() { ++hits; }
    void Hear(const std::string& s) { heard = s; }

protected:
    void Awake() override;
};

// A field of every kind a document can write, and a record of what Awake found in them.
class DocProbe : public engine::Component {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Mood mood = Mood::Calm;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    engine::Color tint;
    engine::Ref<engine::GameObject> other;
    engine::Ref<DocPartner> partner;
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::TextAsset> note;
    std::shared_ptr<engine::AudioClip> clip;
    std::shared_ptr<engine::Template> prefab;
    std::vector<std::shared_ptr<engine::Sprite>> pictures;
    engine::PersistentCall onClick;
    std::vector<int> numbers;
    std::vector<Mood> moods;
    std::vector<engine::Ref<engine::GameObject>> targets;
    std::vector<engine::PersistentCall> actions;

    struct Seen {
        bool awoken = false;
        int count = 0;
        std::string label;
        engine::GameObject* other = nullptr;
        DocPartner* partner = nullptr;
        engine::GameObject* clickTarget = nullptr;
        std::vector<engine::GameObject*> targets;
    } seen;
    int validations = 0;

    void OnValidate() override { ++validations; }
    // A property whose setter refuses values below 0.
    int level() const { return m_level; }
    void SetLevel(int level);

protected:
    void Awake() override;

private:
    int m_level = 0;
};

// Registers DocProbe and DocPartner (once per process).
void RegisterKinds();

// An engine, the test kinds, and a store whose root is <temp>/Resources.
class DocumentTest : public testing_support::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static engine::ResourcesStore& Store() { return engine::ResourcesStore::Instance(); }
    void Put(std::string_view resourceFile, std::string_view text) const;
    void PutBytes(std::string_view resourceFile, const assets_test::Bytes& bytes) const;
    const assets_test::TempFolder& Temp() const { return m_temp; }

private:
    assets_test::TempFolder m_temp;
};

}  // namespace documents_test
