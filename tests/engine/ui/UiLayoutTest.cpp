/*
 * Checks where UiLayout puts elements, in which order it lists them for drawing and which button a
 * tap reaches. The tests build small object trees with ScreenCanvas and Element, then compare
 * UiLayout::Place, DrawList, ScreenDrawList and ButtonAt with numbers worked out by hand. Those
 * numbers rest on a 1080 by 1920 screen and canvas reference, which the fixture's reset restores
 * before each layout test. The two image tests at the end need no scene.
 */
#include "engine/ui/UiLayout.h"

#include "engine/core/FieldJson.h"

#include "../NoRefCodec.h"
#include "UiTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::testing {
namespace {

// Only two opposite corners are compared: index 0 is the element's own bottom left and index 2 its
// own top right, whichever way the element is turned in the world.
void ExpectCorners(const UiPlacement& p, Vec3 bottomLeft, Vec3 topRight, float tolerance = 1e-3f) {
    EXPECT_NEAR(p.corners[0].x, bottomLeft.x, tolerance);
    EXPECT_NEAR(p.corners[0].y, bottomLeft.y, tolerance);
    EXPECT_NEAR(p.corners[0].z, bottomLeft.z, tolerance);
    EXPECT_NEAR(p.corners[2].x, topRight.x, tolerance);
    EXPECT_NEAR(p.corners[2].y, topRight.y, tolerance);
    EXPECT_NEAR(p.corners[2].z, topRight.z, tolerance);
}

class UiLayoutTest : public UiTest {
protected:
    // Leaves anchors and pivot at their defaults, which the expected numbers below take as
    // centred; a test that wants others sets them afterwards. A null parent gives an element
    // outside every canvas.
    static GameObject* Element(const char* name, Transform* parent, Vec2 size, Vec2 position = {}) {
        GameObject* o = GameObject::Create(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(position);
        return o;
    }
    static Canvas* ScreenCanvas(const char* name = "HUD") {
        return GameObject::Create(name)->AddComponent<Canvas>();
    }
};

// The anchor is the screen centre (540, 960), so the offset puts the element's centre at (550,
// 980). Half of 200 by 100 on each side gives 450 to 650 and 930 to 1030. At half the pixels the
// canvas scale of 0.5 halves all of these.
TEST_F(UiLayoutTest, CentredElementSitsAtItsAnchoredOffsetInScreenPixels) {
    Canvas* canvas = ScreenCanvas();
    GameObject* label = Element("Cash", &canvas->transform(), {200, 100}, {10, 20});
    ExpectCorners(UiLayout::Place(*label), {450, 930, 0}, {650, 1030, 0});

    Screen::SetSize(540, 960);  // the same shape at half the pixels
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    ExpectCorners(UiLayout::Place(*label), {225, 465, 0}, {325, 515, 0});
}

// A portrait design on windows of every shape: the reference rectangle always fits, and a
// corner-anchored button stays inside the window.
TEST_F(UiLayoutTest, ExpandTurnedWithTheScreenKeepsTheReferenceAndCornersOnScreen) {
    struct Case {
        int width, height;
        float scale;  // expected screen pixels per reference unit
    };
    // On a wide window the reference turns to 1920 by 1080, and the smaller of the two side ratios
    // wins. For 1024x768 they are 1024/1920 = 0.533 and 768/1080 = 0.711, so the scale is 0.533
    // and the canvas measures 1920 by 1440 units.
    const Case cases[] = {
        {1280, 720, 720.0f / 1080},
        {1024, 768, 1024.0f / 1920},
        {1680, 720, 720.0f / 1080},
        {720, 1280, 720.0f / 1080},
        {1080, 1920, 1},
    };
    Canvas* canvas = ScreenCanvas();
    canvas->screenMatchMode = CanvasMatchMode::Expand;
    canvas->followOrientation = true;
    // Anchored at the top right with a centred pivot, the button ends 20 units short of both
    // edges: -100 + 80 and -80 + 60 are both -20.
    GameObject* corner = Element("Settings", &canvas->transform(), {160, 120}, {-100, -80});
    auto* rt = corner->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 1};
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f) << c.width << "x" << c.height;
        Vec2 size = canvas->size();
        EXPECT_GE(std::min(size.x, size.y), 1080 - 1e-2f) << c.width << "x" << c.height;
        EXPECT_GE(std::max(size.x, size.y), 1920 - 1e-2f) << c.width << "x" << c.height;
        UiPlacement p = UiLayout::Place(*corner);
        for (const Vec3& q : p.corners) {
            EXPECT_GE(q.x, 0) << c.width << "x" << c.height;
            EXPECT_LE(q.x, static_cast<float>(c.width)) << c.width << "x" << c.height;
            EXPECT_GE(q.y, 0) << c.width << "x" << c.height;
            EXPECT_LE(q.y, static_cast<float>(c.height)) << c.width << "x" << c.height;
        }
    }
}

