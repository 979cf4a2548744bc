#pragma once
// Handle objects: long-lived objects of the game register themselves in one process-wide
// object database and get a handle, an (index, check) pair. A handle can be kept after
// its object is gone; resolving it then fails loudly instead of following a dangling
// pointer, because every reuse of a table element gives it a check value no older handle
// carries. At the end of a run the database reports every object still registered, which
// is how leaks show up in the log.

#include <cstdint>
#include <stdexcept>

#include "foundation/output_stream.h"
#include "foundation/string.h"

namespace Norv {

struct CHandle {
    uint32_t index = 0;
    uint32_t check = 0;  // 0 never belongs to a live object, so a default handle is null

    bool IsNull() const { return check == 0; }
    bool operator==(const CHandle& other) const { return index == other.index && check == other.check; }
    bool operator!=(const CHandle& other) const { return !(*this == other); }
};

// Raised when a handle does not lead to a live object (or, when delivering a message,
// to one that cannot receive messages). The only exception the game uses.
class CStaleHandle : public std::runtime_error {
public:
    explicit CStaleHandle(const CHandle& handle, const char* why);
    const CHandle& GetHandle() const { return m_handle; }

private:
    CHandle m_handle;
};

class CHandleObject {
public:
    CHandleObject();
    // A copy is a new object with a handle of its own; the name stays with the original.
    CHandleObject(const CHandleObject& other);
    CHandleObject& operator=(const CHandleObject&) { return *this; }
    virtual ~CHandleObject();

    const CHandle& GetHandle() const { return m_handle; }
    // Enters the name in the database's name table (pointing at this object) and keeps it
    // in the object's element for the report. An empty name removes the entry.
    void SetName(const CString& name);
    CString GetName() const;
    // A line of text about the object for the end-of-run report; empty prints nothing.
    virtual CString GetDescription() const { return CString(); }

private:
    void Register();

    CHandle m_handle;
};

// The object for a handle; raises CStaleHandle for an index outside the table, a free
// element or a check value that does not match.
CHandleObject* Resolve(const CHandle& handle);
// The same without raising: nullptr when the handle is stale.
CHandleObject* TryResolve(const CHandle& handle) noexcept;
// The handle registered under a name; a null handle when there is none.
CHandle FindHandle(const CString& name);

// The end-of-run report of every registered object, written to the stream.
void DumpObjects(COutputStream& stream);

// The database itself is reference counted: start-up holds one reference for the run and
// every live handle object holds one, so it exists while anyone needs it and is deleted
// when the last reference goes.
class CObjectDatabase {
public:
    static void AddRef();
    static void Release();
    static bool Exists();
    // Live registered objects (for tests and diagnostics).
    static size_t GetObjectCount();
};

}  // namespace Norv
