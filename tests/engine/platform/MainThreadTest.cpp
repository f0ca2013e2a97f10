/*
 * Checks how work reaches the main thread: callbacks and named messages are queued by the calling
 * thread and run when a frame is ticked. The tests therefore post first, then step a frame and
 * look at the result. Callbacks write to captured locals by reference, which works because the
 * frames run inside the test body. A message goes one step further and looks up an active object
 * by name, then a method by the name its component type registered.
 */
#include <atomic>
#include <stdexcept>
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/MainThread.h"

namespace {

using engine::MainThread;
using platform_test::LogCapture;

class MainThreadTest : public platform_test::PlatformTest {};

TEST_F(MainThreadTest, CallsPostedFromAnotherThreadRunAtTheNextFrameOnTheMainThread) {
    std::thread::id ranOn;
    int runs = 0;
    std::thread worker([&] {
        MainThread::Post([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
    });
    // Joining first makes sure the post is queued before the frame, and lets runs be read here
    // without a race.
    worker.join();
    EXPECT_EQ(runs, 0);
    Frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // A second frame shows that a post is used up by running once.
    Frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(MainThreadTest, PostsRunInOrderAndWhatTheyPostWaitsForTheNextFrame) {
    std::vector<std::string> order;
    MainThread::Post([&] {
        order.push_back("a");
        // Posted while the queue is being run, so it is left for the next frame. Otherwise a call
        // that posts itself again would keep one frame busy for ever.
        MainThread::Post([&] { order.push_back("c"); });
    });
    MainThread::Post([&] { order.push_back("b"); });
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(MainThreadTest, DelayedPostsWaitForTheRealClockNotTheGameClock) {
    // Game time stands still here, so only the real clock can bring the delay to its end.
    engine::Time::SetTimeScale(0);
    int runs = 0;
    MainThread::PostDelayed(0.1, [&] { ++runs; });
    Frames(5);  // 0.083 s
    EXPECT_EQ(runs, 0);
    Frame();  // 0.1 s
    EXPECT_EQ(runs, 1);
    // The scale is shared engine state, not a member of the fixture, so the test puts it back
    // itself.
    engine::Time::SetTimeScale(1);
}

TEST_F(MainThreadTest, APostThatThrowsIsLoggedAndTheOthersStillRun) {
    // Exceptions are logged under their own type, which the capture's default of Warning would
    // miss.
    LogCapture exceptions(engine::LogType::Exception);
    bool after = false;
    MainThread::Post([] { throw std::runtime_error("boom"); });
    MainThread::Post([&] { after = true; });
    Frame();
    EXPECT_TRUE(after);
    EXPECT_TRUE(exceptions.Contains("boom"));
}

TEST_F(MainThreadTest, InstallingAgainDropsWhatWasPending) {
    bool ran = false;
    MainThread::Post([&] { ran = true; });
    // The post is still waiting at this point, and a new install discards it instead of carrying
    // it over.
    engine::InstallPlatform();
    Frame();
    EXPECT_FALSE(ran);
}

// Offers both shapes of method a message can call, one taking a string and one taking nothing, and
// keeps track of the calls.
class Receiver : public engine::Component {
    MANSION_COMPONENT(Receiver, engine::Component)
public:
    // Messages find methods through these registered names, so they must match the text passed to
    // SendMessage.
    static void Describe(engine::ComponentType& t) {
        t.Method("AppInstanceIdReceived", &Receiver::AppInstanceIdReceived);
        t.Method("OnFetchSucceeded", &Receiver::OnFetchSucceeded);
    }
    void AppInstanceIdReceived(const std::string& value) { received.push_back(value); }
    void OnFetchSucceeded() { ++plainCalls; }
    std::vector<std::string> received;
    int plainCalls = 0;
};

// Registers no methods, so messages pass it by. On its own it makes an object that is found but
// cannot answer.
class Bystander : public engine::Component {
    MANSION_COMPONENT(Bystander, engine::Component)
};

TEST_F(MainThreadTest, SendMessageReachesEveryComponentWithTheMethodInALaterFrame) {
    engine::GameObject* o = engine::GameObject::Create("FirebaseManager");
    auto* first = o->AddComponent<Receiver>();
    o->AddComponent<Bystander>();
    auto* second = o->AddComponent<Receiver>();
    second->SetEnabled(false);  // disabled components still receive messages

    std::thread native([] { MainThread::SendMessage("FirebaseManager", "AppInstanceIdReceived", "id-42"); });
    native.join();
    EXPECT_TRUE(first->received.empty());
    Frame();
    EXPECT_EQ(first->received, std::vector<std::string>{"id-42"});
    EXPECT_EQ(second->received, std::vector<std::string>{"id-42"});
}

TEST_F(MainThreadTest, SendMessageCallsAParameterlessMethodWhenThereIsNoStringOne) {
    auto* r = engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<Receiver>();
    // OnFetchSucceeded takes no parameter, so the third argument is not handed on.
    MainThread::SendMessage("FirebaseRemoteConfig", "OnFetchSucceeded", "");
    Frame();
    EXPECT_EQ(r->plainCalls, 1);
}

TEST_F(MainThreadTest, SendMessageToAMissingInactiveOrDeafObjectIsAWarning) {
    engine::GameObject* hidden = engine::GameObject::Create("Hidden");
    auto* r = hidden->AddComponent<Receiver>();
    hidden->SetActive(false);
    engine::GameObject::Create("Deaf")->AddComponent<Bystander>();

    // Opened before the sends and kept through the frame, so the count covers both: one warning
    // for each message.
    LogCapture warnings;
    MainThread::SendMessage("Nobody", "AppInstanceIdReceived", "x");
    MainThread::SendMessage("Hidden", "AppInstanceIdReceived", "x");
    MainThread::SendMessage("Deaf", "AppInstanceIdReceived", "x");
    Frame();
    EXPECT_TRUE(r->received.empty());
    ASSERT_EQ(warnings.lines.size(), 3u);
    EXPECT_TRUE(warnings.Contains("no active object named 'Nobody'"));
    // An inactive object is reported in the same words as a missing one, because the lookup covers
    // active objects only.
    EXPECT_TRUE(warnings.Contains("no active object named 'Hidden'"));
    EXPECT_TRUE(warnings.Contains("no component of 'Deaf' has a method AppInstanceIdReceived"));
}

}  // namespace