// The width ratio is 2160/1080 = 2 and the height ratio 1920/1920 = 1. Halfway between them lies
// the geometric mean, the square root of 2, and not the average 1.5.
TEST_F(UiLayoutTest, MatchChoosesWhichScreenSideTheReferenceFits) {
    Screen::SetSize(2160, 1920);  // twice as wide as the reference, as high
    Canvas* canvas = ScreenCanvas();
    canvas->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    canvas->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    canvas->matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), 2160, 1e-2f);
}

// With the pivot at the top right as well, the offset moves that very corner: 1080 - 20 = 1060 and
// 1920 - 20 = 1900, and the size of 100 extends left and down from there.
TEST_F(UiLayoutTest, AnchorsPinToCornersAndStretchWithTheParent) {
    Canvas* canvas = ScreenCanvas();
    GameObject* topRight = Element("Settings", &canvas->transform(), {100, 100}, {-20, -20});
    auto* rt = topRight->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {1, 1};
    rt->pivot = {1, 1};
    ExpectCorners(UiLayout::Place(*topRight), {960, 1800, 0}, {1060, 1900, 0});

    GameObject* backdrop = Element("Backdrop", &canvas->transform(), {-100, -200});
    auto* bt = backdrop->GetComponent<RectTransform>();
    // When the anchors span the parent, sizeDelta is added to the parent's size. Here 1080 - 100
    // leaves 980 with 50 on each side, and 1920 - 200 leaves 1720 with 100 above and below.
    bt->anchorMin = {0, 0};
    bt->anchorMax = {1, 1};
    ExpectCorners(UiLayout::Place(*backdrop), {50, 100, 0}, {1030, 1820, 0});

    // Without a RectTransform an element fills its parent; its children lay out inside it.
    GameObject* group = GameObject::Create("Group", &backdrop->transform());
    // Pinned to its parent's bottom-left corner, this element shows where the group's rectangle
    // begins: at (50, 100), the backdrop's corner, and not at the screen's.
    GameObject* corner = Element("Corner", &group->transform(), {10, 10});
    auto* ct = corner->GetComponent<RectTransform>();
    ct->anchorMin = ct->anchorMax = {0, 0};
    ct->pivot = {0, 0};
    ExpectCorners(UiLayout::Place(*group), {50, 100, 0}, {1030, 1820, 0});
    ExpectCorners(UiLayout::Place(*corner), {50, 100, 0}, {60, 110, 0});
}

TEST_F(UiLayoutTest, TransformScaleGrowsAnElementAndItsChildrenAboutItsPivot) {
    Canvas* canvas = ScreenCanvas();
    GameObject* label = Element("Cash", &canvas->transform(), {200, 100});
    GameObject* icon = Element("Icon", &label->transform(), {20, 20}, {50, 0});
    label->transform().SetLocalScale({1.25f, 1.25f, 1});  // a punch at its peak
    // The scaled halves are 125 and 62.5 about the centre (540, 960). The icon's offset grows
    // along with its size: 50 becomes 62.5, and its half size of 10 becomes 12.5.
    ExpectCorners(UiLayout::Place(*label), {415, 897.5f, 0}, {665, 1022.5f, 0});
    ExpectCorners(UiLayout::Place(*icon), {540 + 62.5f - 12.5f, 960 - 12.5f, 0},
                  {540 + 62.5f + 12.5f, 960 + 12.5f, 0});
    EXPECT_FLOAT_EQ(UiLayout::Place(*icon).scale, 1.25f);
}

// One canvas unit is 0.01 world units. The price is centred 0.2 above the clock at (3, 2.2), and
// its halves of 0.5 and 0.2 give 2.5 to 3.5 across and 2.0 to 2.4 up.
TEST_F(UiLayoutTest, WorldCanvasIsABoardInTheWorldInCentimetres) {
    GameObject* clock = GameObject::Create("Clock");
    clock->transform().SetPosition({3, 2, 0});
    auto* canvas = clock->AddComponent<Canvas>();
    canvas->renderMode = CanvasRenderMode::WorldSpace;
    canvas->referenceResolution = {200, 100};
    GameObject* price = Element("Price", &clock->transform(), {100, 40}, {0, 20});
    UiPlacement p = UiLayout::Place(*price);
    EXPECT_TRUE(p.worldSpace);
    ExpectCorners(p, {2.5f, 2.0f, 0}, {3.5f, 2.4f, 0});
    EXPECT_NEAR(p.scale, 0.01f, 1e-6f);

    clock->transform().SetEulerAngles({0, 180, 0});  // turned to face the other way
    // A half turn mirrors x about the clock's 3. The corners keep the element's own order and are
    // not sorted, so the bottom-left one now has the larger x.
    ExpectCorners(UiLayout::Place(*price), {3.5f, 2.0f, 0}, {2.5f, 2.4f, 0});
}

