/*
 * Checks renderers through the values they report: world bounds, visibility to cameras, material
 * lists, sprite colour and blend shape weights. Each test builds its own objects in an engine the
 * base fixture has just reset, so no camera or object carries over from another test. The blend
 * shape tests also read the errors collected by that fixture.
 */
#include <memory>

#include "RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::testing {
namespace {

class RendererTest : public RenderTest {
protected:
    static AssetRef<Material> MakeMaterial(std::string name, Color color) {
        auto m = std::make_shared<Material>();
        m->SetName(std::move(name));
        m->color = color;
        AssetRef<Material> ref;
        ref.SetAsset(m);
        return ref;
    }
    static Camera* MakeCameraLookingAlongZ() {
        GameObject* o = GameObject::Create("Camera");
        return o->AddComponent<Camera>();
    }
};

TEST_F(RendererTest, BoundsFollowTheTransformsPositionRotationAndScale) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({5, 0, 0});
    GameObject* o = GameObject::Create("Box", &parent->transform());
    o->transform().SetLocalScale({2, 1, 1});
    o->transform().SetLocalEulerAngles({0, 90, 0});  // the long x side now runs along z
    auto* r = o->AddComponent<MeshRenderer>();
    Bounds b = r->bounds();
    ExpectNear(b.center, {5, 0, 0});
    // The unscaled half-size is 0.5 on each axis. Scale 2 makes the local x half-size 1.0, and the
    // quarter turn about y moves it to world z.
    ExpectNear(b.extents, {0.5f, 0.5f, 1.0f});

    r->shape = PrimitiveShape::Capsule;
    // Changing the shape is enough to change the next bounds. The capsule's half-height is 1.0,
    // and x and z come out as they did for the box.
    ExpectNear(r->bounds().extents, {0.5f, 1.0f, 1.0f});
}

TEST_F(RendererTest, IsVisibleOnlyWhenEnabledActiveAndInViewOfALiveCamera) {
    GameObject* o = GameObject::Create("Sofa");
    o->transform().SetPosition({0, 0, 10});
    auto* r = o->AddComponent<MeshRenderer>();
    EXPECT_FALSE(r->isVisible()) << "no camera";

    Camera* cam = MakeCameraLookingAlongZ();
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(r->IsVisibleFrom(*cam));

    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
    r->SetEnabled(true);
    o->SetActive(false);
    EXPECT_FALSE(r->isVisible());
    o->SetActive(true);

    // Now behind the camera, which looks along +z. Turning the camera 180 degrees about y brings
    // the object into view again.
    o->transform().SetPosition({0, 0, -10});
    EXPECT_FALSE(r->isVisible());
    cam->transform().SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(r->isVisible());
    cam->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
}

TEST_F(RendererTest, MaterialListIsACopyUntilAssignedBack) {
    GameObject* o = GameObject::Create("Sofa");
    auto* r = o->AddComponent<MeshRenderer>();
    EXPECT_EQ(r->MaterialColor(), Color{}) << "white without a material";
    r->SetMaterials({MakeMaterial("wood", {0.5f, 0.3f, 0.1f}), MakeMaterial("cloth", {1, 0, 0})});

    auto list = r->materials();
    list[1] = MakeMaterial("gold", {1, 0.8f, 0});
    EXPECT_EQ(r->materials()[1]->name(), "cloth");
    r->SetMaterials(list);
    EXPECT_EQ(r->materials()[1]->name(), "gold");
    // material() gives entry 0, so replacing entry 1 leaves both it and MaterialColor() at wood.
    EXPECT_EQ(r->material()->name(), "wood");
    EXPECT_EQ(r->MaterialColor(), (Color{0.5f, 0.3f, 0.1f}));
}

TEST_F(RendererTest, SpriteColourAlphaIsReadAndWrittenAsIs) {
    auto* s = GameObject::Create("Emoji")->AddComponent<SpriteRenderer>();
    s->SetSprite("emoji_heart");
    s->SetColor({1, 1, 1, 0.25f});
    EXPECT_EQ(s->color().a, 0.25f);
    EXPECT_EQ(s->sprite(), "emoji_heart");
    // A sprite is flat, so its bounds have no depth along z.
    ExpectNear(s->bounds().extents, {0.5f, 0.5f, 0});
}

TEST_F(RendererTest, BlendShapeWeightsByIndexAndName) {
    auto* m = GameObject::Create("Skirt")->AddComponent<SkinnedMeshRenderer>();
    m->SetMesh("skirt");
    // Indices follow the order of adding: Sway is 0 and Flare is 1, which lets a write by name be
    // read back by index below.
    m->AddBlendShape("Sway");
    m->AddBlendShape("Flare", 10);
    EXPECT_TRUE(m->SetBlendShapeWeight(0, 104.5f)) << "weights are not clamped";
    EXPECT_EQ(m->GetBlendShapeWeight(0), 104.5f);
    EXPECT_EQ(m->GetBlendShapeWeight("Flare"), 10);
    EXPECT_TRUE(m->SetBlendShapeWeight("Flare", 60));
    EXPECT_EQ(m->GetBlendShapeWeight(1), 60);
    EXPECT_EQ(m->GetBlendShapeIndex("Sway"), 0);
    EXPECT_EQ(m->GetBlendShapeIndex("Nope"), -1);
    // The lookup of an unknown name answered -1 without logging an error.
    EXPECT_TRUE(errors.empty());
}

TEST_F(RendererTest, BadBlendShapeIndexReadsZeroWritesNothingAndLogsOnce) {
    auto* m = GameObject::Create("Skirt")->AddComponent<SkinnedMeshRenderer>();
    m->SetMesh("skirt");
    // Three reads and three writes all fail, yet only one error may result, so a bad index used
    // every frame does not flood the log.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(m->GetBlendShapeWeight(0), 0);
        EXPECT_FALSE(m->SetBlendShapeWeight(0, 5));
    }
    ASSERT_EQ(errors.size(), 1u);
    // The message has to name the object as well as the mesh and its blend shape count.
    EXPECT_NE(errors[0].find("Skirt"), std::string::npos);
    EXPECT_NE(errors[0].find("skirt' has 0"), std::string::npos);
    EXPECT_EQ(m->blendShapeCount(), 0);
}

}  // namespace
}  // namespace engine::testing
