/*
 * Holds the puzzle grid, loads it from a level document and runs each tick's changes: balls move
 * through the ball manager, pushed ice blocks slide, and slime spreads. Loading copies the
 * "properties" keys and reads the "map.rows" rows, splitting each row into tokens that become
 * tiles or balls. A tile's behaviour comes from its sprite's "game.controller" setting. The effect
 * methods take a ball and a cell, change cells, spawn entities through the host's entity manager
 * and play sounds. Explosion chains travel as delayed messages on the host's time line and come
 * back through OnMessage. Drawing copies the palette background under cells that do not cover
 * themselves, then draws tiles, then the moving ice.
 */
#include "puzzle/level.h"

#include <algorithm>
#include <cmath>

#include "foundation/output_stream.h"

namespace Bounzel {

namespace {

int Round(double v) { return RoundToInt(v); }

// Neighbouring slime cells animate slightly out of step.
double SlimeTimeOffset(int x, int y) { return -2.0 - 2.5 * std::sin(static_cast<double>(x - y) / 50.0); }

}  // namespace

// The cell blit is chosen once here, either SSE2 or plain. The ball manager is created last
// because it is handed the finished level.
CLevel::CLevel(IPuzzleHost& host, bool useSSE)
    : m_host(host),
      m_cellBlit(useSSE ? Plimb::LookupBlockSSE2 : Plimb::LookupBlockPlain),
      m_cells(kCellCount),
      m_random(0) {
    (void)GetControllerFor(CCell::kBlank);  // builds the shared tables on first use
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            // Cells are stored row by row, so (x, y) is at y * kGridWidth + x. Each cell also
            // keeps its own grid coordinates and pixel position.
            CCell& c = m_cells[static_cast<size_t>(y * kGridWidth + x)];
            c.x = x;
            c.y = y;
            c.sprite.SetPosition(x * kCellSize, y * kCellSize);
        }
    m_nullCell.x = m_nullCell.y = -1;
    // The null cell is typed as edge and parked off screen, so nothing treats it as playable.
    m_nullCell.sprite.SetPosition(-20, -20);
    m_nullCell.type = CCell::kEdge;
    m_edgeCell.type = CCell::kEdge;
    m_balls = std::make_unique<CBallManager>(*this);
}

CLevel::~CLevel() = default;

// Any coordinate outside the grid returns the one shared edge cell, rewritten with the asked
// coordinates on each call. A reference kept from an earlier out-of-grid call therefore shows the
// latest coordinates.
CCell& CLevel::GetCell(int x, int y) {
    if (x >= 0 && x < kGridWidth && y >= 0 && y < kGridHeight)
        return m_cells[static_cast<size_t>(y * kGridWidth + x)];
    m_edgeCell.x = x;
    m_edgeCell.y = y;
    m_edgeCell.type = CCell::kEdge;
    m_edgeCell.sprite.SetPosition(x * kCellSize, y * kCellSize);
    return m_edgeCell;
}

// A cell type with no controller of its own falls back to the blank cell's controller.
CCellController& CLevel::GetController(CCoord c) {
    CCellController* ctrl = GetControllerFor(GetCell(c).type);
    return ctrl ? *ctrl : *GetControllerFor(CCell::kBlank);
}

// Load reseeds from the stored seed after building the grid, so every load of the level replays
// the same transporter and slime choices.
void CLevel::SetSeed(uint32_t seed) {
    m_seed = seed;
    m_random.Seed(seed);
}

// This cap is used by SpeedUp and Glass. Glass breaks only for a ball at exactly this speed.
int CLevel::GetMaxSpeed() const { return m_host.IsKidMode() ? 5 : 7; }

// A missing property and an empty one both come back as an empty string.
Norv::CString CLevel::GetProperty(const char* name) const {
    const Norv::CString* v = m_properties.Find(name);
    return v ? *v : Norv::CString();
}

ISprite* CLevel::GameSprite(const char* name) const { return m_host.GetGameSprites().Find(name); }
ISprite* CLevel::TileSprite(const char* name) const { return m_host.GetTileSprites().Find(name); }
// Kind 0 means "mirror a"; any other value means "mirror b".
ISprite* CLevel::GetMirrorSprite(int kind) const { return TileSprite(kind == 0 ? "mirror a" : "mirror b"); }

// ---------------------------------------------------------------- loading

