/*
 * Converts a level between the editor's grid of cells plus its ordered property list and the
 * game's level document text. Write puts each property under a "properties." key and each
 * non-blank row under "map.rows.#Y" as comma-joined cell tokens, then serializes the config
 * through an in-memory file. Read resets the document, parses the text with the same config
 * reader, keeps the properties whose names can be written back, and turns each row token into a
 * ball, a tile or a blank. Every token Read drops or changes becomes an entry in the caller's
 * problem list.
 */
#include "editor/level_document.h"

#include <algorithm>

#include "foundation/config.h"
#include "foundation/file.h"
#include "foundation/string.h"
#include "puzzle/level.h"
#include "scene/sprite_view.h"

namespace Bounzel {

namespace {

// The index is the direction value: Read stores a found name's position as the ball's direction,
// and CellToken indexes by direction.
constexpr const char* kDirectionNames[4] = {"up", "right", "down", "left"};
// At returns this by reference for coordinates off the grid, so it must outlive every call.
const SEditorCell kBlankCell;


// Folds case byte by byte; the unsigned char cast keeps std::tolower defined for bytes above 127.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A ball token's parameters: one per line, the name up to the first space, the value after.
std::vector<std::pair<std::string, std::string>> ParseParameters(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    // The <= takes a last line with no newline. After it, start is size + 1 and the loop stops. A
    // "\r\n" pair yields an empty line between them, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty()) {
            const size_t space = line.find(' ');
            // A line without a space gives the whole line as both name and value.
            if (space == std::string_view::npos) out.emplace_back(line, line);
            else out.emplace_back(line.substr(0, space), line.substr(space + 1));
        }
        start = end + 1;
    }
    return out;
}

const std::string* FindParameter(const std::vector<std::pair<std::string, std::string>>& params, const char* name) {
    // The last one written wins, as it does when the game reads the token.
    const std::string* found = nullptr;
    for (const auto& [key, value] : params)
        if (key == name) found = &value;
    return found;
}

}  // namespace

// Every cell starts blank. The three standard properties start empty, in write order.
CLevelDocument::CLevelDocument() : m_cells(kCellCount) {
    for (const char* name : {kTitle, kAuthor, kScrollText}) m_properties.emplace_back(name, std::string());
}

const SEditorCell& CLevelDocument::At(int x, int y) const {
    // Row-major index: on the 32-wide grid, (3, 2) is 2 * 32 + 3 = 67.
    return Inside(x, y) ? m_cells[static_cast<size_t>(y * kGridWidth + x)] : kBlankCell;
}

void CLevelDocument::Set(int x, int y, SEditorCell cell) {
    if (Inside(x, y)) m_cells[static_cast<size_t>(y * kGridWidth + x)] = std::move(cell);
}

std::string CLevelDocument::GetProperty(std::string_view name) const {
    // SetProperty never adds a second name that differs only in case, so the first match is the
    // only one.
    for (const auto& [key, value] : m_properties)
        if (EqualsNoCase(key, name)) return value;
    return std::string();
}

void CLevelDocument::SetProperty(std::string_view name, std::string_view value) {
    for (auto& [key, old] : m_properties)
        if (EqualsNoCase(key, name)) {
            old = std::string(value);
            return;
        }
    // A new name goes after the others. A later set with different case keeps the first spelling.
    m_properties.emplace_back(std::string(name), std::string(value));
}

namespace {

// A property name the writer can put back as it was read: letters, digits, spaces inside,
// "_" and "-". Braces, "=", "#", quotes or dots would read back as blocks, other keys or
// deeper names, so a save would change the level behind the player's back.
bool IsWritablePropertyName(std::string_view name) {
    // Also rejects names longer than 64 characters and names with a leading or trailing space.
    if (name.empty() || name.size() > 64 || name.front() == ' ' || name.back() == ' ') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
               c == '_' || c == '-';
    });
}

}  // namespace

// A tile "a,b" is written "a^,b". An empty tile name is written "_", so it reads back as a blank.
std::string CellToken(const SEditorCell& cell) {
    switch (cell.kind) {
    case SEditorCell::kBlank: return "_";
    case SEditorCell::kBall: {
        std::string token = "ball:direction ";
        token += kDirectionNames[TurnDirection(cell.direction, 0)];
        token += "\nspeed " + std::to_string(cell.speed);
        if (cell.suspended) token += "\nsuspended yes";
        return token;
    }
    case SEditorCell::kTile:
    default: {
        std::string token;
        for (char c : cell.tile) {
            if (c == ',' || c == '^') token += '^';
            token += c;
        }
        return token.empty() ? "_" : token;
    }
    }
}

std::string CLevelDocument::Write() const {
    Norv::CConfig doc;
    for (const auto& [key, value] : m_properties)
        doc.Set(Norv::CString("properties.") + key, Norv::CString(value));
    // A fully blank row writes no key at all; Read leaves rows with no key blank.
    for (int y = 0; y < kGridHeight; ++y) {
        // Blanks after the row's last cell are left out; the reader fills them in.
        int last = kGridWidth - 1;
        while (last >= 0 && At(last, y).IsBlank()) --last;
        if (last < 0) continue;
        std::string row;
        for (int x = 0; x <= last; ++x) {
            if (x) row += ',';
            row += CellToken(At(x, y));
        }
        doc.Set(Norv::CString::Formatted("map.rows.#%d", y), Norv::CString(row));
    }
    // The config is written to a memory file and read back as the string. An empty file skips the
    // Read.
    Norv::CMemFile file("level.bzlevel", Norv::kModeReadWriteNew);
    doc.Write(file, false, false);
    const auto size = file.GetSize();
    std::string text(size, '\0');
    file.Seek(0, Norv::kSeekSet);
    if (size) file.Read(text.data(), size);
    return text;
}

