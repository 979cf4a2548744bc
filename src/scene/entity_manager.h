#pragma once
// Game entities: everything a mode draws besides the background (tiles, balls, ice, the
// HUD, the pointer and every short-lived effect). A CEntityManager owns the entities of
// one mode, updates them once per game tick in registration order and draws them once
// per frame by depth. Entities may remove themselves (or others) while the manager walks
// its list; destruction waits until the end of the next draw, so nothing is deleted
// under a caller's feet.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/containers.h"
#include "foundation/message.h"
#include "scene/sprite_view.h"

namespace Bounzel {

class CEntityManager;

// The narrow interface through which entities reach their mode: the mode's clock frame
// (now, the fraction of the next tick, the tick counter), sounds, the pointer and the
// full-redraw flag. CGameEntityHost serves any mode of the running game from CGameClock,
// the sound effects and CGame's input state; headless runs implement it over their own
// tick count.
// The pan of a sound made at a horizontal pixel: -1 at the left edge, 1 at the right,
// beyond the screen held at the edge by the sound layer. (CSoundEffects::Play takes it.)
inline float PanAt(int x) { return (static_cast<float>(x) - 320.0f) / 320.0f; }

class IEntityHost {
public:
    virtual ~IEntityHost() = default;
    virtual double GetTime() const = 0;          // game seconds of the mode's clock frame
    virtual double GetFraction() const = 0;      // 0..1 of the next tick
    virtual uint32_t GetTickCounter() const = 0; // ticks of the mode's clock frame
    // Plays a named sound effect panned by the horizontal pixel it is made at (PanAt).
    virtual void PlaySound(std::string_view name, int x) = 0;
    virtual int GetPointerX() const { return 0; }
    virtual int GetPointerY() const { return 0; }
    virtual bool IsFullRedraw() const { return false; }
    // True for a host whose frames are never seen (a headless run of the game): effects
    // then make no particles, but keep their time and go when it is up, like any other.
    virtual bool ShowsNothing() const { return false; }
};

// Entities are registered handle objects: a handle kept after an entity is gone no longer
// resolves, so effects can be referred to without owning them. An entity's name is the
// handle object's (SetName, GetName), so screens find their entities by name through the
// object database's name table.
using CEntityHandle = Norv::CHandle;

class CGameEntity : public Norv::CMessageObject {
public:
    // Registers with the manager at once; the manager owns the entity from then on.
    explicit CGameEntity(CEntityManager& manager, int depth = 0);
    ~CGameEntity() override = default;
    CGameEntity(const CGameEntity&) = delete;
    CGameEntity& operator=(const CGameEntity&) = delete;

    virtual void Update(double time) { (void)time; }
    virtual void Draw(ICanvas& canvas) { (void)canvas; }
    virtual int GetDepth() const { return m_depth; }
    virtual bool HitTest(int x, int y) const { (void)x; (void)y; return false; }
    // True for an entity that is only there to be seen (a glow, a burst, a floating
    // text): where the host shows nothing, it goes at the first frame instead of being
    // drawn, so a headless run carries none of them.
    virtual bool IsDecoration() const { return false; }

    void SetDepth(int depth) { m_depth = depth; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    CEntityManager& GetManager() const { return m_manager; }
    // Takes this entity out of its manager; it is destroyed after the next draw.
    void RemoveSelf();
    bool IsRemoved() const { return m_removed; }

protected:
    IEntityHost& Host() const;
    double Now() const;
    double Fraction() const;

private:
    friend class CEntityManager;
    CEntityManager& m_manager;
    int m_depth;
    bool m_visible = true;
    bool m_removed = false;
};

class CEntityManager {
public:
    explicit CEntityManager(IEntityHost& host);
    ~CEntityManager();
    CEntityManager(const CEntityManager&) = delete;
    CEntityManager& operator=(const CEntityManager&) = delete;

    IEntityHost& GetHost() const { return m_host; }

    // Called by CGameEntity's constructor.
    void Add(CGameEntity* entity);
    // Takes the entity out of the list; it is destroyed at the end of the next DrawAll
    // (or by Clear). Safe during UpdateAll and DrawAll; a second call does nothing.
    void Remove(CGameEntity* entity);
    void UpdateAll(double time);
    void DrawAll(ICanvas& canvas);
    // Destroys every listed entity; ones already removed go at the next DrawAll.
    void Clear();
    // The topmost entity of that depth under the point, or nullptr.
    CGameEntity* FindAt(int depth, int x, int y);
    // The live entity of this manager behind a handle (listed or waiting for
    // destruction), or nullptr.
    CGameEntity* Resolve(const CEntityHandle& handle) const;

    size_t GetCount() const { return m_index.size(); }
    size_t GetPendingRemovals() const { return m_removed.size(); }
    // The listed entities in registration order (for tests and tools).
    std::vector<CGameEntity*> GetEntities() const;

private:
    void RebuildBuckets();
    void Unlink(CGameEntity* entity);

    IEntityHost& m_host;
    // Registration order; removed entities leave a null slot that is swept out when the
    // manager is not walking the list, so walks never see elements move.
    std::vector<CGameEntity*> m_list;
    std::unordered_map<CGameEntity*, size_t> m_index;
    std::vector<std::unique_ptr<CGameEntity>> m_removed;
    std::vector<std::vector<CGameEntity*>> m_buckets;
    uint32_t m_changes = 1;
    uint32_t m_builtAt = 0;
    int m_walking = 0;
    size_t m_holes = 0;
};

// A sprite placed on screen at a depth, optionally blinking.
class CSpriteEntity : public CGameEntity {
public:
    CSpriteEntity(CEntityManager& manager, ISprite* sprite, int x, int y, int depth);
    void Draw(ICanvas& canvas) override;
    CSpriteView& GetView() { return m_view; }
    void SetBlinking(bool on, int onTicks, int offTicks) {
        m_blink = on;
        m_onTicks = onTicks;
        m_offTicks = offTicks;
    }

private:
    CSpriteView m_view;
    bool m_blink = false;
    int m_onTicks = 0, m_offTicks = 0;
};

}  // namespace Bounzel
