/*
 * Checks the static event buses, one for each list of payload types, each filing its handlers by
 * event kind. The handlers append short marks to a shared string, so a single comparison shows
 * which ones ran, in what order and with which values. Covered are order, separation of kinds and
 * buses, removal, subscribing during a publication, a throwing handler and reuse after Clear().
 * Since bus state outlives a test, the fixture empties the buses before and after each one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/core/EventSystem.h"

using Vesk::Basic::CEventType;
using Vesk::Basic::EventSystem;
using Vesk::Basic::MyAction;

namespace {

// The shared record that handlers write to. They are plain functions, so a later RemoveEvent can
// name the same handler again by its address.
std::string g_log;
void Plain() { g_log += "p;"; }
void OnInt(int v) { g_log += "i" + std::to_string(v) + ";"; }
void OnInt2(int v) { g_log += "j" + std::to_string(v) + ";"; }
// Cast to int because std::to_string would print 2.0f as 2.000000; the mark is then just "f2;".
void OnFloat(float v) { g_log += "f" + std::to_string(static_cast<int>(v)) + ";"; }
void OnThree(int a, std::string b, bool c) { g_log += std::to_string(a) + b + (c ? "T" : "F") + ";"; }

class EventSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ClearAll(); }
    void TearDown() override { ClearAll(); }
    // Each payload list is a bus of its own, so each needs its own Clear(); a test that uses
    // another list must add it here, or its handlers leak into later tests.
    static void ClearAll() {
        g_log.clear();
        EventSystem<>::Clear();
        EventSystem<int>::Clear();
        EventSystem<float>::Clear();
        EventSystem<int, int>::Clear();
        EventSystem<int, std::string, bool>::Clear();
    }
};

TEST_F(EventSystemTest, HandlersRunInSubscriptionOrderWithThePayload) {
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt);
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt2);
    // The same function under another kind: if kinds were mixed up, the log would end in a second
    // "i30;".
    EventSystem<int>::AddEvent(CEventType::STARTGAME, &OnInt);
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 30);
    EXPECT_EQ(g_log, "i30;j30;");

    g_log.clear();
    // The int bus already has a STARTGAME handler; it must stay silent, because the payload list
    // selects the bus before the kind is looked at.
    EventSystem<int, std::string, bool>::AddEvent(CEventType::STARTGAME, &OnThree);
    EventSystem<int, std::string, bool>::CallEvent(CEventType::STARTGAME, 7, "x", true);
    EXPECT_EQ(g_log, "7xT;");
}

TEST_F(EventSystemTest, PublishingAKindWithoutSubscribersDoesNothing) {
    EventSystem<int>::AddEvent(CEventType::STARTGAME, &OnInt);
    // Here the bus has subscribers, though of another kind; the next call goes to a bus with none
    // at all.
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 1);
    EventSystem<>::CallEvent(CEventType::NONE);
    EXPECT_EQ(g_log, "");
}

TEST_F(EventSystemTest, BusesOfOtherPayloadTypesAreApart) {
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt);
    EventSystem<float>::AddEvent(CEventType::LOADING_PROGRESS, &OnFloat);
    EventSystem<>::AddEvent(CEventType::LOADING_PROGRESS, &Plain);

    // All three buses have a handler for this very kind, so each single mark shows that only the
    // bus with the matching payload type was reached.
    EventSystem<float>::CallEvent(CEventType::LOADING_PROGRESS, 2.0f);
    EXPECT_EQ(g_log, "f2;");
    g_log.clear();
    EventSystem<>::CallEvent(CEventType::LOADING_PROGRESS);
    EXPECT_EQ(g_log, "p;");
    g_log.clear();
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 3);
    EXPECT_EQ(g_log, "i3;");
}

TEST_F(EventSystemTest, RemovingTakesTheLatestOccurrenceAndEmptyKindsStayUsable) {
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt);
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt2);
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt);
    // The list is OnInt, OnInt2, OnInt. Dropping the last entry leaves "i1;j1;", while dropping
    // the first would give "j1;i1;".
    EventSystem<int>::RemoveEvent(CEventType::LOADING_PROGRESS, &OnInt);
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 1);
    EXPECT_EQ(g_log, "i1;j1;");  // added twice, removed once: still runs once

    g_log.clear();
    // A newly made lambda equals nothing on the list, so the removal leaves both handlers in
    // place.
    EventSystem<int>::RemoveEvent(CEventType::LOADING_PROGRESS, MyAction<int>([](int) {}));  // never added
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 9);
    EXPECT_EQ(g_log, "i9;j9;");
    g_log.clear();
    EventSystem<int>::RemoveEvent(CEventType::STARTGAME, &OnInt);  // kind never filed
    EventSystem<int>::RemoveEvent(CEventType::LOADING_PROGRESS, &OnInt);
    EventSystem<int>::RemoveEvent(CEventType::LOADING_PROGRESS, &OnInt2);
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 2);
    EXPECT_EQ(g_log, "");

    // The kind's list has just been emptied by removals; subscribing to it again must work as for
    // a new kind.
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt2);
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 3);
    EXPECT_EQ(g_log, "j3;");
}

TEST_F(EventSystemTest, AHandlerAddedDuringAPublicationRunsFromTheNextOne) {
    int outerRuns = 0;
    EventSystem<>::AddEvent(CEventType::STARTGAME, MyAction<>([&outerRuns] {
                                // Subscribes only on the first run, as otherwise each publication
                                // would add one more Plain. The first publication logs nothing
                                // because its handlers were settled before Plain joined; the
                                // second runs Plain once.
                                if (++outerRuns == 1) EventSystem<>::AddEvent(CEventType::STARTGAME, &Plain);
                            }));
    EventSystem<>::CallEvent(CEventType::STARTGAME);
    EXPECT_EQ(g_log, "");
    EventSystem<>::CallEvent(CEventType::STARTGAME);
    EXPECT_EQ(g_log, "p;");
    EXPECT_EQ(outerRuns, 2);
}

TEST_F(EventSystemTest, AFailingHandlerStopsThePublicationAndKeepsSubscriptions) {
    // Comes first in the order, so OnInt behind it shows whether the publication went on after the
    // exception.
    EventSystem<int>::AddEvent(CEventType::STARTGAME, MyAction<int>([](int) { throw std::runtime_error("handler"); }));
    EventSystem<int>::AddEvent(CEventType::STARTGAME, &OnInt);
    EXPECT_THROW(EventSystem<int>::CallEvent(CEventType::STARTGAME, 1), std::runtime_error);
    EXPECT_EQ(g_log, "");
    // Throwing again shows that the failing handler is still subscribed and that the bus still
    // publishes after the exception left it.
    EXPECT_THROW(EventSystem<int>::CallEvent(CEventType::STARTGAME, 2), std::runtime_error);
}

TEST_F(EventSystemTest, ABusWorksAgainAfterClearWithNoOldSubscribers) {
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt);
    EventSystem<int>::Clear();
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 1);
    EXPECT_EQ(g_log, "");
    EventSystem<int>::AddEvent(CEventType::LOADING_PROGRESS, &OnInt2);
    EventSystem<int>::CallEvent(CEventType::LOADING_PROGRESS, 2);
    EXPECT_EQ(g_log, "j2;");
}

}  // namespace