bool CLevelDocument::Read(std::string_view text, const ISpriteCollection* tiles, std::vector<SProblem>& problems) {
    *this = CLevelDocument();
    m_properties.clear();
    // Counted so the result reflects only this call; the caller's list may already hold entries.
    const size_t before = problems.size();
    // Too-large text is not parsed at all. The document is left as a fresh empty level, with its
    // three empty properties.
    if (text.size() > CLevel::kMaxFileBytes) {
        problems.push_back({-1, -1, "the file is " + std::to_string(text.size()) +
                                        " bytes, more than a level can be; nothing was read"});
        *this = CLevelDocument();
        return false;
    }
    Norv::CMemFile file("level.bzlevel", text.data(), text.size());
    Norv::CConfig doc;
    // A break is not fatal: keys read before it are still used below.
    if (!doc.Read(file))
        problems.push_back({-1, -1, "the document breaks off; only what came before the break was read"});

    const std::string prefix = "properties.";
    for (const auto& [key, value] : doc.GetKeys()) {
        const std::string_view k = key.View();
        // The prefix matches without regard to case, and a bare "properties." key is skipped by
        // the length test.
        if (k.size() <= prefix.size() || !EqualsNoCase(k.substr(0, prefix.size()), prefix)) continue;
        const std::string_view name = k.substr(prefix.size());
        if (!IsWritablePropertyName(name)) {
            problems.push_back({-1, -1, "the property \"" + std::string(name.substr(0, 40)) +
                                            "\" has a name a level cannot keep; it is left out"});
            continue;
        }
        SetProperty(name, value.View());
    }
    // The three every level offers are always there to fill in.
    for (const char* name : {kTitle, kAuthor, kScrollText})
        if (std::none_of(m_properties.begin(), m_properties.end(),
                         [name](const auto& p) { return EqualsNoCase(p.first, name); }))
            m_properties.emplace_back(name, std::string());

    for (int y = 0; y < kGridHeight; ++y) {
        const Norv::CString key = Norv::CString::Formatted("map.rows.#%d", y);
        if (!doc.Has(key)) continue;
        const Norv::CString rowText = doc.GetString(key);
        int x = 0;
        std::string token;
        // The name is everything before the first colon. A name that is empty or "_" leaves the
        // cell blank.
        auto take = [&]() {
            const size_t colon = token.find(':');
            const std::string name = token.substr(0, colon);
            const std::string_view params =
                colon == std::string::npos ? std::string_view() : std::string_view(token).substr(colon + 1);
            if (name.empty() || name == "_") return;
            if (EqualsNoCase(name, "ball")) {
                const auto p = ParseParameters(params);
                // The defaults used when a parameter is absent: right, speed 2, not suspended.
                SEditorCell ball = SEditorCell::Ball(kRight, 2, false);
                if (const std::string* d = FindParameter(p, "direction")) {
                    // Direction names match exactly, so "Up" is reported and the ball goes right.
                    const auto* found = std::find(std::begin(kDirectionNames), std::end(kDirectionNames), *d);
                    if (found == std::end(kDirectionNames))
                        problems.push_back({x, y, "the ball's direction \"" + *d + "\" is none of up, right, "
                                                                                   "down, left; it goes right"});
                    else
                        ball.direction = static_cast<int32_t>(found - std::begin(kDirectionNames));
                }
                if (const std::string* s = FindParameter(p, "speed")) {
                    const long long v = Norv::CString(*s).ToInt64();
                    // A speed outside plus or minus kMaxBallSpeed moves to the nearer bound and is
                    // reported. A value inside that range, negative included, is kept as written.
                    const long long capped = std::clamp<long long>(v, -CLevel::kMaxBallSpeed, CLevel::kMaxBallSpeed);
                    if (capped != v)
                        problems.push_back({x, y, "the ball's speed \"" + *s + "\" is capped at " +
                                                      std::to_string(capped)});
                    ball.speed = static_cast<int32_t>(capped);
                }
                if (const std::string* s = FindParameter(p, "suspended")) ball.suspended = Norv::CString(*s).ToBool();
                Set(x, y, ball);
                return;
            }
            // Names are only checked when a collection is given; with none, any name becomes a
            // tile.
            if (tiles && !tiles->Find(name)) {
                problems.push_back({x, y, "there is no tile \"" + name + "\"; the cell is left blank"});
                return;
            }
            Set(x, y, SEditorCell::Tile(name));
        };
        bool tooLong = false;
        // SplitRow hands each token with its column. The callback returns true to keep going, and
        // tooLong reports tokens past the grid's width.
        CLevel::SplitRow(
            rowText.View(),
            [&](int column, const Norv::CString& text) {
                x = column;
                token = text.ToStdString();
                take();
                return true;
            },
            tooLong);
        if (tooLong)
            problems.push_back({-1, y, "row " + std::to_string(y) + " has more than " + std::to_string(kGridWidth) +
                                           " cells; the rest was left out"});
    }
    // True only when this call added no problem.
    return problems.size() == before;
}

}  // namespace Bounzel
