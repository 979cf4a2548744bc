#include "foundation/handle_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeinfo>

#include "foundation/containers.h"

namespace Norv {

namespace {

struct SHandleElement {
    uint32_t index = 0;
    uint32_t check = 0;
    CHandleObject* object = nullptr;  // nullptr while the element is free
    int refs = 0;
    CString name;
};

class CDatabase {
public:
    CArray<SHandleElement> elements;   // the handle map
    CArray<uint32_t> freeElements;     // freed elements, reused newest first
    CAssocArray<CHandle> names;        // name -> handle
    size_t live = 0;
};

// The lock guards the database pointer, its reference count and the tables: handle
// objects are also made and destroyed while the render worker draws a frame.
std::recursive_mutex& DatabaseMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
CDatabase* g_database = nullptr;
long g_refs = 0;
// One serial for all elements, kept across the database's lifetimes: a reused element
// (or a recreated database) never hands out a check value an older handle carries.
uint32_t g_nextCheck = 1;

void AddRefLocked() {
    if (g_refs++ == 0) g_database = new CDatabase;
}

void ReleaseLocked() {
    if (g_refs <= 0) return;
    if (--g_refs == 0) {
        delete g_database;
        g_database = nullptr;
    }
}

SHandleElement* FindElement(const CHandle& handle) {
    if (!g_database || handle.IsNull() || handle.index >= g_database->elements.GetSize()) return nullptr;
    SHandleElement& e = g_database->elements[handle.index];
    if (!e.object || e.check != handle.check) return nullptr;
    return &e;
}

// The name stops leading to the object that is leaving it (destroyed or renamed). When
// another live object carries the same name (a screen rebuilt while the old one's
// entities wait for destruction), the newest of them takes the entry over, so a lookup
// by name finds an object as long as one has that name.
void DropName(const CString& name, const CHandle& leaving) {
    const CHandle* named = g_database->names.Find(name);
    if (!named || *named != leaving) return;
    g_database->names.Remove(name);
    const SHandleElement* newest = nullptr;
    for (size_t i = 0; i < g_database->elements.GetSize(); ++i) {
        const SHandleElement& e = g_database->elements[i];
        if (!e.object || e.check == leaving.check || e.name != name) continue;
        if (!newest || e.check > newest->check) newest = &e;
    }
    if (newest) g_database->names.Set(name, CHandle{newest->index, newest->check});
}

CString TypeName(const CHandleObject& object) {
    const char* raw = typeid(object).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    CString name(status == 0 && readable ? readable : raw);
    std::free(readable);
    return name;
}

CString AddressText(const void* p) {
    return CString::Formatted("(0x%08llX)", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
}

}  // namespace

CStaleHandle::CStaleHandle(const CHandle& handle, const char* why)
    : std::runtime_error(CString::Formatted("handle %X:%X: %s", handle.index, handle.check, why).GetText()),
      m_handle(handle) {}

CHandleObject::CHandleObject() { Register(); }

CHandleObject::CHandleObject(const CHandleObject&) { Register(); }

void CHandleObject::Register() {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    AddRefLocked();
    CDatabase& db = *g_database;
    uint32_t index;
    if (!db.freeElements.IsEmpty()) {
        index = db.freeElements.Last();
        db.freeElements.RemoveAt(db.freeElements.GetSize() - 1);
    } else {
        index = static_cast<uint32_t>(db.elements.GetSize());
        db.elements.Add(SHandleElement());
    }
    SHandleElement& e = db.elements[index];
    e.index = index;
    e.check = g_nextCheck++;
    if (g_nextCheck == 0) g_nextCheck = 1;  // 0 is the null handle's
    e.object = this;
    e.refs = 1;
    e.name.Empty();
    ++db.live;
    m_handle.index = index;
    m_handle.check = e.check;
}

CHandleObject::~CHandleObject() {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    if (SHandleElement* e = FindElement(m_handle)) {
        if (!e->name.IsEmpty()) DropName(e->name, m_handle);
        e->object = nullptr;
        e->refs = 0;
        e->name.Empty();
        g_database->freeElements.Add(m_handle.index);
        --g_database->live;
    }
    ReleaseLocked();
}

void CHandleObject::SetName(const CString& name) {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    SHandleElement* e = FindElement(m_handle);
    if (!e) return;
    if (!e->name.IsEmpty()) DropName(e->name, m_handle);
    e->name = name;
    if (!name.IsEmpty()) g_database->names.Set(name, m_handle);
}

CString CHandleObject::GetName() const {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    const SHandleElement* e = FindElement(m_handle);
    return e ? e->name : CString();
}

CHandleObject* TryResolve(const CHandle& handle) noexcept {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    SHandleElement* e = FindElement(handle);
    return e ? e->object : nullptr;
}

CHandleObject* Resolve(const CHandle& handle) {
    CHandleObject* object = TryResolve(handle);
    if (!object) throw CStaleHandle(handle, "no live object");
    return object;
}

CHandle FindHandle(const CString& name) {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    if (!g_database) return CHandle();
    const CHandle* handle = g_database->names.Find(name);
    return handle && FindElement(*handle) ? *handle : CHandle();
}

void DumpObjects(COutputStream& stream) {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    std::lock_guard<std::recursive_mutex> logLock(LogMutex());
    stream.NewLine() << "*** Dumping Objects ***";
    if (g_database) {
        const CHandleObject* last = nullptr;
        const auto& elements = g_database->elements;
        for (size_t i = 0; i < elements.GetSize(); ++i) {
            const SHandleElement& e = elements[i];
            if (!e.object) continue;
            // An element that is not where it says it is, or an object that does not
            // carry the element's handle, means something wrote over the table.
            if (e.index != i || e.object->GetHandle().index != e.index || e.object->GetHandle().check != e.check) {
                stream.NewLine(2) << "*** Object database corrupt! ***";
                stream.NewLine() << "\tLast object= \t";
                if (last) stream << TypeName(*last) << " " << AddressText(last);
                else stream << "none";
                break;
            }
            stream.NewLine() << TypeName(*e.object) << " " << AddressText(e.object);
            CString description = e.object->GetDescription();
            if (!description.IsEmpty()) stream.NewLine() << "\t\"" << description << "\"";
            if (!e.name.IsEmpty()) stream.NewLine() << "\tName= \t\t" << e.name;
            stream.NewLine() << "\tHandle= \t" << CString::Formatted("%X:%X", e.index, e.check);
            stream.NewLine() << "\tRefs= \t\t" << e.refs;
            last = e.object;
        }
    }
    stream.NewLine() << "Ending object dump";
}

void CObjectDatabase::AddRef() {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    AddRefLocked();
}

void CObjectDatabase::Release() {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    ReleaseLocked();
}

bool CObjectDatabase::Exists() {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    return g_database != nullptr;
}

size_t CObjectDatabase::GetObjectCount() {
    std::lock_guard<std::recursive_mutex> lock(DatabaseMutex());
    return g_database ? g_database->live : 0;
}

}  // namespace Norv
