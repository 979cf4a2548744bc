#pragma once
// CTimeLine: messages to deliver at given moments of game time (chain explosions, a lost
// life, the end of a level, a display-test timeout). Receivers are held by handle, so an
// event whose receiver has gone away is dropped instead of reaching a dead object.

#include <cstdint>

#include "foundation/containers.h"
#include "foundation/handle_object.h"
#include "foundation/message.h"

namespace Tockle {

class CTimeLine {
public:
    static constexpr uint32_t kOneShot = 0xffffffffu;

    struct CEvent {
        double time = 0.0;              // virtual seconds
        Norv::CHandle target;
        Norv::CMessage* message = nullptr;  // owned; none sends an empty message
        uint32_t id = 0;
        double interval = 0.0;
        // kOneShot for a single delivery; otherwise deliveries still to come after the
        // first, where 0 repeats for ever and 1 ends after this delivery.
        uint32_t repeat = kOneShot;
    };

    CTimeLine() = default;
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Queues a one-shot event after every event due at the same time or earlier, and
    // takes ownership of the message. Returns the event's id (counting from 1).
    uint32_t AddEvent(double time, const Norv::CHandle& target, Norv::CMessage* message);
    // The same for an event delivered again every interval seconds; repeat as above.
    uint32_t AddRepeatingEvent(double time, const Norv::CHandle& target, Norv::CMessage* message,
                               double interval, uint32_t repeat);
    // Removes a queued event (deleting its message); false when there is none.
    bool RemoveEvent(uint32_t id);
    void Clear();
    size_t GetCount() const { return m_events.GetSize(); }
    bool IsEmpty() const { return m_events.IsEmpty(); }
    // The time of the first event; only meaningful when not empty.
    double GetNextTime() const { return m_events.GetHead().time; }

    // Delivers every event due at or before now, in order; returns how many reached
    // their receiver. Events whose receiver is gone are dropped.
    int Process(double now);

private:
    void Insert(CEvent&& event);

    Norv::CList<CEvent> m_events;
    uint32_t m_nextId = 1;
};

}  // namespace Tockle
