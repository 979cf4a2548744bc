#pragma once
// CLock: the lock objects of the foundation. The base class only counts how deeply it
// is held, which is all that objects used from one thread need; a real mutex derives
// from it and overrides Lock/Unlock, so owners can be handed either.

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