bool CLevel::Load(Norv::CFile& file, const ISpriteCollection& tileSprites, const ISpriteCollection& gameSprites) {
    // The collections are stored before any check, so they are set even when the load fails.
    m_tileSprites = &tileSprites;
    m_gameSprites = &gameSprites;
    if (!file.IsOpen()) {
        Norv::LogLine("Level: the level file is not open");
        return false;
    }
    uint32_t size = file.GetSize();
    uint32_t pos = file.Tell();
    // Only the bytes from the current read position on are counted. For example, a size of 10 with
    // the position at 20 skips the check.
    if (size > pos && size - pos > kMaxFileBytes) {
        Norv::LogLine(Norv::CString::Formatted("Level: \"%s\" is %u bytes, more than a level file can be; not loaded",
                                               file.GetPath().c_str(), size - pos)
                          .View());
        return false;
    }
    Norv::CConfig doc;
    if (!doc.Read(file)) {
        Norv::LogLine(Norv::CString::Formatted("Level: \"%s\" is not a readable level document", file.GetPath().c_str())
                          .View());
        return false;
    }
    // Every key of "properties", under its own name.
    const Norv::CString prefix = "properties.";
    // A key such as "Properties.Title" matches without regard to case and is stored as "Title". A
    // bare "properties." key has no name after the prefix and is skipped.
    for (const auto& [key, value] : doc.GetKeys())
        if (key.GetLength() > prefix.GetLength() && key.Left(prefix.GetLength()).EqualsNoCase(prefix.View()))
            m_properties.Set(key.Mid(prefix.GetLength()), value);

    // A row that fails stops the load, but earlier rows have already been written into the cells.
    if (!LoadRows(doc)) return false;
    // The cells are built by this point. Fire offsets come from the program-wide generator, so the
    // level's own generator starts fresh from the seed.
    m_random.Seed(m_seed);
    return true;
}

bool CLevel::LoadRows(Norv::CConfig& doc) {
    // Rows the grid has no room for are named in the log and left out.
    if (doc.HasFrame("map.rows")) {
        Norv::CArray<Norv::CString> names;
        doc.PushFrame(".map.rows");
        doc.GetNames(names);
        doc.PopFrame();
        Norv::CString rowNames[kGridHeight];
        // Row keys are "#0" up to "#" followed by kGridHeight - 1, compared without regard to
        // case.
        for (int y = 0; y < kGridHeight; ++y) rowNames[y] = Norv::CString::Formatted("#%d", y);
        int unknown = 0;
        for (const Norv::CString& name : names) {
            bool known = false;
            for (int y = 0; y < kGridHeight && !known; ++y) known = name.EqualsNoCase(rowNames[y].View());
            if (known) continue;
            // A handful named is enough to show what is wrong; a flood would bury the log.
            if (++unknown <= 5)
                Norv::LogLine(Norv::CString::Formatted("Level: row key \"%s\" is not one of the %d rows; ignored",
                                                       name.c_str(), kGridHeight)
                                  .View());
        }
        if (unknown > 5)
            Norv::LogLine(Norv::CString::Formatted("Level: %d more keys that are not rows were ignored", unknown - 5).View());
    }
    // A row the document does not have leaves its cells as they were.
    for (int y = 0; y < kGridHeight; ++y) {
        Norv::CString key = Norv::CString::Formatted("map.rows.#%d", y);
        if (!doc.Has(key)) continue;
        const Norv::CString rowText = doc.GetString(key);
        bool tooLong = false;
        // Only LoadToken can fail here, for an unknown tile name, and that failure rejects the
        // whole level.
        if (!SplitRow(rowText.View(), [&](int x, const Norv::CString& token) { return LoadToken(x, y, token); },
                      tooLong))
            return false;
        if (tooLong)
            Norv::LogLine(
                Norv::CString::Formatted("Level: row %d has more than %d cells; the rest is ignored", y, kGridWidth)
                    .View());
    }
    return true;
}

// Given "a,^,,b," it passes "a" at 0, "," at 1 and "b" at 2, and the empty text after the final
// comma is dropped. Two commas in a row pass an empty token, which LoadToken skips. A "^" at the
// very end adds nothing but still counts as a started token.
bool CLevel::SplitRow(std::string_view row, const std::function<bool(int x, const Norv::CString& token)>& take,
                      bool& tooLong) {
    // Tokens split at commas; "^" takes the next character literally.
    Norv::CString token;
    int x = 0;
    size_t i = 0;
    bool pending = false;  // a token has started (text seen since the last comma)
    // Scanning stops once kGridWidth tokens are taken. tooLong is set only if characters remain
    // after that, so a full row ending in one comma is not too long.
    for (; i < row.size() && x < kGridWidth; ++i) {
        const char c = row[i];
        if (c == '^') {
            if (i + 1 < row.size()) token += row[++i];
            pending = true;
        } else if (c == ',') {
            if (!take(x, token)) return false;
            token.Empty();
            pending = false;
            ++x;
        } else {
            token += c;
            pending = true;
        }
    }
    // The last token (a trailing empty one after a final comma is dropped).
    if (x < kGridWidth && pending && !take(x, token)) return false;
    tooLong = x >= kGridWidth && i < row.size();
    return true;
}

