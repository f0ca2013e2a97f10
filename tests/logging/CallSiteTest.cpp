/*
 * Checks how the origin of a log call is turned into a dotted name. One half feeds signature
 * texts, as different compilers spell them, straight to QualifiedNameFromSignature; the other
 * takes real source locations from functions declared here and reads the Name that CallSite gives
 * them. Those functions sit in anonymous namespaces, whose parts have to drop out for the expected
 * names to match.
 */
#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <thread>

#include "logging/CallSite.h"

using Talvik::FilteredLogger::CallSite;
using Talvik::FilteredLogger::QualifiedNameFromSignature;

namespace {

struct SignatureCase {
    const char* signature;
    const char* name;
};

class QualifiedNameFromSignatureTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(QualifiedNameFromSignatureTest, GivesTheDottedNamespaceClassAndMethod) {
    EXPECT_EQ(QualifiedNameFromSignature(GetParam().signature), GetParam().name) << GetParam().signature;
}

// The spellings hold traps for a simple scan: spaces and commas inside template arguments of the
// return type, the round brackets that belong to operator(), the < of operator<, and the space in
// operator bool. Lambda parts are cut back to the enclosing method, and text without a parameter
// list gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    CompilerSignatures, QualifiedNameFromSignatureTest,
    testing::Values(
        SignatureCase{"bool Talvik::Assets::Cache::IsCachedVersionUpToDate(int)",
                      "Talvik.Assets.Cache.IsCachedVersionUpToDate"},
        SignatureCase{"void Talvik::Assets::Cache<T>::Get() const [with T = int]", "Talvik.Assets.Cache.Get"},
        SignatureCase{"void Talvik::Assets::Cache<int>::Get() const [T = int]", "Talvik.Assets.Cache.Get"},
        SignatureCase{"static std::vector<std::pair<int, int> > Talvik::Web::Queue::Drain(std::vector<int>&)",
                      "Talvik.Web.Queue.Drain"},
        SignatureCase{"Talvik::Assets::Cache<int>::Get() const::<lambda()>::<lambda(int)>", "Talvik.Assets.Cache.Get"},
        SignatureCase{"Talvik::Assets::Cache<T>::Cache() [with T = int]", "Talvik.Assets.Cache.Cache"},
        SignatureCase{"Talvik::Assets::Cache::~Cache()", "Talvik.Assets.Cache.~Cache"},
        SignatureCase{"void Talvik::Assets::Cache<T>::operator()(int) [with T = int]",
                      "Talvik.Assets.Cache.operator()"},
        SignatureCase{"bool Talvik::Assets::Cache<T>::operator<(const Talvik::Assets::Cache<T>&) const [with T = int]",
                      "Talvik.Assets.Cache.operator<"},
        SignatureCase{"Talvik::Assets::Cache::operator bool() const", "Talvik.Assets.Cache.operator bool"},
        SignatureCase{"void Talvik::Assets::{anonymous}::Anon()", "Talvik.Assets.Anon"},
        SignatureCase{"void Talvik::Assets::{anonymous}::Anon()::Local::g()", "Talvik.Assets.Anon.Local.g"},
        SignatureCase{"auto Talvik::Assets::Cache<T>::Deduce(U) [with U = double; T = int]",
                      "Talvik.Assets.Cache.Deduce"},
        SignatureCase{"int main()", "main"},
        SignatureCase{"", ""},
        SignatureCase{"not a signature", ""}));

namespace Talvik::Assets {
namespace {
struct Cache {
    static std::string IsCachedVersionUpToDate() {
        return std::string(CallSite(std::source_location::current()).Name());
    }
    std::string FromLambda() const {
        // The location is taken inside the lambda, so the compiler names its call operator; the
        // result has to be the method around it.
        auto inner = [] { return std::string(CallSite(std::source_location::current()).Name()); };
        return inner();
    }
};
template <class T>
struct Pool {
    // A template member, whose signature carries type arguments that the name leaves out:
    // Pool<std::string>::Take becomes Talvik.Assets.Pool.Take.
    std::string Take() { return std::string(CallSite(std::source_location::current()).Name()); }
};
}  // namespace
}  // namespace Talvik::Assets

// Stands in for the facade's own frame; the anonymous namespace drops out of the name.
namespace Talvik {
namespace {
struct Log {
    static std::string Info() { return std::string(CallSite(std::source_location::current()).Name()); }
};
}  // namespace
}  // namespace Talvik

TEST(CallSite, NamesTheRealCallingFunctionOfThisCompiler) {
    EXPECT_EQ(Talvik::Assets::Cache::IsCachedVersionUpToDate(), "Talvik.Assets.Cache.IsCachedVersionUpToDate");
    EXPECT_EQ(Talvik::Assets::Cache{}.FromLambda(), "Talvik.Assets.Cache.FromLambda");
    EXPECT_EQ(Talvik::Assets::Pool<std::string>{}.Take(), "Talvik.Assets.Pool.Take");
}

// Without the rule for the logger's own classes this would give Talvik.Log.Info.
TEST(CallSite, NeverNamesTheLoggersOwnClasses) { EXPECT_EQ(Talvik::Log::Info(), ""); }

TEST(CallSite, GivesTheSameNameOnEveryThreadAndCall) {
    std::string first = Talvik::Assets::Cache::IsCachedVersionUpToDate();
    std::string again = Talvik::Assets::Cache::IsCachedVersionUpToDate();
    std::string other;
    // Joined at once, so that other is complete before it is compared.
    std::thread([&] { other = Talvik::Assets::Cache::IsCachedVersionUpToDate(); }).join();
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, other);
}

}  // namespace