// The object's scale of 2 multiplies the 0.01 per unit, so 100 by 50 units become 2 by 1 around
// (-1, 3). The label's scale is thus 0.02, and 36 times that is 0.72.
TEST_F(UiLayoutTest, TextWithNoCanvasIsAWorldLabelOnItsOwnObject) {
    GameObject* o = Element("PriceLabel", nullptr, {100, 50});
    o->transform().SetPosition({-1, 3, 4});
    o->transform().SetLocalScale({2, 2, 2});
    o->AddComponent<Text>()->SetText("$250");
    UiPlacement p = UiLayout::Place(*o);
    EXPECT_TRUE(p.worldSpace);
    EXPECT_EQ(p.canvas, nullptr);
    ExpectCorners(p, {-2, 2.5f, 4}, {0, 3.5f, 4});
    EXPECT_NEAR(p.scale, 0.02f, 1e-6f) << "a 36-unit font stands 0.72 m tall";
}

// The objects are made in an order unlike the expected one: the popup canvas comes first and the
// world label last. Inactive objects and disabled graphics are left out, while a Text with no
// string and an Image with no sprite would still count as graphics only if listed here.
TEST_F(UiLayoutTest, DrawListPaintsWorldFirstThenCanvasesBySortingOrderParentsFirst) {
    Canvas* popups = ScreenCanvas("Popups");
    popups->sortingOrder = 5;
    Canvas* hud = ScreenCanvas("HUD");
    GameObject* panel = Element("Panel", &hud->transform(), {500, 500});
    panel->AddComponent<Panel>();
    GameObject* img = Element("Coin", &panel->transform(), {50, 50});
    img->AddComponent<Image>()->SetSprite("coin");
    GameObject* txt = Element("Cash", &panel->transform(), {200, 50});
    txt->AddComponent<Text>()->SetText("0");
    GameObject* hidden = Element("Hidden", &panel->transform(), {10, 10});
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    GameObject* off = Element("Off", &panel->transform(), {10, 10});
    off->AddComponent<Image>()->SetEnabled(false);
    GameObject* popup = Element("Vip", &popups->transform(), {800, 800});
    popup->AddComponent<Panel>();
    GameObject* world = Element("Price", nullptr, {100, 50});
    world->AddComponent<Text>();

    std::vector<std::string> order;
    for (const UiDrawItem& item : UiLayout::DrawList()) order.push_back(item.graphic->name());
    EXPECT_EQ(order, (std::vector<std::string>{"Price", "Panel", "Coin", "Cash", "Vip"}));
    // Index 3 is "Cash", the only text among the screen items.
    EXPECT_EQ(UiLayout::DrawList()[3].kind, UiDrawItem::Kind::Text);
}

// The hit test's list finds the screen canvases from the engine's kept list of canvases: one
// made, hidden or nested under another canvas after the first look must show at once, and it
// must always be the screen part of the painter's list, in the same order.
TEST_F(UiLayoutTest, TheScreenDrawListFollowsCanvasesThatComeGoAndNest) {
    auto names = [](const std::vector<UiDrawItem>& items, bool world) {
        std::vector<std::string> out;
        for (const UiDrawItem& item : items)
            if (item.placement.worldSpace == world) out.push_back(item.graphic->name());
        return out;
    };
    // Each call also checks that the screen list holds no world item and equals the screen part of
    // the full list, so every step below tests both functions after the change.
    auto screen = [&] {
        std::vector<std::string> fromScreen = names(UiLayout::ScreenDrawList(), false);
        EXPECT_EQ(names(UiLayout::ScreenDrawList(), true), std::vector<std::string>{});
        EXPECT_EQ(fromScreen, names(UiLayout::DrawList(), false)) << "the screen part of the draw list";
        return fromScreen;
    };
    Canvas* popups = ScreenCanvas("Popups");
    popups->sortingOrder = 5;
    Element("Vip", &popups->transform(), {800, 800})->AddComponent<Panel>();
    Canvas* hud = ScreenCanvas("HUD");
    Element("Cash", &hud->transform(), {200, 50})->AddComponent<Panel>();
    Element("Price", nullptr, {100, 50})->AddComponent<Text>();
    EXPECT_EQ(screen(), (std::vector<std::string>{"Cash", "Vip"}));

    Canvas* toast = ScreenCanvas("ToastCanvas");
    Element("Toast", &toast->transform(), {300, 80})->AddComponent<Panel>();
    // HUD and ToastCanvas share the default sorting order, and the one made earlier is painted
    // first. Popups, with order 5, stays last.
    EXPECT_EQ(screen(), (std::vector<std::string>{"Cash", "Toast", "Vip"})) << "a canvas made later";

    popups->gameObject().SetActive(false);
    EXPECT_EQ(screen(), (std::vector<std::string>{"Cash", "Toast"})) << "a hidden canvas";
    popups->gameObject().SetActive(true);
    // Once nested, the toast canvas no longer sorts by itself: its content follows Vip, as a later
    // child of the popup canvas does.
    toast->transform().SetParent(&popups->transform(), false);
    EXPECT_EQ(screen(), (std::vector<std::string>{"Cash", "Vip", "Toast"}))
        << "nested, a canvas is a plain container of the outer one";
    // The nested toast goes with its outer canvas, so both Vip and Toast leave the screen list.
    popups->renderMode = CanvasRenderMode::WorldSpace;
    EXPECT_EQ(screen(), (std::vector<std::string>{"Cash"})) << "turned into a world canvas";
}

