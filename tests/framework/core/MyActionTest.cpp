/*
 * Checks MyAction, a value that holds an ordered list of call targets, in how it combines,
 * removes, compares and invokes them. Most lists are spelled as short strings such as "aba", built
 * letter by letter and read back by invoking them, so expected and actual lists compare as text.
 * Bound methods and capturing lambdas are tested apart, since equality, on which removal rests,
 * works differently for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/MyAction.h"

using Vesk::Basic::MyAction;

namespace {

std::string g_calls;
void A() { g_calls += "a"; }
void B() { g_calls += "b"; }
void C() { g_calls += "c"; }

// Builds a value from letters: "aba" is Combine(Combine(A, B), A).
MyAction<> Make(const std::string& letters) {
    // Starts from none, so an empty string yields none, which the removal cases with an empty side
    // rely on.
    MyAction<> out;
    for (char l : letters) out = MyAction<>::Combine(out, MyAction<>(l == 'a' ? &A : l == 'b' ? &B : &C));
    return out;
}

// Clears the record first, so the result holds this call only; invoking none gives an empty
// string.
std::string CallsOf(const MyAction<>& action) {
    g_calls.clear();
    action.Invoke();
    return g_calls;
}

// Actions bind it by address: two counters make unequal actions, and a counter must outlive the
// actions bound to it.
struct Counter {
    int hits = 0;
    int sum = 0;
    void Hit() { ++hits; }
    void Add(int v) { sum += v; }
};

// Removing the list taken from the list from must give the list left, all in the letters that
// Make() reads.
struct RemoveCase {
    std::string from, taken, left;
};

class MyActionRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(MyActionRemove, TakesOutTheLastContiguousRun) {
    const RemoveCase& c = GetParam();
    const MyAction<> result = MyAction<>::Remove(Make(c.from), Make(c.taken));
    EXPECT_EQ(result.IsNone(), c.left.empty());
    EXPECT_EQ(CallsOf(result), c.left);
    // Compares with a separately built list, so equality must hold target by target and not just
    // between copies.
    EXPECT_EQ(result, Make(c.left));
}

// Cases where the end matters: "aba" less "a" gives "ab" and not "ba", and "abcab" less "ab" gives
// "abc" and not "cab". In "aab" the run "ab" starts at the second letter, so the first "a" stays.
INSTANTIATE_TEST_SUITE_P(Cases, MyActionRemove,
                         ::testing::Values(RemoveCase{"aba", "a", "ab"},      // the later occurrence goes
                                           RemoveCase{"abab", "ab", "ab"},    // the last run of two
                                           RemoveCase{"abcab", "ab", "abc"},  //
                                           RemoveCase{"aab", "ab", "a"},      //
                                           RemoveCase{"acb", "ab", "acb"},    // not contiguous: unchanged
                                           RemoveCase{"ab", "ba", "ab"},      // order matters
                                           RemoveCase{"a", "ab", "a"},        // longer than the whole
                                           RemoveCase{"ab", "ab", ""},        // everything: none
                                           RemoveCase{"a", "", "a"},          // removing none
                                           RemoveCase{"", "a", ""}));         // from none

TEST(MyAction, CombineAppendsAndTreatsNoneAsNeutral) {
    EXPECT_EQ(CallsOf(MyAction<>::Combine(Make("ab"), Make("ca"))), "abca");
    EXPECT_EQ(CallsOf(MyAction<>::Combine(MyAction<>(), Make("b"))), "b");
    // nullptr converts to none, so callers may pass it in place of an action.
    EXPECT_EQ(CallsOf(MyAction<>::Combine(Make("c"), nullptr)), "c");
    EXPECT_TRUE(MyAction<>::Combine(nullptr, nullptr).IsNone());
}

TEST(MyAction, EqualityIsByFunctionAndBoundObject) {
    Counter first, second;
    EXPECT_EQ(MyAction<>(&first, &Counter::Hit), MyAction<>(&first, &Counter::Hit));
    EXPECT_FALSE(MyAction<>(&first, &Counter::Hit) == MyAction<>(&second, &Counter::Hit));
    EXPECT_FALSE(MyAction<>(&A) == MyAction<>(&B));

    MyAction<> both = MyAction<>(&first, &Counter::Hit);
    both += MyAction<>(&second, &Counter::Hit);
    both -= MyAction<>(&first, &Counter::Hit);  // a fresh but equal value finds its target
    both.Invoke();
    EXPECT_EQ(first.hits, 0);
    EXPECT_EQ(second.hits, 1);
}

TEST(MyAction, CapturingCallablesEqualOnlyTheirCopies) {
    int hits = 0;
    const MyAction<> lambda([&hits] { ++hits; });
    // Same code and same capture, yet not equal: a callable of this sort can be removed only
    // through a copy of the action that was added.
    const MyAction<> lookalike([&hits] { ++hits; });
    const MyAction<> copy = lambda;
    EXPECT_EQ(copy, lambda);
    EXPECT_FALSE(lookalike == lambda);
    EXPECT_TRUE(MyAction<>::Remove(lambda, copy).IsNone());
    EXPECT_EQ(MyAction<>::Remove(lambda, lookalike), lambda);
}

TEST(MyAction, InvokePassesTheSameArgumentsToEveryTarget) {
    Counter counter;
    std::vector<std::string> seen;
    MyAction<int> one(&counter, &Counter::Add);
    // Equal targets are not merged: the method runs twice with 5, giving 10.
    one += MyAction<int>(&counter, &Counter::Add);
    one.Invoke(5);
    EXPECT_EQ(counter.sum, 10);

    MyAction<int, std::string, float> three([&seen](int a, std::string b, float c) {
        seen.push_back(std::to_string(a) + b + std::to_string(static_cast<int>(c)));
    });
    // Combining a value with itself doubles its list. Seeing "x" in both entries shows that the
    // first target's by-value string didn't use up the argument meant for the second.
    three += three;
    three.Invoke(1, "x", 2.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"1x2", "1x2"}));
}

TEST(MyAction, ATargetThatThrowsEndsTheCall) {
    MyAction<> action = Make("a");
    action += MyAction<>([] { throw std::runtime_error("boom"); });
    action += Make("b");
    // The action is invoked directly here and not through CallsOf(), so the record has to be
    // emptied by hand.
    g_calls.clear();
    EXPECT_THROW(action.Invoke(), std::runtime_error);
    // Targets before the throwing one have run and are not undone; "b" after it is skipped.
    EXPECT_EQ(g_calls, "a");
}

}  // namespace
