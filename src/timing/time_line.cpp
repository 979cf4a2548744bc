#include "timing/time_line.h"

#include <cmath>

namespace Tockle {

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::Clear() {
    for (auto& e : m_events) Norv::CMessage::Destroy(e.message);
    m_events.Clear();
}

void CTimeLine::Insert(CEvent&& event) {
    // After every event that is due earlier or at the same time: equal times keep the
    // order in which they were added.
    auto it = m_events.end();
    while (it != m_events.begin()) {
        auto before = std::prev(it);
        if (before->time <= event.time) break;
        it = before;
    }
    m_events.InsertBefore(it, event);
}

uint32_t CTimeLine::AddEvent(double time, const Norv::CHandle& target, Norv::CMessage* message) {
    return AddRepeatingEvent(time, target, message, 0.0, kOneShot);
}

uint32_t CTimeLine::AddRepeatingEvent(double time, const Norv::CHandle& target, Norv::CMessage* message,
                                      double interval, uint32_t repeat) {
    CEvent e;
    e.time = std::isnan(time) ? 0.0 : time;
    e.target = target;
    e.message = message;
    e.id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    e.interval = std::isfinite(interval) ? interval : 0.0;
    e.repeat = repeat;
    uint32_t id = e.id;
    Insert(std::move(e));
    return id;
}

bool CTimeLine::RemoveEvent(uint32_t id) {
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->id == id) {
            Norv::CMessage::Destroy(it->message);
            m_events.Remove(it);
            return true;
        }
    }
    return false;
}

int CTimeLine::Process(double now) {
    int handled = 0;
    // Repeats that do not move forward in time would be due again at once and keep this
    // call going for ever; they wait here and join the queue for the next call.
    Norv::CList<CEvent> deferred;
    while (!m_events.IsEmpty() && m_events.GetHead().time <= now) {
        // Take the event off the list before delivering: the receiver may add or remove
        // events while it handles the message.
        CEvent event = m_events.GetHead();
        m_events.RemoveHead();

        Norv::CMessage empty;
        Norv::CMessage& message = event.message ? *event.message : empty;
        bool delivered = true;
        try {
            Norv::SendTo(event.target, message);
        } catch (const Norv::CStaleHandle&) {
            delivered = false;
        }
        if (delivered) ++handled;

        if (delivered && event.repeat != kOneShot && event.repeat != 1) {
            CEvent copy = event;  // the message goes with the copy
            copy.time = event.time + event.interval;
            if (copy.repeat != 0) --copy.repeat;
            if (event.interval > 0.0) Insert(std::move(copy));
            else deferred.AddTail(copy);
        } else {
            Norv::CMessage::Destroy(event.message);
        }
    }
    for (auto& e : deferred) Insert(std::move(e));
    return handled;
}

}  // namespace Tockle
