/*
 * Keeps a mode's entities in a list in registration order, plus an index from entity to slot, a
 * queue of removed entities and depth buckets rebuilt on demand. UpdateAll walks the list by
 * index. DrawAll rebuilds the buckets, draws them by depth and then destroys the queue. Removing
 * an entity only nulls its slot and moves ownership into the queue, so pointers a running walk
 * holds stay valid until the draw ends. m_walking blocks sweeping the null slots while any walk
 * runs.
 */
#include "scene/entity_manager.h"

#include <algorithm>

namespace Bounzel {

// Registration happens in the base constructor, before the derived parts exist; Add only records
// the pointer and calls nothing on it.
CGameEntity::CGameEntity(CEntityManager& manager, int depth) : m_manager(manager), m_depth(depth) {
    manager.Add(this);
}

void CGameEntity::RemoveSelf() { m_manager.Remove(this); }
IEntityHost& CGameEntity::Host() const { return m_manager.GetHost(); }
double CGameEntity::Now() const { return m_manager.GetHost().GetTime(); }
double CGameEntity::Fraction() const { return m_manager.GetHost().GetFraction(); }

CEntityManager::CEntityManager(IEntityHost& host) : m_host(host) {}

CEntityManager::~CEntityManager() {
    // Entities may look at the manager from their destructors; keep it whole meanwhile.
    ++m_walking;
    // The raised m_walking stops any rebuild during destruction from sweeping and shifting the
    // list. A destructor that removes a still-listed entity nulls its slot, so that entity is
    // destroyed once, through m_removed.
    for (auto*& e : m_list) {
        delete e;
        e = nullptr;
    }
    m_removed.clear();
}

void CEntityManager::Add(CGameEntity* entity) {
    m_index[entity] = m_list.size();
    m_list.push_back(entity);
    ++m_changes;
}

void CEntityManager::Unlink(CGameEntity* entity) {
    auto it = m_index.find(entity);
    if (it == m_index.end()) return;
    m_list[it->second] = nullptr;
    ++m_holes;
    m_index.erase(it);
}

void CEntityManager::Remove(CGameEntity* entity) {
    // A second call, an entity of another manager, or one already dropped by Clear is a no-op.
    if (!entity || entity->m_removed || &entity->m_manager != this) return;
    if (m_index.find(entity) == m_index.end()) return;
    Unlink(entity);
    entity->m_removed = true;
    // The queue now owns the entity; it lives until DrawAll empties the queue.
    m_removed.emplace_back(entity);
    ++m_changes;
}

CGameEntity* CEntityManager::Resolve(const CEntityHandle& handle) const {
    auto* entity = dynamic_cast<CGameEntity*>(Norv::TryResolve(handle));
    return entity && &entity->GetManager() == this ? entity : nullptr;
}

std::vector<CGameEntity*> CEntityManager::GetEntities() const {
    std::vector<CGameEntity*> out;
    for (auto* e : m_list)
        if (e) out.push_back(e);
    return out;
}

void CEntityManager::UpdateAll(double time) {
    // Updates may change depths, so the buckets are marked stale.
    ++m_changes;
    ++m_walking;
    // Index walk: entities added meanwhile are appended and reached in this pass, ones
    // removed meanwhile leave a null slot.
    for (size_t i = 0; i < m_list.size(); ++i)
        if (CGameEntity* e = m_list[i]) e->Update(time);
    --m_walking;
}

void CEntityManager::RebuildBuckets() {
    if (m_builtAt == m_changes) return;
    // The sweep runs only outside walks, so indices held by a running loop keep pointing at the
    // same entities.
    if (m_walking == 0 && m_holes > 0) {
        // Sweep out the slots of removed entities while nobody is walking the list.
        m_list.erase(std::remove(m_list.begin(), m_list.end(), nullptr), m_list.end());
        m_holes = 0;
        for (size_t i = 0; i < m_list.size(); ++i) m_index[m_list[i]] = i;
    }
    for (auto& b : m_buckets) b.clear();
    for (auto* e : m_list) {
        if (!e) continue;
        // Negative depths fall into bucket 0, and a depth of 7 grows the buckets to eight; buckets
        // never shrink.
        int depth = std::max(0, e->GetDepth());
        if (static_cast<size_t>(depth) >= m_buckets.size()) m_buckets.resize(static_cast<size_t>(depth) + 1);
        m_buckets[static_cast<size_t>(depth)].push_back(e);
    }
    m_builtAt = m_changes;
}

void CEntityManager::DrawAll(ICanvas& canvas) {
    RebuildBuckets();
    ++m_walking;
    const bool unseen = m_host.ShowsNothing();
    for (size_t d = 0; d < m_buckets.size(); ++d) {
        // Entities removed during this draw are still alive (destroyed below), so the
        // bucket's pointers stay valid for the whole walk.
        const auto& bucket = m_buckets[d];
        for (size_t i = 0; i < bucket.size(); ++i) {
            CGameEntity* e = bucket[i];
            // On a host that shows nothing, a decoration is removed at its first draw and never
            // drawn.
            if (unseen && e->IsDecoration()) e->RemoveSelf();
            else if (e->IsVisible()) e->Draw(canvas);
        }
    }
    --m_walking;
    if (!m_removed.empty()) {
        // The queue is moved out first, so destructors that remove other entities add them to a
        // fresh queue kept for the next draw, not to the vector being cleared.
        auto dead = std::move(m_removed);
        m_removed.clear();
        dead.clear();
    }
    ++m_changes;
}

void CEntityManager::Clear() {
    std::vector<CGameEntity*> all;
    all.swap(m_list);
    // The index is emptied before any delete, so a destructor that calls Remove finds nothing and
    // does nothing.
    m_index.clear();
    m_holes = 0;
    for (auto* e : all) {
        if (!e) continue;
        if (m_walking > 0) {
            // Inside a walk the caller may be one of these; destroy them after the draw.
            e->m_removed = true;
            m_removed.emplace_back(e);
        } else {
            delete e;
        }
    }
    for (auto& b : m_buckets) b.clear();
    ++m_changes;
}

CGameEntity* CEntityManager::FindAt(int depth, int x, int y) {
    RebuildBuckets();
    if (depth < 0 || static_cast<size_t>(depth) >= m_buckets.size()) return nullptr;
    const auto& bucket = m_buckets[static_cast<size_t>(depth)];
    // The walk goes from the back because the last entity in a bucket is drawn last, so it is the
    // topmost.
    for (size_t i = bucket.size(); i-- > 0;)
        if (!bucket[i]->IsRemoved() && bucket[i]->HitTest(x, y)) return bucket[i];
    return nullptr;
}

CSpriteEntity::CSpriteEntity(CEntityManager& manager, ISprite* sprite, int x, int y, int depth)
    : CGameEntity(manager, depth), m_view(sprite) {
    m_view.SetPosition(x, y);
}

void CSpriteEntity::Draw(ICanvas& canvas) {
    if (m_view.IsEmpty()) return;
    // The view is copied, so halving alpha for a blink never sticks to the stored view.
    CSpriteView view = m_view;
    if (m_blink) {
        uint32_t period = static_cast<uint32_t>(std::max(1, m_onTicks + m_offTicks));
        // With on 3 and off 2 the period is 5: remainders 0 to 3 draw at full alpha and remainder
        // 4 at half.
        if (Host().GetTickCounter() % period > static_cast<uint32_t>(std::max(0, m_onTicks))) view.alpha /= 2;
    }
    canvas.DrawSprite(view, view.x, view.y, 0.0);
}

}  // namespace Bounzel