// The cells are indexed without a range check. SplitRow keeps x below kGridWidth and LoadRows
// keeps y below kGridHeight.
bool CLevel::LoadToken(int x, int y, const Norv::CString& token) {
    CCell& cell = m_cells[static_cast<size_t>(y * kGridWidth + x)];
    cell.x = x;
    cell.y = y;
    cell.sprite.SetPosition(x * kCellSize, y * kCellSize);

    // In "ball:speed 3", the name is "ball" and the parameters are "speed 3".
    size_t colon = token.Find(':');
    Norv::CString name = colon == Norv::CString::npos ? token : token.Left(colon);
    Norv::CString params = colon == Norv::CString::npos ? Norv::CString() : token.Mid(colon + 1);
    // An empty or "_" token leaves the cell's type and sprite as they were; only its position was
    // rewritten above.
    if (name.IsEmpty() || name == "_") return true;

    // Parameters: one per line, the name up to the first space and the value after it.
    Norv::CAssocArray<Norv::CString, false> p;
    {
        std::string_view text = params.View();
        size_t start = 0;
        // Lines break at CR or LF, so "\r\n" makes an empty line, which is skipped. A line with no
        // space maps the word to itself, so "suspended" alone gives suspended = "suspended".
        while (start <= text.size()) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty()) {
                size_t space = line.find(' ');
                if (space == std::string_view::npos)
                    p.Set(Norv::CString(line), Norv::CString(line));
                else
                    p.Set(Norv::CString(line.substr(0, space)), Norv::CString(line.substr(space + 1)));
            }
            start = end + 1;
        }
    }

    if (name.EqualsNoCase("ball")) {
        // A ball past the limit is logged and dropped, but the level still loads.
        if (static_cast<int>(m_balls->GetCount()) >= kMaxBalls) {
            Norv::LogLine(Norv::CString::Formatted("Level: more than %d balls; the ball at row %d, column %d is left out",
                                                   kMaxBalls, y, x)
                              .View());
            return true;
        }
        int32_t direction = kRight;
        if (const Norv::CString* d = p.Find("direction")) {
            // The direction names must match exactly. The index found is stored as the direction,
            // and any other text keeps the default of moving right.
            static const char* const kNames[4] = {"up", "right", "down", "left"};
            int found = -1;
            for (int i = 0; i < 4; ++i)
                if (*d == kNames[i]) found = i;
            if (found < 0)
                Norv::LogLine(Norv::CString::Formatted(
                                  "Level: ball at row %d, column %d has direction \"%s\"; it starts moving right", y, x,
                                  d->c_str())
                                  .View());
            else
                direction = found;
        }
        int32_t speed = 2;
        if (const Norv::CString* s = p.Find("speed")) {
            // Speeds are kept as written, also outside 1..7: stored levels rely on it (a
            // speed of 0 or below simply never moves). Only a size no level means is
            // capped, since every half-pixel of a tick's walk is a step of its own.
            long long v = s->ToInt64();
            // A speed such as 0 or -2 is kept. Only values beyond plus or minus kMaxBallSpeed are
            // replaced by the nearest bound and logged.
            long long capped = std::clamp<long long>(v, -kMaxBallSpeed, kMaxBallSpeed);
            if (capped != v)
                Norv::LogLine(Norv::CString::Formatted("Level: ball at row %d, column %d has speed \"%s\"; using %lld",
                                                       y, x, s->c_str(), capped)
                                  .View());
            speed = static_cast<int32_t>(capped);
        }
        // Kid mode lowers any speed of 5 or more to 5, after the clamp.
        if (m_host.IsKidMode() && speed >= 5) speed = 5;
        CBall& ball = m_balls->AddBall(CCoord(x, y), direction, speed);
        ball.GetSprite().SetSprite(m_tileSprites->Find("ball"));
        ball.GetGlow().SetSprite(m_gameSprites->Find("ball glow"));
        // The glow is drawn additively over the ball.
        ball.GetGlow().mode = kBlendAdd;
        if (const Norv::CString* s = p.Find("suspended")) ball.SetSuspended(s->ToBool());
        return true;
    }

    ISprite* sprite = m_tileSprites->Find(name.View());
    if (!sprite) {
        // The level cannot be built as written; refuse it rather than guess.
        Norv::LogLine(Norv::CString::Formatted("Level: unknown tile \"%s\" at row %d, column %d; level not loaded",
                                               name.c_str(), y, x)
                          .View());
        return false;
    }
    cell.sprite.SetSprite(sprite);
    cell.sprite.SetPosition(x * kCellSize, y * kCellSize);
    cell.type = CCell::kBlock;
    const Norv::CConfig& cfg = sprite->GetConfig();
    // A sprite with no "game.controller" setting acts as a block. The edge and unused types become
    // blocks, so a level cannot create them.
    CCell::EController type = ControllerFromKeyword(cfg.GetString("game.controller", "block").View());
    if (type == CCell::kEdge || type == CCell::kUnused) type = CCell::kBlock;
    switch (type) {
        // A pill counts toward both the remaining and the total count, and it is worth 10 points
        // unless its config gives game.points.
        case CCell::kPill:
            ++m_pillsRemaining;
            ++m_pillsTotal;
            cell.points = cfg.GetInt("game.points", 10);
            break;
        case CCell::kTransporter:
            m_transporters.emplace_back(x, y);
            break;
        case CCell::kSlime:
            m_slime.emplace_back(x, y);
            // Neighbouring slime cells get slightly different offsets between -4.5 and 0.5. For
            // example, x == y gives -2.0 and x - y = 50 gives about -4.10.
            cell.sprite.timeOffset = SlimeTimeOffset(x, y);
            break;
        case CCell::kFire:
            // Fire offsets come from the program-wide generator, not the level's seeded one, so
            // they differ from one load to the next.
            cell.sprite.timeOffset = -3.0 * Norv::GetRandom().NextDouble();
            break;
        default:
            break;
    }
    cell.type = type;
    return true;
}

