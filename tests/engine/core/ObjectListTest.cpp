// FindObjectsOfType answers from per-class lists the engine keeps as objects and components come
// and go; whatever happens to the scene, they must find what a search over every object finds,
// in the same order.
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::Engine;
using engine::GameObject;

// The search the kept lists replace: every object in list order, each one's components in order.
template <class T>
std::vector<T*> Search(bool includeInactive) {
    std::vector<T*> out;
    for (const auto& o : Engine::Get().Objects()) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (c->Type().IsA(T::StaticType())) out.push_back(static_cast<T*>(c.get()));
    }
    return out;
}

template <class T>
T* SearchOne() {
    for (const auto& o : Engine::Get().Objects())
        if (o->activeInHierarchy())
            if (T* c = o->GetComponent<T>()) return c;
    return nullptr;
}

// Contents built when the object is first active: a LateSpy on the object and a child with a
// Spy, whose own contents are deferred again `depth` more times. A planted failure keeps nothing.
class Contents final : public engine::DeferredContents {
public:
    Contents(int depth, bool fail) : depth_(depth), fail_(fail) {}
    bool Build(GameObject& object, engine::ObjectTree& made, std::string& error) override {
        object.AddComponent<LateSpy>();
        GameObject* child = made.Add(object.name() + "+", &object);
        child->AddComponent<Spy>();
        if (depth_ > 0) child->DeferContents(std::make_unique<Contents>(depth_ - 1, false));
        if (fail_) error = "planted failure";
        return !fail_;
    }

private:
    int depth_;
    bool fail_;
};

// An inactive object whose contents wait for its first activation.
GameObject* MakeDeferred(const std::string& name, int depth, bool fail = false) {
    engine::ObjectTree tree;
    GameObject* o = tree.Add(name, nullptr);
    o->SetActive(false);
    o->DeferContents(std::make_unique<Contents>(depth, fail));
    return Engine::Get().Adopt(std::move(tree), engine::SceneSlot::Active);
}

class ObjectListTest : public CoreTest {
protected:
    void ExpectAsSearched() {
        Engine& e = Engine::Get();
        EXPECT_EQ(e.FindObjectsOfType<Spy>(), Search<Spy>(false));
        EXPECT_EQ(e.FindObjectsOfType<Spy>(true), Search<Spy>(true));
        EXPECT_EQ(e.FindObjectsOfType<LateSpy>(true), Search<LateSpy>(true));
        EXPECT_EQ(e.FindObjectsOfType<engine::Transform>(true), Search<engine::Transform>(true));
        EXPECT_EQ(e.FindObjectOfType<Spy>(), SearchOne<Spy>());
    }
};

TEST_F(ObjectListTest, FindsWhatASearchOverEveryObjectFindsAfterEveryChange) {
    LogCapture errors;
    Spy* first = Make("first");
    GameObject* lazy = MakeDeferred("lazy", 0);
    GameObject* chain = MakeDeferred("chain", 24);  // more builds in one gap than it has room for
    GameObject* failing = MakeDeferred("failing", 0, true);
    GameObject* holder = GameObject::Create("holder");
    Make<EarlySpy>("nested", holder);
    Make<LateSpy>("late");
    GameObject* copy = nullptr;
    Spy* added = nullptr;
    struct Change {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"a component added to an early object", [&] { added = first->gameObject().AddComponent<Spy>(); }},
        {"a derived one beside it", [&] { first->gameObject().AddComponent<EarlySpy>(); }},
        {"contents built in the middle of the list", [&] { lazy->SetActive(true); }},
        {"contents built inside contents, 25 deep", [&] { chain->SetActive(true); }},
        {"a build that fails", [&] { failing->SetActive(true); }},
        {"a parent deactivated", [&] { holder->SetActive(false); }},
        {"a copy of a built tree", [&] { copy = engine::Instantiate(*lazy); }},
        {"a component destroyed",
         [&] {
             engine::Destroy(added);
             Frame();
         }},
        {"an object in the middle destroyed with its children",
         [&] {
             engine::Destroy(lazy);
             Frame();
         }},
        {"the deep chain destroyed at once below its top",
         [&] { Engine::Get().DestroyImmediate(&chain->transform().GetChild(0)->gameObject()); }},
        {"a new object after all that", [&] { Make<EarlySpy>("latest"); }},
        {"the copy destroyed",
         [&] {
             engine::Destroy(copy);
             Frame();
         }},
        {"everything reset", [&] { Engine::Get().Reset(); }},
        {"a scene after the reset",
         [&] {
             Make("again");
             MakeDeferred("lazy again", 2)->SetActive(true);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        ExpectAsSearched();
    }
    EXPECT_TRUE(errors.Contains("planted failure"));
}

}  // namespace
}  // namespace coretest
