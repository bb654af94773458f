/*
 * Checks that UI components can be found, described and edited by name through the shared
 * TypeRegistry, and that camera and listener lookups follow which objects are live. The path under
 * test runs from a kind's name to its ComponentKind, then to a FieldInfo, and through
 * TypeRegistry::Edit into a real component. The first test registers the kinds itself; the second
 * looks them up without doing so and relies on their being registered already.
 */
#include "UIFixture.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/AudioListener.h"
#include "engine/ui/Scrollbar.h"
#include "engine/view/Camera.h"

namespace {

using engine::FieldType;
using engine::TypeRegistry;
using testing_support::UITest;

class UIKindsTest : public UITest {};

TEST_F(UIKindsTest, KindsRegisterWithTheirFieldsAndSurviveRegisteringAgain) {
    engine::RegisterUIKinds();
    const TypeRegistry& r = TypeRegistry::Instance();
    for (const char* kind : {"RectTransform", "Canvas", "CanvasGroup", "Image", "Text", "ContentSizeFitter", "Button",
                             "Scrollbar", "ScrollRect", "RectMask2D", "Camera", "AudioListener"}) {
        SCOPED_TRACE(kind);
        const engine::ComponentKind* k = r.Find(kind);
        // Fatal, unlike the EXPECT checks, because k is dereferenced on the next line.
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->create) << "documents can make it";
    }
    const engine::ComponentKind* image = r.Find("Image");
    ASSERT_NE(image->FindField("color"), nullptr) << "graphic fields come with every graphic";
    EXPECT_EQ(image->FindField("sprite")->type, FieldType::AssetRef);
    EXPECT_TRUE(image->FindField("fillAmount")->meta.hasRange);

    const engine::ComponentKind* button = r.Find("Button");
    const engine::FieldInfo* onClick = button->FindField("onClick");
    ASSERT_NE(onClick, nullptr);
    EXPECT_EQ(onClick->type, FieldType::List);
    // The list's own type says nothing about its contents, so the element type is checked
    // separately: onClick holds Call entries.
    EXPECT_EQ(onClick->elementType, FieldType::Call);
    EXPECT_NE(button->FindMethod("Press"), nullptr);
    // Pins the name to index 3, so reordering the directions fails here; at() throws if there are
    // fewer than four names.
    EXPECT_EQ(r.Find("Scrollbar")->FindField("direction")->enumNames.at(3), "TopToBottom");
}

TEST_F(UIKindsTest, FieldsSetThroughTheRegistryKeepTheirRules) {
    auto* bar = canvasObject->AddComponent<engine::Scrollbar>();
    const engine::ComponentKind* kind = TypeRegistry::Instance().KindOf(*bar);
    // An edit must obey the component's own limits rather than write the raw number: 2 ends up as
    // 1, and the -0.5 given to fillAmount below ends up as 0.
    TypeRegistry::Edit(*bar, *kind->FindField("value"), 2.0f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);

    auto* image = Box("Image", nullptr, {0, 0}, {10, 10});
    TypeRegistry::Edit(*image, *TypeRegistry::Instance().KindOf(*image)->FindField("fillAmount"), -0.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.0f);
}

TEST_F(UIKindsTest, MainCameraPrefersTheTagAndListenersCountOnlyWhenLive) {
    EXPECT_EQ(engine::Camera::main(), nullptr);
    // Created before the tagged camera, so the tag and not the order of creation has to decide in
    // favour of the second one.
    auto* plain = engine::GameObject::Create("Plain")->AddComponent<engine::Camera>();
    engine::GameObject* mainObject = engine::GameObject::Create("Main");
    mainObject->SetTag("MainCamera");
    auto* tagged = mainObject->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), tagged);
    // The tag counts only on an active object; once it is off, the untagged camera is the one left
    // to find.
    mainObject->SetActive(false);
    EXPECT_EQ(engine::Camera::main(), plain);

    EXPECT_FALSE(engine::AudioListener::AnyEnabled());
    auto* listener = engine::GameObject::Create("Ears")->AddComponent<engine::AudioListener>();
    EXPECT_TRUE(engine::AudioListener::AnyEnabled());
    listener->SetEnabled(false);
    EXPECT_FALSE(engine::AudioListener::AnyEnabled());
}

}  // namespace