// ---------------------------------------------------------------- ticking

void CLevel::Tick() {
    // Balls move first, then ice slides. Slime spreads only outside kid mode.
    m_balls->Update();
    TickIce();
    if (!m_host.IsKidMode()) SpreadSlime();
}

uint32_t CLevel::OnMessage(Norv::CMessage& message) {
    auto* m = dynamic_cast<CLevelMessage*>(&message);
    // Only explode messages are taken; every other message is left for other handlers.
    if (!m || m->kind != CLevelMessage::kExplode) return Norv::kMessageNotHandled;
    // An out-of-grid message, or a cell that is no longer explosive by the time the message
    // arrives, is consumed with no effect.
    if (m->x >= 0 && m->x < kGridWidth && m->y >= 0 && m->y < kGridHeight) {
        CCell& cell = GetCell(m->x, m->y);
        if (cell.type == CCell::kExplosive) Explode(cell);
    }
    return Norv::kMessageHandled;
}

// ---------------------------------------------------------------- small effects

void CLevel::Flash(CCell& cell) {
    // The glow copies the cell's sprite, time offset and position, so it flashes the exact frame
    // shown in that place. The pointer is not kept here.
    auto* glow = new CGlowEntity(m_host.GetEntities(), cell.sprite.sprite, cell.x * kCellSize, cell.y * kCellSize,
                                 kWhite, 1.0f, true);
    glow->GetView().timeOffset = cell.sprite.timeOffset;
    glow->GetView().position = cell.sprite.position;
}

// The glow takes the cell's sprite before the cell is blanked. It is returned so StepIce can store
// its handle in the cell.
CGlowEntity* CLevel::Vanish(CCell& cell, float duration, int depth) {
    auto* glow = new CGlowEntity(m_host.GetEntities(), cell.sprite.sprite, cell.x * kCellSize, cell.y * kCellSize,
                                 kWhite, duration, false);
    glow->SetDepth(depth);
    glow->GetView().timeOffset = cell.sprite.timeOffset;
    glow->GetView().position = cell.sprite.position;
    cell.MakeBlank();
    return glow;
}

void CLevel::SpeedUp(CBall& ball) {
    Sound("poof", Round(ball.GetX()));
    ball.SetSparkTimer(50);
    // The speed rises by one up to the mode's cap. For example, 7 stays 7 outside kid mode, and 5
    // stays 5 in it.
    ball.SetSpeed(std::min(ball.GetSpeed() + 1, GetMaxSpeed()));
    ball.AddSpinner(TileSprite("speedup"), -6.0f);
}

void CLevel::SlowDown(CBall& ball) {
    // The speed falls by one but never below 1, so a ball loaded at speed 0 or less starts moving
    // at 1 once slowed.
    ball.SetSpeed(std::max(ball.GetSpeed() - 1, 1));
    Sound("slowdown", Round(ball.GetX()));
    ball.AddSpinner(TileSprite("slowdown"), 4.0f);
}

void CLevel::SlimeParticles(CCell& cell) {
    int count = Norv::GetRandom().NextInt(12, 18);
    new CExplosionEntity(m_host.GetEntities(), GameSprite("slime particle"), static_cast<float>(CellCentre(cell.x)),
                         static_cast<float>(CellCentre(cell.y)), count, 1.1f, false, 1.2, 0.02);
}

void CLevel::MirrorHit(CBall& ball, CCell& cell) {
    // A ball at top speed hits mirrors silently.
    if (!ball.IsAtTopSpeed()) Sound("ping", CellCentre(cell.x));
    if (!cell.IsFlippableMirror()) return;
    const bool kid = m_host.IsKidMode();
    ++cell.hits;
    // Hits rise by one per call, so each threshold fires once. Outside kid mode the frame changes
    // on the 4th hit and the mirror breaks on the 6th; in kid mode these are the 9th and 11th.
    if (cell.hits == (kid ? 9 : 4)) cell.sprite.Advance();
    if (cell.hits == (kid ? 11 : 6)) {
        m_placedMirrors.remove(CCoord(cell.x, cell.y));
        cell.MakeBlank();
        Sound("mirrorbreak", CellCentre(cell.x));
    }
}

void CLevel::Glass(CBall& ball, CCell& cell) {
    // Below the mode's top speed the ball is turned and the glass stays. At top speed the glass
    // shatters and the ball keeps going.
    if (ball.GetSpeed() < GetMaxSpeed()) {
        Sound("blockhit", CellCentre(cell.x));
        ball.Turn(2);
        return;
    }
    Vanish(cell, 1.0f, 5);
    Sound("mirrorbreak", CellCentre(cell.x));
    new CExplosionEntity(m_host.GetEntities(), GameSprite("transporter particle"),
                         static_cast<float>(CellCentre(cell.x)), static_cast<float>(CellCentre(cell.y)), 80, 0.3f, true,
                         2.0, 0.015);
}