// The button covers 440 to 640 by 860 to 1060 and its caption 465 to 615 by 935 to 985. The point
// (540, 960) therefore hits the caption, while (450, 880) hits only the button's image.
TEST_F(UiLayoutTest, TapsReachTheTopmostButtonAndPopupsShieldWhatIsUnder) {
    Canvas* canvas = ScreenCanvas();
    GameObject* settings = Element("Settings", &canvas->transform(), {200, 200});
    settings->AddComponent<Image>();
    auto* button = settings->AddComponent<Button>();
    GameObject* caption = Element("Caption", &settings->transform(), {150, 50});
    caption->AddComponent<Text>()->SetText("Settings");

    EXPECT_EQ(UiLayout::ButtonAt({540, 960}), button) << "on the caption: handed up to the button";
    EXPECT_EQ(UiLayout::ButtonAt({450, 880}), button) << "on the button's own image";
    EXPECT_EQ(UiLayout::ButtonAt({100, 100}), nullptr);

    button->interactable = false;
    // A button that is not interactable is not returned, even though its graphics are still under
    // the tap.
    EXPECT_EQ(UiLayout::ButtonAt({540, 960}), nullptr);
    button->interactable = true;

    // A later sibling lies above the settings button. It covers the whole canvas and has no Button
    // on itself or above it, so a tap that it catches reaches nothing.
    GameObject* popup = Element("Popup", &canvas->transform(), {1080, 1920});
    popup->AddComponent<Panel>();
    EXPECT_EQ(UiLayout::ButtonAt({540, 960}), nullptr) << "the popup's backdrop catches the tap";
    popup->GetComponent<Panel>()->raycastTarget = false;
    EXPECT_EQ(UiLayout::ButtonAt({540, 960}), button);
    popup->GetComponent<Panel>()->raycastTarget = true;
    popup->SetActive(false);
    EXPECT_EQ(UiLayout::ButtonAt({540, 960}), button);

    // At half scale the button shrinks to 490 to 590 by 910 to 1010, which no longer holds (450,
    // 880).
    settings->transform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(UiLayout::ButtonAt({450, 880}), nullptr) << "taps follow the scaled shape";
}

// Values beyond either end stop at 1 and 0. One inside the range is stored unchanged, so exact
// comparison is right for all three.
TEST(ImageFill, IsClampedToAWholeImage) {
    Image image;
    image.SetFillAmount(1.5f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    image.SetFillAmount(-0.2f);
    EXPECT_EQ(image.fillAmount(), 0.0f);
    image.SetFillAmount(0.4f);
    EXPECT_EQ(image.fillAmount(), 0.4f);
}

}  // namespace
}  // namespace engine::testing

namespace {

// A component entry in a scene file is {"type": <class>, fields...}: the image's own kind must
// not be spelt "type", or a scene could never make a filled image.
TEST(ImageFields, AFilledImageCanBeWrittenInASceneFile) {
    enginetest::NoRefCodec codec;
    engine::Image image;
    std::string error;
    nlohmann::json fields = {{"imageType", "Filled"}, {"fillMethod", "Radial360"}, {"fillAmount", 0.25}};
    // Reading goes through Image::Fields, the visitor that names each field, and the enum values
    // are given as strings. A failed read ends the test with the reader's message, before the type
    // is looked at.
    ASSERT_TRUE(engine::JsonFieldReader::Read(
        fields, codec, "hud.json", [&](engine::FieldVisitor& v) { image.Fields(v); }, error))
        << error;
    EXPECT_EQ(image.type, engine::ImageType::Filled);
}

}  // namespace
