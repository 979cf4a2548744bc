/*
 * Tests Tockle::CTimeLine through two helpers. CTagMessage carries a tag and bumps an optional
 * counter when it is destroyed, which shows when the timeline frees a message. CRecorder is a
 * receiver that records each tag, or "(empty)" for a message of another type, then runs an
 * optional hook that lets a test change the timeline during delivery. Together they check delivery
 * order, message ownership, stale targets, repeats and catching up.
 */
#include "timing/time_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Norv;
using Tockle::CTimeLine;

namespace {

struct CTagMessage : CMessage {
    explicit CTagMessage(std::string t, int* deleted = nullptr) : tag(std::move(t)), deletedCount(deleted) {}
    ~CTagMessage() override {
        if (deletedCount) ++*deletedCount;
    }
    std::string tag;
    int* deletedCount;
};

struct CRecorder : CMessageObject {
    std::vector<std::string> got;
    std::function<void(CMessage&)> onMessage;
    uint32_t OnMessage(CMessage& m) override {
        auto* tagged = dynamic_cast<CTagMessage*>(&m);
        got.push_back(tagged ? tagged->tag : std::string("(empty)"));
        if (onMessage) onMessage(m);
        return kMessageHandled;
    }
};

}  // namespace

TEST(TimeLine, DeliversInTimeOrderWithEqualTimesInTheOrderAdded) {
    CTimeLine timeline;
    CRecorder r;
    // Ids are handed out from 1 in the order events are added, whatever their times.
    EXPECT_EQ(timeline.AddEvent(2.0, r.GetHandle(), new CTagMessage("c")), 1u);
    EXPECT_EQ(timeline.AddEvent(1.0, r.GetHandle(), new CTagMessage("a")), 2u);
    EXPECT_EQ(timeline.AddEvent(1.0, r.GetHandle(), new CTagMessage("b")), 3u);
    timeline.AddEvent(3.0, r.GetHandle(), new CTagMessage("later"));
    // Nothing is due at 0.5. At 2.0 the three events at or before that time go out, including the
    // one exactly at 2.0, while the one at 3.0 waits.
    EXPECT_EQ(timeline.Process(0.5), 0);
    EXPECT_EQ(timeline.Process(2.0), 3);
    EXPECT_EQ(r.got, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(timeline.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(timeline.GetNextTime(), 3.0);
}

TEST(TimeLine, EventWithoutMessageSendsAnEmptyOne) {
    CTimeLine timeline;
    CRecorder r;
    // A null message still delivers: the recorder gets a message that is not a CTagMessage.
    timeline.AddEvent(0.0, r.GetHandle(), nullptr);
    EXPECT_EQ(timeline.Process(0.0), 1);
    EXPECT_EQ(r.got, std::vector<std::string>{"(empty)"});
}

TEST(TimeLine, StaleTargetsAreDroppedAndTheirMessagesFreed) {
    CTimeLine timeline;
    int deleted = 0;
    CRecorder alive;
    CMessageObject* goneObject = new CRecorder;
    // The handle is taken before the object is deleted, so it names a receiver that is gone.
    CHandle gone = goneObject->GetHandle();
    delete goneObject;
    // A handle object that is not a CMessageObject, so it cannot take messages.
    CHandleObject notAReceiver;
    timeline.AddEvent(1.0, gone, new CTagMessage("lost", &deleted));
    timeline.AddRepeatingEvent(1.0, gone, new CTagMessage("lost repeat", &deleted), 1.0, 0);
    timeline.AddEvent(1.0, notAReceiver.GetHandle(), new CTagMessage("wrong kind", &deleted));
    timeline.AddEvent(1.0, alive.GetHandle(), new CTagMessage("kept", &deleted));
    EXPECT_EQ(timeline.Process(10.0), 1);
    EXPECT_EQ(alive.got, std::vector<std::string>{"kept"});
    // Three dropped messages plus the delivered one: the timeline frees a message after delivering
    // it, too.
    EXPECT_EQ(deleted, 4);
    EXPECT_TRUE(timeline.IsEmpty());  // the dead receiver's repeat is not queued again
}

TEST(TimeLine, RepeatCountsAndCatchingUp) {
    struct {
        uint32_t repeat;
        double now;
        size_t deliveries;
        size_t left;
    } cases[] = {
        {1, 10.0, 1, 0},   // 1 ends after this delivery
        {3, 10.0, 3, 0},   // three deliveries at 1, 1.5 and 2
        {3, 1.6, 2, 1},
        {0, 3.2, 5, 1},    // for ever: 1, 1.5, 2, 2.5, 3 so far
    };
    for (auto& c : cases) {
        CTimeLine timeline;
        CRecorder r;
        int deleted = 0;
        // The first delivery is at 1.0, then one every 0.5. For example, repeat 3 at now 1.6
        // delivers at 1.0 and 1.5 and leaves the 2.0 one queued.
        timeline.AddRepeatingEvent(1.0, r.GetHandle(), new CTagMessage("tick", &deleted), 0.5, c.repeat);
        timeline.Process(c.now);
        EXPECT_EQ(r.got.size(), c.deliveries) << "repeat " << c.repeat << " now " << c.now;
        EXPECT_EQ(timeline.GetCount(), c.left);
        EXPECT_EQ(deleted, c.left ? 0 : 1) << "the message goes with the copy and is freed once";
    }
}

TEST(TimeLine, RepeatWithoutIntervalIsDeliveredOncePerProcess) {
    CTimeLine timeline;
    CRecorder r;
    // With interval 0 and repeat 0 the event is due again at once, yet each Process call delivers
    // it only once, and it stays queued.
    timeline.AddRepeatingEvent(1.0, r.GetHandle(), nullptr, 0.0, 0);
    EXPECT_EQ(timeline.Process(5.0), 1);
    EXPECT_EQ(timeline.Process(5.0), 1);
    EXPECT_EQ(timeline.GetCount(), 1u);
}

TEST(TimeLine, ReceiverMayChangeTheTimelineWhileBeingDelivered) {
    CTimeLine timeline;
    CRecorder r;
    uint32_t doomed = 0;
    r.onMessage = [&](CMessage& m) {
        auto* t = dynamic_cast<CTagMessage*>(&m);
        if (t && t->tag == "first") {
            // From inside the handler, an event is added at the time being processed and the other
            // pending event is removed.
            timeline.AddEvent(1.0, r.GetHandle(), new CTagMessage("added now"));
            timeline.RemoveEvent(doomed);
        }
    };
    timeline.AddEvent(1.0, r.GetHandle(), new CTagMessage("first"));
    doomed = timeline.AddEvent(1.0, r.GetHandle(), new CTagMessage("removed"));
    // Two deliveries: the event added during processing goes out in the same call, and the removed
    // one never does.
    EXPECT_EQ(timeline.Process(1.0), 2);
    EXPECT_EQ(r.got, (std::vector<std::string>{"first", "added now"}));
    // Its id is already gone, so a second removal reports false.
    EXPECT_FALSE(timeline.RemoveEvent(doomed));
}

TEST(TimeLine, DestroyingTheTimelineFreesPendingMessages) {
    int deleted = 0;
    {
        CTimeLine timeline;
        CRecorder r;
        timeline.AddEvent(9.0, r.GetHandle(), new CTagMessage("x", &deleted));
        timeline.AddEvent(9.0, r.GetHandle(), new CTagMessage("y", &deleted));
    }
    // The timeline's destructor freed both pending messages without delivering them.
    EXPECT_EQ(deleted, 2);
}