void CLevel::KillBall(CBall& ball) {
    CEntityManager& em = m_host.GetEntities();
    // The effects read the ball's position before the ball is removed.
    int bx = Round(ball.GetX()), by = Round(ball.GetY());
    new CGlowEntity(em, GameSprite("flame"), bx, by, kRed, 0.8f, true);
    new CGlowEntity(em, GameSprite("flame"), bx, by, kRed, 1.2f, true);
    new CExplosionEntity(em, GameSprite("spark"), ball.GetX(), ball.GetY(), 80, 1.5f, true, 2.0, 0.015);
    Sound("explosion", bx);
    m_balls->RemoveBall(ball);
}

// ---------------------------------------------------------------- pills

namespace {
constexpr uint32_t kPillColours[5] = {PackColour(255, 20, 255), PackColour(20, 255, 32), PackColour(60, 60, 255),
                                      PackColour(255, 255, 20), PackColour(20, 255, 255)};
// The colour index is shared by every level and is not reset on load. It cycles 0, 1, 2, 3, 4, 0
// and so on.
int g_pillColour = 0;  // program-wide: successive pills take the colours in turn
}  // namespace

void CLevel::CollectPill(CCell& cell) {
    CEntityManager& em = m_host.GetEntities();
    const float cx = static_cast<float>(CellCentre(cell.x)), cy = static_cast<float>(CellCentre(cell.y));
    const uint32_t colour = kPillColours[g_pillColour];
    ISprite* glowSprite = GameSprite("particle glow");
    // The last pill of the level gets a larger, spinning burst and freezes the balls. Any other
    // pill bursts to a random distance from 40.
    if (m_pillsRemaining != 1) {
        float distance = 40.0f + 30.0f * static_cast<float>(Norv::GetRandom().NextDouble());
        new CParticleExplosionEntity(em, cx, cy, colour, 300, 1.1f, 1.0f, distance, glowSprite);
    } else {
        auto* burst = new CParticleExplosionEntity(em, cx, cy, colour, 500, 2.0f, 0.8f, 20.0f, glowSprite);
        burst->SetSpin(0.3f);
        m_balls->Freeze();
    }
    new CGlowEntity(em, GameSprite("flare"), Round(cx), Round(cy), kWhite, 2.0f, true);
    g_pillColour = (g_pillColour + 1) % 5;
    // The guard keeps the count from going below zero. Reaching zero completes the level.
    if (m_pillsRemaining > 0) --m_pillsRemaining;
    cell.MakeBlank();
    auto* points = new CBounceyEntity(em, GameSprite(cell.points == 10 ? "points10" : "points50"), 9);
    points->Launch(cx, cy, 0.0f, -1.4f);
    points->SetFloor(cy);
    points->SetFade(2.0, 3.0);
    points->SetSound(false);
    m_host.AddPoints(cell.points);
    Sound("collect", CellCentre(cell.x));
    if (m_pillsRemaining == 0) m_host.LevelComplete();
}

// ---------------------------------------------------------------- transporters

void CLevel::Transport(CBall& ball, CCell& cell) {
    // With fewer than two transporters the ball passes through untouched.
    if (m_transporters.size() < 2) return;
    std::vector<CCoord> candidates;
    for (const CCoord& t : m_transporters)
        if (!(t.x == cell.x && t.y == cell.y)) candidates.push_back(t);
    if (candidates.empty()) return;
    // The target is picked from the level's seeded generator, so a replayed level sends balls to
    // the same places.
    CCoord target = candidates[static_cast<size_t>(m_random.NextInt(0, static_cast<int>(candidates.size()) - 1))];
    CCell& to = GetCell(target);

    const double sx = CellCentre(cell.x), sy = CellCentre(cell.y);
    const double tx = CellCentre(target.x), ty = CellCentre(target.y);
    int dist = Round(std::hypot(tx - sx, ty - sy));
    // The trail has one small puff every 5 pixels along the line. A 100-pixel jump gives 20 puffs,
    // at f = 0, 0.05 up to 0.95; a jump under 5 pixels gives none.
    int n = dist / 5;
    for (int i = 0; i < n; ++i) {
        double f = static_cast<double>(i) / n;
        new CExplosionEntity(m_host.GetEntities(), GameSprite("transporter particle"),
                             static_cast<float>(Round(sx + f * (tx - sx))), static_cast<float>(Round(sy + f * (ty - sy))),
                             3, 0.5f, true, 0.5, 0.015);
    }
    Flash(cell);
    Flash(to);
    // The ball is moved to the target cell's centre and keeps its direction.
    ball.SetPosition(static_cast<float>(tx), static_cast<float>(ty));
    ball.SetCell(target);
    Sound("transport", CellCentre(cell.x));
    Sound("transport", CellCentre(target.x));
}

// ---------------------------------------------------------------- explosions

