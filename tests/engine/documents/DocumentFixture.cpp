/*
 * Backs the document tests with two component kinds, a shared log of Awake calls and a resource
 * folder filled per test. RegisterKinds puts the kinds' fields, methods and property in the type
 * registry; DocProbe's Awake then snapshots what its fields hold at that moment, and both kinds
 * add a line to the log. SetUp empties the log and the store before pointing the store at the
 * temporary folder, where Put and PutBytes write the files a test loads.
 */
#include "DocumentFixture.h"

#include <stdexcept>

namespace documents_test {

std::vector<std::string>& Awakes() {
    static std::vector<std::string> awakes;
    return awakes;
}

void DocPartner::Awake() { Awakes().push_back(gameObject().name() + ".Awake"); }

void DocProbe::Awake() {
    seen.awoken = true;
    seen.count = count;
    seen.label = label;
    seen.other = other.get();
    seen.partner = partner.get();
    seen.clickTarget = onClick.target.get();
    // Emptied first, so a second Awake would replace the recorded targets and not append to them.
    seen.targets.clear();
    for (const auto& t : targets) seen.targets.push_back(t.get());
    Awakes().push_back(gameObject().name() + ".Awake");
}

void DocProbe::SetLevel(int level) {
    // Thrown before the assignment, so a refused level leaves the old one in place; 0 itself is
    // accepted.
    if (level < 0) throw std::out_of_range("a level of " + std::to_string(level) + " is below 0");
    m_level = level;
}

void RegisterKinds() {
    // The initialiser of a local static runs once per process, so the calls from each SetUp after
    // the first register nothing again.
    static const bool registered = [] {
        engine::EnumNames::Register<Mood>({"Calm", "Glad", "Cross"});
        auto& registry = engine::TypeRegistry::Instance();
        registry.Register<DocPartner>("DocPartner").Method("Hit", &DocPartner::Hit).Method("Hear", &DocPartner::Hear);
        registry.Register<DocProbe>("DocProbe")
            .Field("count", &DocProbe::count)
            .Field("speed", &DocProbe::speed)
            .Field("flag", &DocProbe::flag)
            .Field("label", &DocProbe::label)
            .Field("mood", &DocProbe::mood)
            .Field("size", &DocProbe::size)
            .Field("offset", &DocProbe::offset)
            .Field("tint", &DocProbe::tint)
            .Field("other", &DocProbe::other)
            .Field("partner", &DocProbe::partner)
            .Field("sprite", &DocProbe::sprite)
            .Field("note", &DocProbe::note)
            .Field("clip", &DocProbe::clip)
            .Field("prefab", &DocProbe::prefab)
            .Field("pictures", &DocProbe::pictures)
            .Field("onClick", &DocProbe::onClick)
            .Field("numbers", &DocProbe::numbers)
            .Field("moods", &DocProbe::moods)
            .Field("targets", &DocProbe::targets)
            .Field("actions", &DocProbe::actions)
            .Property("level", &DocProbe::level, &DocProbe::SetLevel);
        return true;
    }();
    (void)registered;
}

void DocumentTest::SetUp() {
    EngineTest::SetUp();
    RegisterKinds();
    Awakes().clear();
    Store().Reset();
    Store().SetRoot(m_temp.Resolve("Resources"));
}

void DocumentTest::TearDown() {
    EngineTest::TearDown();
    Store().Reset();
    Awakes().clear();
}

void DocumentTest::Put(std::string_view resourceFile, std::string_view text) const {
    m_temp.Write("Resources/" + std::string(resourceFile), assets_test::FromText(text));
}

void DocumentTest::PutBytes(std::string_view resourceFile, const assets_test::Bytes& bytes) const {
    m_temp.Write("Resources/" + std::string(resourceFile), bytes);
}

}  // namespace documents_test
