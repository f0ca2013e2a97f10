/*
 * Checks how customers look on screen: emoji bubbles, skirt sway, camera-facing labels, animation
 * variants, the closing popup and the make-up of the content templates. The tests work on loose
 * objects or single templates and never call BuildScene, so there is no floor, walkable area,
 * manager or avatar. Where behaviour unfolds over time, a test sets its objects up, advances
 * frames through the fixture's stepping calls and then reads renderers, transforms or animators.
 * Bubble tests share EmojiRig and BubbleCopy, which tell the original emoji renderer from the copy
 * made for a show.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "CustomerScene.h"
#include "customers/DisableOnStateExitBehaviour.h"
#include "customers/EmojiController.h"
#include "customers/LookAtTransform.h"
#include "customers/RandomStartBehaviour.h"
#include "customers/Skirt.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace customers_test {
namespace {

using engine::SpriteRenderer;

class Presentation : public CustomerScene {};

// For two or more sprites the highest index drawn is count - 2, so 4 sprites give 0 to 2 and 6
// give 0 to 4. A single sprite is the exception, since index 0 is then the only one there is.
TEST_F(Presentation, TheEmojiIndexNeverPicksTheLastSprite) {
    struct Case {
        int count;
        int highest;  // every index from 0 to this is drawn, none above
    };
    for (Case c : {Case{1, 0}, Case{2, 0}, Case{4, 2}, Case{6, 4}}) {
        SCOPED_TRACE(c.count);
        std::set<int> drawn;
        for (int i = 0; i < 2000; ++i) drawn.insert(game::EmojiController::RandomEmojiIndex(c.count));
        EXPECT_EQ(*drawn.begin(), 0);
        EXPECT_EQ(*drawn.rbegin(), c.highest);
        // Together with the lowest and highest values, the number of distinct draws proves there
        // are no gaps: for 6 sprites, five different values between 0 and 4 must be all of them.
        // The 2000 draws make a missed index practically impossible.
        EXPECT_EQ(static_cast<int>(drawn.size()), c.highest + 1);
    }
}

// The emoji object from content, under a customer-like parent at `at`.
struct EmojiRig {
    GameObject* owner;
    game::EmojiController* emoji;
    // The original's renderer, kept so that BubbleCopy can pass over it and the test can check
    // that it stays unchanged.
    SpriteRenderer* sprite;
};
EmojiRig MakeEmojiRig(Vec3 at) {
    GameObject* owner = GameObject::Create("Guest");
    owner->transform().SetPosition(at);
    GameObject* o = engine::Instantiate(*engine::Templates::Load("fx/emoji_bubble"), &owner->transform());
    return {owner, o->GetComponent<game::EmojiController>(), o->GetComponentInChildren<SpriteRenderer>(true)};
}

// Returns the first sprite renderer that is not the rig's own, or null when there is none. This
// identifies the copy only while the scene holds one rig and no other sprites.
SpriteRenderer* BubbleCopy(const EmojiRig& rig) {
    for (SpriteRenderer* s : engine::Engine::Get().FindObjectsOfType<SpriteRenderer>())
        if (s != rig.sprite) return s;
    return nullptr;
}

TEST_F(Presentation, BubblesStayWhereTheShowStartedWhileTheCustomerWalksOn) {
    EmojiRig rig = MakeEmojiRig({3, 0, 5});
    const Vec3 start = rig.emoji->transform().position();
    const std::vector<std::string> emojis = rig.emoji->Emojis;
    ASSERT_GE(emojis.size(), 2u);
    // Red is set before the show starts, so the first bubble can be told from the later ones,
    // which start white.
    rig.sprite->SetColor({1, 0, 0, 1});
    rig.emoji->ShowEmojis();
    // One pointer serves all three bubbles, because the same copy is shown again with a new sprite
    // each time.
    SpriteRenderer* bubble = BubbleCopy(rig);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->color(), (engine::Color{1, 0, 0, 1})) << "the first bubble keeps the object's colour";

    std::set<std::string> shown;
    for (int b = 0; b < 3; ++b) {
        shown.insert(bubble->sprite());
        EXPECT_TRUE(bubble->enabled());
        if (b > 0) {
            // Its fade has just begun.
            engine::Color c = bubble->color();
            // Alpha is replaced by 1 so that this compares red, green and blue alone; the fade has
            // already lowered the real alpha slightly, and the next check bounds it.
            EXPECT_EQ((engine::Color{c.r, c.g, c.b, 1}), (engine::Color{1, 1, 1, 1}))
                << "later bubbles start white";
            EXPECT_GT(c.a, 0.95f);
        }
        // Two units a pass is more than the 1.01 allowed sideways below, so a bubble carried along
        // with its customer would fail on the very first pass.
        rig.owner->transform().Translate({2, 0, 0});  // the customer walks on
        Seconds(0.6);
        Vec3 p = bubble->transform().position();
        EXPECT_GT(p.y, start.y + 0.3f) << "rising";
        EXPECT_LT(std::fabs(p.x - start.x), 1.01f) << "around where the show started";
        // 0.6 and 0.65 seconds make 1.25 in all, which brings the next pass to the start of the
        // next bubble. Three passes take 3.75 seconds, the length of the show.
        Seconds(0.65);
    }
    EXPECT_EQ(shown.count(emojis.back()), 0u);
    Frames(2);
    EXPECT_EQ(BubbleCopy(rig), nullptr) << "the copy goes after three bubbles";
    EXPECT_FALSE(rig.sprite->enabled()) << "the emoji object itself is never changed";
    EXPECT_EQ(rig.sprite->color(), (engine::Color{1, 0, 0, 1}));
}

// With one sprite the index is 0, although that is also the last sprite. The copy is read at 0,
// 1.25 and 2.5 seconds, each time before the wait, since it is gone once the third bubble ends.
TEST_F(Presentation, WithOneSpriteEveryBubbleShowsIt) {
    EmojiRig rig = MakeEmojiRig({0, 0, 0});
    rig.emoji->Emojis = {"emoji/clapping"};
    rig.emoji->ShowEmojis();
    SpriteRenderer* bubble = BubbleCopy(rig);
    ASSERT_NE(bubble, nullptr);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(bubble->sprite(), "emoji/clapping");
        Seconds(1.25);
    }
}

TEST_F(Presentation, TheSkirtSwingsBetweenAboutFiftyAndNinetyNine) {
    GameObject* o = GameObject::Create("Skirt");
    auto* mesh = o->AddComponent<engine::SkinnedMeshRenderer>();
    mesh->AddBlendShape("Sway", 0);
    o->AddComponent<game::Skirt>();
    // The largest overshoot accepted: 450 a second at 60 frames is 7.5 a frame. Peaks may
    // therefore reach about 106.5 and troughs about 42.5 before the sway turns back.
    const float step = 450.0f / 60.0f;
    std::vector<float> turns;
    float previous = 0;
    bool rising = true;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        float w = mesh->GetBlendShapeWeight(0);
        // A turn shows only one frame late, when the weight has already moved the other way, so
        // the extreme is the previous frame's weight.
        if (rising && w < previous) turns.push_back(previous);
        if (!rising && w > previous) turns.push_back(previous);
        // An unchanged weight keeps the last direction, so a frame without movement is not counted
        // as a turn.
        if (w != previous) rising = w > previous;
        previous = w;
    }
    ASSERT_GE(turns.size(), 4u);
    for (std::size_t i = 0; i < turns.size(); ++i) {
        // The sway is first taken to be rising from 0, so even entries are peaks and odd ones
        // troughs.
        if (i % 2 == 0) {
            EXPECT_GT(turns[i], 99.0f);
            EXPECT_LE(turns[i], 99.0f + step + 0.01f);
        } else {
            EXPECT_LT(turns[i], 50.0f);
            EXPECT_GE(turns[i], 50.0f - step - 0.01f);
        }
    }
}

TEST_F(Presentation, ALookAtTransformTakesItsTargetsOrientationHoldingTheFixedAngles) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetEulerAngles({50, 30, 0});

    GameObject* free = GameObject::Create("Header");
    auto* follow = free->AddComponent<game::LookAtTransform>();
    // The flip shows as a local x scale of -1; the rotation must still match the camera's.
    follow->flipXAxis = true;
    GameObject* held = GameObject::Create("Label");
    held->transform().SetEulerAngles({0, 90, 0});
    auto* hold = held->AddComponent<game::LookAtTransform>();
    // Holding y keeps the label's own 90 degrees while x still comes from the camera's 50.
    hold->fixedYAxis = true;
    Frames(1);

    EXPECT_EQ(follow->toLookAt.get(), &cam->transform()) << "the main camera by default";
    EXPECT_LT(engine::Angle(free->transform().rotation(), cam->transform().rotation()), 0.1f);
    EXPECT_FLOAT_EQ(free->transform().localScale().x, -1.0f);
    Vec3 e = held->transform().eulerAngles();
    EXPECT_NEAR(e.y, 90.0f, 0.1f);
    EXPECT_NEAR(e.x, 50.0f, 0.1f);
}

// The look-at keeps its look rotation while what it was worked out from stays the same: a turn
// of the camera, a step or turn of the guest under it must still give, to the bit, the rotation
// a fresh look gives.
TEST_F(Presentation, ALookAtTransformFollowsEveryTurnOfItsTargetAndOfItsGuest) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    cam->transform().SetEulerAngles({50, 30, 0});
    GameObject* guest = GameObject::Create("Guest");
    GameObject* header = GameObject::Create("Header", &guest->transform());
    header->transform().SetLocalPosition({0, 2.9f, 0});
    header->AddComponent<game::LookAtTransform>();
    // The twin repeats the guest's hierarchy and offset without the look-at component, so its
    // child can be turned by hand as the reference.
    GameObject* twin = GameObject::Create("Twin");
    GameObject* fresh = GameObject::Create("Fresh", &twin->transform());
    fresh->transform().SetLocalPosition({0, 2.9f, 0});

    struct Step {
        const char* what;
        Vec3 cameraAt, cameraAngles, guestAt, guestAngles;
    };
    // After the first, each step changes one input at most, so a failure names the change that was
    // missed. The repeated step covers the case where nothing moved.
    const Step steps[] = {
        {"first frame", {0, 10, -8}, {50, 30, 0}, {1, 0, 2}, {0, 20, 0}},
        {"nothing moved", {0, 10, -8}, {50, 30, 0}, {1, 0, 2}, {0, 20, 0}},
        {"the camera turns", {0, 10, -8}, {45, 10, 0}, {1, 0, 2}, {0, 20, 0}},
        {"the camera slides", {3, 10, -5}, {45, 10, 0}, {1, 0, 2}, {0, 20, 0}},
        {"the guest walks", {3, 10, -5}, {45, 10, 0}, {1.37f, 0, 2.71f}, {0, 20, 0}},
        {"the guest turns", {3, 10, -5}, {45, 10, 0}, {1.37f, 0, 2.71f}, {0, 95.5f, 0}},
        {"the camera rolls", {3, 10, -5}, {45, 10, 30}, {1.37f, 0, 2.71f}, {0, 95.5f, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        cam->transform().SetPosition(s.cameraAt);
        cam->transform().SetEulerAngles(s.cameraAngles);
        for (GameObject* g : {guest, twin}) {
            g->transform().SetPosition(s.guestAt);
            g->transform().SetEulerAngles(s.guestAngles);
        }
        Frames(1);
        engine::Transform& f = fresh->transform();
        // Looks along the camera's forward direction rather than at its position, with the
        // camera's up so that a roll carries over.
        f.LookAt(f.position() + cam->transform().forward(), cam->transform().up());
        const engine::Quat got = header->transform().localRotation(), want = f.localRotation();
        // Compares bytes with no tolerance, so even a last-digit rounding difference from a stale
        // rotation fails.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << got.x << " " << got.y << " " << got.z << " " << got.w << " against " << want.x << " " << want.y
            << " " << want.z << " " << want.w;
    }
}

TEST_F(Presentation, TheRandomStartBehaviourPicksEachVariantAndNoOther) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->parameters.push_back({"Variant", engine::AnimatorParameterType::Int});
    controller->clips.push_back({"Dance", 1, true});
    engine::AnimatorLayer layer;
    layer.states.emplace_back();
    layer.states.back().name = "Dance";
    layer.states.back().clip = "Dance";
    controller->layers.push_back(std::move(layer));
    auto* animator = GameObject::Create("Dancer")->AddComponent<engine::Animator>();
    animator->SetController(controller);
    Frames(1);

    game::RandomStartBehaviour pick;
    pick.AnimationCount = 3;
    pick.RandomParameter = "Variant";
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        // Called directly instead of through a state change, so 300 picks need no frames. A count
        // of 3 must give 0, 1 and 2, never 3 itself.
        pick.OnStateEnter(*animator, animator->GetCurrentStateInfo(), 0);
        seen.insert(animator->GetInteger("Variant"));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(Presentation, AWatchingCustomerPlaysOneOfItsThreeCheers) {
    std::set<std::string> cheers;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        // Each pass has its own fixed seed, so the run is repeatable; the twelve seeds together
        // must reach all three cheers.
        engine::Random::Seed(seed);
        GameObject* o = engine::Instantiate(*Template(kGuest), {0, 0, 0}, engine::Quat::Identity());
        auto* animator = o->GetComponent<game::AIController>()->animator.get();
        ASSERT_NE(animator, nullptr);
        Frames(1);
        animator->SetBool("Interact", true);
        Frames(3);
        cheers.insert(animator->GetCurrentStateInfo().name);
        engine::Destroy(o);
    }
    EXPECT_EQ(cheers, (std::set<std::string>{"Clap", "Cheer", "Sway"}));
}

TEST_F(Presentation, AClosingPopupHidesItselfAndLetsTheNextFlyingRewardCome) {
    auto controller = engine::AssetDatabase::Load<engine::AnimatorController>("animators/Popup");
    ASSERT_TRUE(controller);
    GameObject* popup = GameObject::Create("VipPopup");
    auto* animator = popup->AddComponent<engine::Animator>();
    animator->SetController(controller);
    // Raised beforehand, so that finding it false at the end shows that the closing cleared it.
    game::UIManager::isFlyingRewardActive = true;
    Seconds(0.5);
    animator->SetTrigger("Close");
    // Checked at 0.2 and again at 0.5 seconds after the trigger: the popup must stay active while
    // it closes and be hidden by the second check.
    Seconds(0.2);
    EXPECT_TRUE(popup->activeSelf()) << "still closing";
    Seconds(0.3);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(game::UIManager::isFlyingRewardActive);
}

TEST_F(Presentation, EveryCustomerLookIsACompleteCustomer) {
    for (const char* look :
         {"customers/guest_suit", "customers/guest_gown", "customers/guest_dancer", "customers/vip_guest"}) {
        SCOPED_TRACE(look);
        const GameObject* t = Template(look);
        // Template only records a failure and still returns null, so this stops the test before
        // the pointer is used.
        ASSERT_NE(t, nullptr);
        auto* c = t->GetComponent<game::AIController>();
        ASSERT_NE(c, nullptr);
        EXPECT_NE(t->GetComponent<engine::NavMeshAgent>(), nullptr);
        EXPECT_TRUE(c->animator && c->animator->controller());
        ASSERT_TRUE(c->Emoji);
        EXPECT_FALSE(c->Emoji->Emojis.empty());
        ASSERT_TRUE(c->earnedMoney);
        EXPECT_FALSE(c->earnedMoney->activeSelf()) << "shown only as copies";
        bool vip = std::string(look) == "customers/vip_guest";
        // The header image and the sphere collider must be present on the VIP look and absent from
        // the other three.
        EXPECT_EQ(static_cast<bool>(c->VipHeaderImage), vip);
        EXPECT_EQ(t->GetComponent<engine::SphereCollider>() != nullptr, vip);
        // The body the doors count; untagged, so the avatar tells it from a VIP's touch trigger.
        const engine::Transform* body = t->transform().Find("Body");
        ASSERT_NE(body, nullptr);
        const auto* capsule = body->gameObject().GetComponent<engine::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_TRUE(capsule->isTrigger);
        EXPECT_TRUE(body->gameObject().CompareTag("Untagged"));
        if (vip) {
            EXPECT_TRUE(t->CompareTag("VipActor"));
            EXPECT_GT(c->vipEarning, 0);
            EXPECT_TRUE(c->PurchaseParticle);
        }
    }
    EXPECT_NE(engine::Templates::Load("customers/walk_point")->GetComponent<game::AIPoints>(), nullptr);
}

}  // namespace
}  // namespace customers_test