void CLevel::ExplodeCell(int x, int y) {
    // An out-of-grid cell is the shared edge cell and falls to the default case.
    CCell& cell = GetCell(x, y);
    switch (cell.type) {
        case CCell::kBlock: {
            const float cx = static_cast<float>(CellCentre(x)), cy = static_cast<float>(CellCentre(y));
            new CExplosionEntity(m_host.GetEntities(), GameSprite("explosion particle"), cx, cy, 5, 0.5f, false, 2.0,
                                 0.015);
            new CGlowEntity(m_host.GetEntities(), GameSprite("flame"), CellCentre(x), CellCentre(y), kRed, 1.8f, true);
            cell.MakeBlank();
            break;
        }
        // The delayed message returns through OnMessage to Explode. Each ring of a chain therefore
        // goes off half a second after the one before.
        case CCell::kExplosive:
            // Chains go off at half-second steps, in game time.
            m_host.GetTimeLine().AddEvent(m_host.GetTime() + 0.5, GetHandle(),
                                          new CLevelMessage(CLevelMessage::kExplode, x, y));
            break;
        default:
            break;  // blank, the edge, shields, mirrors, pills and the rest survive
    }
}

void CLevel::Explode(CCell& cell) {
    const int x = cell.x, y = cell.y;
    new CGlowEntity(m_host.GetEntities(), GameSprite("flame"), CellCentre(x), CellCentre(y), kRed, 1.8f, true);
    // All eight neighbours are hit. The four straight neighbours that hold ice are then pushed
    // away from the blast in that direction.
    static constexpr int kAround[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (const auto& o : kAround) ExplodeCell(x + o[0], y + o[1]);
    Sound("explosion", CellCentre(x));
    for (int32_t d = kUp; d <= kLeft; ++d) {
        CCell& n = GetCell(x + kDirX[d], y + kDirY[d]);
        if (n.type == CCell::kIce) PushIce(d, n);
    }
    // The cell may be the shared edge cell only if a caller passed one; never blank that.
    if (x >= 0 && x < kGridWidth && y >= 0 && y < kGridHeight) GetCell(x, y).MakeBlank();
}

// ---------------------------------------------------------------- ice

namespace {
// A sliding block passes over blank, fire and weak-shield cells. StepIce makes the fire and
// shields vanish as the block crosses them.
bool IceSlidesInto(CCell::EController t) { return t == CCell::kBlank || t == CCell::kFire || t == CCell::kWeakShield; }
}  // namespace

void CLevel::PushIce(int32_t direction, CCell& pushed) {
    const int d = DirectionIndex(direction);
    const int px = pushed.x, py = pushed.y;
    // An index of 4 moves nothing and plays no sound.
    if (d == 4) return;
    int x = px, y = py;
    // For a line of touching blocks, the walk reaches the last one. Only that block slides, and
    // only if the cell beyond it lets ice in; for three blocks pushed right, the rightmost one
    // moves.
    while (GetCell(x + kDirX[d], y + kDirY[d]).type == CCell::kIce) {
        x += kDirX[d];
        y += kDirY[d];
    }
    CCell::EController freeType = GetCell(x + kDirX[d], y + kDirY[d]).type;
    // The range check keeps the shared edge cell from ever being taken as a sliding block.
    if (IceSlidesInto(freeType) && x >= 0 && x < kGridWidth && y >= 0 && y < kGridHeight) {
        CCell& last = GetCell(x, y);
        CIce ice;
        ice.direction = d;
        ice.x = x * kCellSize;
        ice.y = y * kCellSize;
        ice.sprite = last.sprite;
        m_ice.push_back(ice);
        // While it slides, the block exists only in the ice list, and its old cell is blank.
        last.MakeBlank();
    }
    // The hit sound plays even when nothing could slide.
    Sound("icehit", CellCentre(px));
}

// Moves the block one pixel and returns true once it has settled into a cell. At each whole-cell
// position it keeps going if the next cell lets ice in.
bool CLevel::StepIce(CIce& ice) {
    const int d = DirectionIndex(ice.direction);
    ice.x += kDirX[d];
    ice.y += kDirY[d];
    if (ice.x % kCellSize == 0 && ice.y % kCellSize == 0) {
        const int cx = ice.x / kCellSize, cy = ice.y / kCellSize;
        CCell::EController nextType = GetCell(cx + kDirX[d], cy + kDirY[d]).type;
        if (IceSlidesInto(nextType)) return false;
        CCell& here = GetCell(cx, cy);
        // The block now fills this cell. Slime records for the cell are dropped, and a player
        // mirror here is taken off the placed list.
        if (here.type == CCell::kSlime) RemoveSlime(CCoord(cx, cy));
        // A mirror placed under the moving block is buried by it.
        if (here.IsFlippableMirror()) m_placedMirrors.remove(CCoord(cx, cy));
        here.points = 0;
        here.hits = 0;
        // A fade started while the block crossed this shield or fire cell would otherwise keep
        // playing over the settled ice.
        if (CGameEntity* fade = m_host.GetEntities().Resolve(here.vanishEffect)) fade->RemoveSelf();
        here.vanishEffect = CEntityHandle();
        here.type = CCell::kIce;
        here.sprite = ice.sprite;
        here.sprite.SetPosition(cx * kCellSize, cy * kCellSize);
        CCell& next = GetCell(cx + kDirX[d], cy + kDirY[d]);
        // Hitting another block passes the push on. Hitting an explosive sets it off at once,
        // without the half-second delay of a chain.
        if (next.type == CCell::kIce)
            PushIce(d, next);
        else if (next.type == CCell::kExplosive)
            Explode(next);
        else
            Sound("icehit", CellCentre(cx));
        return true;
    }
    // Half a cell into a move, the cell holding the block's top-left corner is checked. A weak
    // shield there vanishes; fire also plays the extinguish sound.
    if (ice.x % kCellSize == kCellSize / 2 || ice.y % kCellSize == kCellSize / 2) {
        CCell& under = GetCell(ice.x / kCellSize, ice.y / kCellSize);
        if (under.type == CCell::kWeakShield) {
            under.vanishEffect = Vanish(under, 0.5f, 2)->GetHandle();
        } else if (under.type == CCell::kFire) {
            Sound("extinguish", CellCentre(under.x));
            under.vanishEffect = Vanish(under, 0.5f, 2)->GetHandle();
        }
    }
    return false;
}

void CLevel::TickIce() {
    // Blocks pushed while stepping (chain pushes, explosions) join the end of the list
    // and move in this same tick.
    for (auto it = m_ice.begin(); it != m_ice.end();) {
        // Each tick makes two one-pixel steps, matching DrawIce's 2 pixels per tick. The second
        // step is skipped if the first one stopped the block.
        bool stopped = StepIce(*it) || StepIce(*it);
        it = stopped ? m_ice.erase(it) : std::next(it);
    }
}

// ---------------------------------------------------------------- slime

void CLevel::RemoveSlime(CCoord c) {
    // Every copy of the coordinate is removed from both the slime list and the growing list.
    m_slime.erase(std::remove(m_slime.begin(), m_slime.end(), c), m_slime.end());
    m_slimeGrow.erase(std::remove(m_slimeGrow.begin(), m_slimeGrow.end(), c), m_slimeGrow.end());
}

void CLevel::SpreadSlime() {
    if (m_slime.empty()) return;
    for (const CCoord& c : m_slimeGrow) {
        CCell& cell = GetCell(c);
        // A newly grown cell fades in by 5 alpha a tick, going from 0 to 255 in 51 ticks.
        cell.sprite.alpha = std::min(255, cell.sprite.alpha + 5);
    }
    const int s = static_cast<int>(m_slime.size());
    // Growth stops once slime covers more than three quarters of the cells.
    if (static_cast<double>(s) / kCellCount > 0.75) return;
    // The chance of growing is about one in (free cells / 8) per tick. For example, 700 free cells
    // give NextInt(0, 86), about one tick in 87.
    if (m_random.NextInt(0, (kCellCount - s) / 8 - 1) != 0) return;

    auto blank = [&](int x, int y) { return GetCell(x, y).type == CCell::kBlank; };
    static constexpr int kOrder[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};  // up, down, left, right
    int chosen = -1;
    const int picks = std::min(s, 30);
    // Up to 30 slime cells are sampled, with repeats possible. The first one with a blank straight
    // neighbour is used.
    for (int p = 0; p < picks && chosen < 0; ++p) {
        int i = m_random.NextInt(0, s - 1);
        const CCoord c = m_slime[static_cast<size_t>(i)];
        for (const auto& o : kOrder)
            if (blank(c.x + o[0], c.y + o[1])) chosen = i;
    }
    if (chosen < 0) return;
    const CCoord from = m_slime[static_cast<size_t>(chosen)];
    CCoord options[4];
    int count = 0;
    for (const auto& o : kOrder)
        if (blank(from.x + o[0], from.y + o[1])) options[count++] = CCoord(from.x + o[0], from.y + o[1]);
    // One of that cell's blank neighbours is picked at random from the level's generator.
    const CCoord to = options[m_random.NextInt(0, count - 1)];
    CCell& src = GetCell(from);
    CCell& dst = GetCell(to);
    // The new cell copies its source's type and sprite. It starts invisible, with alpha blending
    // and its own time offset, and fades in through the growing list.
    dst.type = src.type;
    dst.sprite = src.sprite;
    dst.sprite.SetPosition(to.x * kCellSize, to.y * kCellSize);
    dst.sprite.mode = kBlendAlpha;
    dst.sprite.alpha = 0;
    dst.sprite.timeOffset = SlimeTimeOffset(to.x, to.y);
    m_slime.push_back(to);
    m_slimeGrow.push_back(to);
}

// ---------------------------------------------------------------- extra life

void CLevel::ExtraLife(CCell& cell) {
    CEntityManager& em = m_host.GetEntities();
    const float cx = static_cast<float>(CellCentre(cell.x)), cy = static_cast<float>(CellCentre(cell.y));
    new CExplodingTextEntity(em, cx, cy, m_host.GetExtraLifePicture(), GameSprite("particle glow"), 2.0f);
    if (const IFont* font = m_host.GetFont()) {
        const Norv::CString text = "Extra Life! :)";
        // The text is centred on the 640-pixel field. A black copy one pixel right and down is
        // made first, as a shadow under the white one.
        int x = (640 - font->GetTextWidth(text.View())) / 2;
        new CFloatingTextEntity(em, font, text, kBlack, x + 1, 241, 3.0f, 2.5f, true, 12);
        new CFloatingTextEntity(em, font, text, kWhite, x, 240, 3.0f, 2.5f, true, 12);
    }
    new CBounceyEntity(em, GameSprite("extralife"), 6);
    cell.MakeBlank();
    Sound("collect", CellCentre(cell.x));
    m_host.AddLife(CCoord(cell.x, cell.y));
}

// ---------------------------------------------------------------- the player's mirrors

bool CLevel::PlaceMirror(int x, int y, int kind) {
    CCell& cell = GetCell(x, y);
    // An out-of-grid call gets the edge cell, which is neither blank nor a mirror, and is refused.
    if (x < 0 || x >= kGridWidth || y < 0 || y >= kGridHeight || (!cell.IsBlank() && !cell.IsFlippableMirror())) {
        Sound("nomirror", CellCentre(x));
        return false;
    }
    CEntityManager& em = m_host.GetEntities();
    // Only a mirror on a blank cell joins the placed list. Flipping an existing mirror keeps its
    // place in that list.
    if (cell.IsBlank()) {
        m_placedMirrors.emplace_back(x, y);
        // Past the limit, the oldest placements are taken away in the order they were placed.
        while (static_cast<int>(m_placedMirrors.size()) > kMaxPlacedMirrors) {
            CCoord old = m_placedMirrors.front();
            m_placedMirrors.pop_front();
            CCell& oc = GetCell(old);
            // Only a mirror is taken away: if ice has since stopped on that cell, it stays.
            if (!oc.IsFlippableMirror()) continue;
            const char* glow = oc.type == CCell::kMirrorB ? "mirror b glow" : "mirror a glow";
            oc.MakeBlank();
            new CGlowEntity(em, GameSprite(glow), old.x * kCellSize, old.y * kCellSize, kYellow, 1.0f, true);
        }
    }
    // Any nonzero kind means mirror B.
    kind = kind ? 1 : 0;
    cell.sprite.SetSprite(GetMirrorSprite(kind));
    cell.sprite.SetPosition(x * kCellSize, y * kCellSize);
    cell.type = kind ? CCell::kMirrorB : CCell::kMirrorA;
    // Resetting the hit count lets a flipped mirror wear out from the start.
    cell.hits = 0;
    Sound("mirrordown", CellCentre(x));
    // Every placement costs a point, flips included.
    m_host.AddPoints(-1);
    new CGlowEntity(em, GameSprite(kind ? "mirror b glow" : "mirror a glow"), x * kCellSize, y * kCellSize, kGreen, 1.0f,
                    true);
    return true;
}

bool CLevel::RemoveMirror(int x, int y) {
    if (x < 0 || x >= kGridWidth || y < 0 || y >= kGridHeight) return false;
    CCell& cell = GetCell(x, y);
    // Only mirrors the player can flip are removed; other tiles return false and stay.
    if (!cell.IsFlippableMirror()) return false;
    const char* glow = cell.type == CCell::kMirrorB ? "mirror b glow" : "mirror a glow";
    new CGlowEntity(m_host.GetEntities(), GameSprite(glow), x * kCellSize, y * kCellSize, kGreen, 1.0f, true);
    m_placedMirrors.remove(CCoord(x, y));
    cell.MakeBlank();
    Sound("vanish", CellCentre(x));
    return true;
}

// ---------------------------------------------------------------- drawing

void CLevel::DrawTiles(ICanvas& canvas) {
    uint32_t* frame = canvas.GetPixels();
    const int pitch = canvas.GetPitch();
    // Without frame pixels, a background or a valid background, no background is copied and cells
    // are drawn over whatever the frame holds.
    const bool background = frame && m_background && m_background->IsValid();
    const double now = m_host.GetTime();
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            CCell& cell = m_cells[static_cast<size_t>(y * kGridWidth + x)];
            const bool blank = cell.IsBlank();
            // A cell gets the background when it is blank, has no sprite or its sprite is not
            // opaque. The background is read at its own width, and the frame at the canvas pitch
            // in pixels.
            if (background && (blank || !cell.sprite.sprite || !cell.sprite.sprite->IsOpaque()))
                m_cellBlit(m_background->pixels.data() + y * kCellSize * SLevelBackground::kWidth + x * kCellSize,
                           SLevelBackground::kWidth, frame + y * kCellSize * pitch + x * kCellSize, pitch, kCellSize,
                           kCellSize, m_background->palette.data());
            if (!blank && !cell.sprite.IsEmpty()) canvas.DrawSprite(cell.sprite, cell.sprite.x, cell.sprite.y, now);
        }
}

void CLevel::DrawIce(ICanvas& canvas) {
    const double frac = m_host.GetFraction();
    const double now = m_host.GetTime();
    for (const CIce& ice : m_ice) {
        if (ice.sprite.IsEmpty()) continue;
        const int d = DirectionIndex(ice.direction);
        // Between ticks the block is drawn ahead by 2 pixels times the fraction. For example, a
        // fraction of 0.5 draws it 1 pixel further along its direction.
        canvas.DrawSprite(ice.sprite, Round(ice.x + kDirX[d] * 2.0 * frac), Round(ice.y + kDirY[d] * 2.0 * frac), now);
    }
}

}  // namespace Bounzel
