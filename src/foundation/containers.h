#pragma once
// The foundation's containers. They keep the game's names and the guarantees the rest
// of the program relies on (stable element addresses in CFlexArray, insertion order in
// CAssocArray and CHash) and stand on the standard library for the rest.

#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/string.h"

namespace Norv {

// Contiguous growable array; growing may move the elements.
template <class T>
class CArray {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    CArray() = default;
    CArray(std::initializer_list<T> items) : m_items(items) {}

    size_t GetSize() const { return m_items.size(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T& operator[](size_t i) { return m_items[i]; }
    const T& operator[](size_t i) const { return m_items[i]; }
    T& Add(const T& item) { m_items.push_back(item); return m_items.back(); }
    T& Add(T&& item) { m_items.push_back(std::move(item)); return m_items.back(); }
    template <class... A>
    T& Emplace(A&&... args) { return m_items.emplace_back(std::forward<A>(args)...); }
    void InsertAt(size_t i, const T& item) { m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(i), item); }
    void RemoveAt(size_t i, size_t count = 1) {
        if (i >= m_items.size()) return;
        count = std::min(count, m_items.size() - i);
        auto first = m_items.begin() + static_cast<std::ptrdiff_t>(i);
        m_items.erase(first, first + static_cast<std::ptrdiff_t>(count));
    }
    void SetSize(size_t n) { m_items.resize(n); }
    void Reserve(size_t n) { m_items.reserve(n); }
    void Clear() { m_items.clear(); }
    T* GetData() { return m_items.data(); }
    const T* GetData() const { return m_items.data(); }
    T& Last() { return m_items.back(); }
    const T& Last() const { return m_items.back(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    std::vector<T>& Std() { return m_items; }
    const std::vector<T>& Std() const { return m_items; }

private:
    std::vector<T> m_items;
};

// Array whose elements never move: appending adds storage without touching what is
// already there, so pointers and references to elements stay valid. A deque gives
// exactly that for appends at the end.
template <class T>
class CFlexArray {
public:
    size_t GetSize() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    T& operator[](size_t i) { return m_items[i]; }
    const T& operator[](size_t i) const { return m_items[i]; }
    T& Add(const T& item) { m_items.push_back(item); return m_items.back(); }
    T& Add(T&& item) { m_items.push_back(std::move(item)); return m_items.back(); }
    template <class... A>
    T& Emplace(A&&... args) { return m_items.emplace_back(std::forward<A>(args)...); }
    // Removing from the end keeps every other element where it is.
    void RemoveLast() { if (!m_items.empty()) m_items.pop_back(); }
    void Clear() { m_items.clear(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::deque<T> m_items;
};

// Doubly linked list; iteration from head to tail is insertion order unless the caller
// inserts elsewhere. Nodes never move, so iterators stay valid until their node goes.
template <class T>
class CList {
public:
    using iterator = typename std::list<T>::iterator;
    using const_iterator = typename std::list<T>::const_iterator;

    size_t GetSize() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    T& AddTail(const T& item) { m_items.push_back(item); return m_items.back(); }
    T& AddTail(T&& item) { m_items.push_back(std::move(item)); return m_items.back(); }
    T& AddHead(const T& item) { m_items.push_front(item); return m_items.front(); }
    iterator InsertBefore(iterator pos, const T& item) { return m_items.insert(pos, item); }
    iterator Remove(iterator pos) { return m_items.erase(pos); }
    // Removes the first element equal to the item; true when one was found.
    bool RemoveItem(const T& item) {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (*it == item) { m_items.erase(it); return true; }
        return false;
    }
    void RemoveHead() { if (!m_items.empty()) m_items.pop_front(); }
    void RemoveTail() { if (!m_items.empty()) m_items.pop_back(); }
    T& GetHead() { return m_items.front(); }
    T& GetTail() { return m_items.back(); }
    const T& GetHead() const { return m_items.front(); }
    const T& GetTail() const { return m_items.back(); }
    void Clear() { m_items.clear(); }
    template <class Less>
    void Sort(Less less) { m_items.sort(less); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    std::list<T> m_items;
};

// Hash table whose elements are kept on a list: lookups go through the hash, iteration
// follows insertion order. Removing an element keeps the order of the others.
template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class CHash {
public:
    using SEntry = std::pair<K, V>;
    using iterator = typename std::list<SEntry>::iterator;
    using const_iterator = typename std::list<SEntry>::const_iterator;

    CHash() = default;
    CHash(const CHash& other) { *this = other; }
    CHash& operator=(const CHash& other) {
        if (this == &other) return *this;
        Clear();
        for (const auto& e : other.m_order) Set(e.first, e.second);
        return *this;
    }
    CHash(CHash&&) noexcept = default;
    CHash& operator=(CHash&&) noexcept = default;

    size_t GetSize() const { return m_order.size(); }
    bool IsEmpty() const { return m_order.empty(); }
    bool Has(const K& key) const { return m_index.find(key) != m_index.end(); }
    V* Find(const K& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second;
    }
    const V* Find(const K& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second;
    }
    // The key as first stored (for case-insensitive tables the stored spelling).
    const K* FindKey(const K& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->first;
    }
    // The value for the key, created with V() at the end of the order when missing.
    V& operator[](const K& key) {
        auto it = m_index.find(key);
        if (it != m_index.end()) return it->second->second;
        m_order.emplace_back(key, V());
        auto last = std::prev(m_order.end());
        m_index.emplace(last->first, last);
        return last->second;
    }
    // Replaces the value of an existing key in place (its position stays) or appends.
    V& Set(const K& key, const V& value) { return (*this)[key] = value; }
    bool Remove(const K& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        auto pos = it->second;
        m_index.erase(it);
        m_order.erase(pos);
        return true;
    }
    void Clear() {
        m_index.clear();
        m_order.clear();
    }
    iterator begin() { return m_order.begin(); }
    iterator end() { return m_order.end(); }
    const_iterator begin() const { return m_order.begin(); }
    const_iterator end() const { return m_order.end(); }

private:
    std::list<SEntry> m_order;
    std::unordered_map<K, iterator, Hash, Eq> m_index;
};

// Map from CString to T in insertion order; with caseInsensitive the keys compare
// without regard to ASCII case and the first spelling seen is the one kept.
template <class T, bool caseInsensitive = false>
class CAssocArray
    : public CHash<CString, T,
                   std::conditional_t<caseInsensitive, SHashStringNoCase, SHashString>,
                   std::conditional_t<caseInsensitive, SEqualStringNoCase, std::equal_to<CString>>> {};

// Owning pointer under the game's name.
template <class T>
class CAutoPointer : public std::unique_ptr<T> {
public:
    using std::unique_ptr<T>::unique_ptr;
    CAutoPointer() = default;
    CAutoPointer(std::unique_ptr<T>&& p) : std::unique_ptr<T>(std::move(p)) {}
    T* Get() const { return this->get(); }
    T* Detach() { return this->release(); }
    void Set(T* p) { this->reset(p); }
};

// Non-owning pointer: says in the type that the holder does not delete the object.
template <class T>
class CNullPointer {
public:
    CNullPointer() = default;
    CNullPointer(T* p) : m_p(p) {}
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const CNullPointer& o) const { return m_p == o.m_p; }

private:
    T* m_p = nullptr;
};

template <class T>
struct TVector3 {
    T x{}, y{}, z{};
    TVector3() = default;
    TVector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    TVector3 operator+(const TVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    TVector3 operator-(const TVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    TVector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    TVector3& operator+=(const TVector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    TVector3& operator-=(const TVector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    TVector3& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const TVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    T Dot(const TVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    TVector3 Cross(const TVector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
};
using CVector3 = TVector3<float>;

}  // namespace Norv
