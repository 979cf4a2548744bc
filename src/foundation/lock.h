#pragma once
// CLock: the lock objects of the foundation. The base class only counts how deeply it
// is held, which is all that objects used from one thread need; CMutexLock puts the
// host's re-entrant mutex behind the same interface, so owners can be handed either.

#include "platform/sdl_mutex.h"

namespace Norv {

class CLock {
public:
    CLock() = default;
    virtual ~CLock() = default;
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    virtual void Lock() { ++m_depth; }
    virtual void Unlock() {
        if (m_depth > 0) --m_depth;
    }
    // How many Lock calls are not yet matched by Unlock.
    int GetDepth() const { return m_depth; }

protected:
    int m_depth = 0;
};

// A lock that other threads wait for, re-entrant for the thread that holds it. The depth
// is only touched by the holder, while it holds the mutex.
class CMutexLock : public CLock {
public:
    void Lock() override {
        m_mutex.Lock();
        ++m_depth;
    }
    // An unlock by a thread that does not hold the lock changes nothing.
    void Unlock() override {
        if (!m_mutex.IsHeldByCaller()) return;
        CLock::Unlock();
        m_mutex.Unlock();
    }

private:
    Bounzel::CSDLMutex m_mutex;
};

// Holds a lock for the life of a scope.
class CLockScope {
public:
    explicit CLockScope(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CLockScope() { m_lock.Unlock(); }
    CLockScope(const CLockScope&) = delete;
    CLockScope& operator=(const CLockScope&) = delete;

private:
    CLock& m_lock;
};

}  // namespace Norv
