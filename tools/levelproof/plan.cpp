/*
 * Reads a plan's text into timed mirror actions, adds the switches a place needs, and turns the
 * clicks into a demo of pointer positions. ParsePlan fills an SPlan with settings and with actions
 * sorted by tick. PlanClicks then inserts right-click switches and checks that ticks strictly
 * rise. BuildPlanDemo takes that click list and adds one SDemoRecord per tick, gliding the pointer
 * to each cell. It fires one click per tick, so it relies on the rising ticks PlanClicks ensures.
 */
#include "plan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "puzzle/coord.h"

namespace Bounzel {

namespace {

// A whole word that is a number, nothing else: "12x" or "" are not numbers.
bool ReadNumber(const std::string& word, long long& out) {
    if (word.empty()) return false;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // The whole word must be consumed; from_chars also rejects a leading '+' or space and reports
    // out-of-range values as an error.
    return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

// Builds the long form from the fields rather than from text, so short-form lines print in the
// long form. A switch has no cell, so it returns before the coordinates.
std::string SPlanAction::Describe() const {
    std::string s = "at tick " + std::to_string(tick) + " ";
    switch (action) {
    case SDemoRecord::kPlace: s += std::string("place ") + (kind ? "b" : "a"); break;
    case SDemoRecord::kRemove: s += "remove"; break;
    default: return s + "switch";
    }
    return s + " at " + std::to_string(x) + "," + std::to_string(y);
}

bool ParsePlan(const std::string& text, SPlan& plan, std::string& error) {
    // Resets to the defaults so settings a plan omits keep them.
    plan = SPlan();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Everything from the first ';' on is a comment.
        std::string body = line.substr(0, line.find(';'));
        // Commas only separate the two numbers of a cell; case never matters.
        for (char& c : body) c = c == ',' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::istringstream split(body);
        std::vector<std::string> w;
        for (std::string word; split >> word;) w.push_back(word);
        if (w.empty()) continue;
        // Returns false so that `return bad(...)` ends the parse; the message quotes the line as
        // written, before lowercasing.
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + " \"" + line + "\": " + why;
            return false;
        };

        long long value = 0;
        // seed and rest may be 0, ticks and glide start at 1, and all must fit in 32 bits.
        if (w[0] == "seed" || w[0] == "ticks" || w[0] == "glide" || w[0] == "rest") {
            const long long lowest = w[0] == "seed" || w[0] == "rest" ? 0 : 1;
            if (w.size() != 2 || !ReadNumber(w[1], value) || value < lowest || value > 0xffffffffLL)
                return bad(w[0] + " needs one number of at least " + std::to_string(lowest));
            if (w[0] == "seed") plan.seed = static_cast<uint32_t>(value);
            if (w[0] == "ticks") plan.ticks = static_cast<uint32_t>(value);
            // glide and rest have a further cap of 10000, checked after the general range.
            if ((w[0] == "glide" || w[0] == "rest") && value > 10000) return bad(w[0] + " is at most 10000 ticks");
            if (w[0] == "glide") plan.glide = static_cast<int>(value);
            if (w[0] == "rest") plan.rest = static_cast<int>(value);
            continue;
        }

        size_t at = 0;
        // The long form begins "at tick"; the short form begins straight with the tick number.
        if (w[0] == "at") {
            if (w.size() < 2 || w[1] != "tick") return bad("\"at\" is followed by \"tick N\"");
            at = 2;
        }
        SPlanAction a;
        // text keeps the line's original case, cut at its comment, with trailing spaces trimmed.
        a.text = line.substr(0, line.find(';'));
        while (!a.text.empty() && std::isspace(static_cast<unsigned char>(a.text.back()))) a.text.pop_back();
        if (at >= w.size() || !ReadNumber(w[at], value) || value < 1 || value > 100000000)
            return bad("an action starts with its tick, a number from 1");
        a.tick = static_cast<int>(value);
        ++at;
        if (at >= w.size()) return bad("the tick is followed by place, remove or switch");
        const std::string verb = w[at++];
        if (verb == "place") {
            if (at >= w.size() || (w[at] != "a" && w[at] != "b")) return bad("place needs the kind, a or b");
            a.action = SDemoRecord::kPlace;
            a.kind = w[at++] == "b";
        } else if (verb == "remove") {
            a.action = SDemoRecord::kRemove;
        } else if (verb == "switch") {
            a.action = SDemoRecord::kSwitch;
        } else {
            return bad("\"" + verb + "\" is none of place, remove, switch");
        }
        if (a.action != SDemoRecord::kSwitch) {
            // The "at" before a cell is optional, and exactly two numbers must end the line.
            if (at < w.size() && w[at] == "at") ++at;
            long long x = 0, y = 0;
            if (at + 2 != w.size() || !ReadNumber(w[at], x) || !ReadNumber(w[at + 1], y))
                return bad("the cell is two numbers, column and row, as in 5,7");
            if (x < 0 || x >= kGridWidth || y < 0 || y >= kGridHeight)
                return bad("the cell is off the board (columns 0-31, rows 0-23)");
            a.x = static_cast<int>(x);
            a.y = static_cast<int>(y);
        } else if (at != w.size()) {
            return bad("switch takes nothing after it");
        }
        plan.actions.push_back(a);
    }
    // stable_sort keeps same-tick actions in file order; PlanClicks then rejects them as sharing a
    // tick.
    std::stable_sort(plan.actions.begin(), plan.actions.end(),
                     [](const SPlanAction& l, const SPlanAction& r) { return l.tick < r.tick; });
    return true;
}

bool PlanClicks(const std::vector<SPlanAction>& actions, std::vector<SPlanAction>& out) {
    out.clear();
    // The kind in hand starts as a (0).
    int kind = 0;
    for (const SPlanAction& a : actions) {
        if (a.action == SDemoRecord::kPlace && a.kind != kind) {
            SPlanAction s;
            s.action = SDemoRecord::kSwitch;
            // For example, if place a at tick 100 is followed by place b at tick 200, a switch
            // goes in at 180. If an earlier click fell at 185, the check below fails.
            s.tick = a.tick - SPlan::kSwitchLead;
            s.x = a.x;
            s.y = a.y;
            if (s.tick < 1 || (!out.empty() && s.tick <= out.back().tick)) return false;
            out.push_back(s);
            kind = a.kind;
        }
        // A plan's own switch flips the kind in hand, so later places are compared against the
        // flipped kind.
        if (a.action == SDemoRecord::kSwitch) kind = 1 - kind;
        if (a.tick < 1 || (!out.empty() && a.tick <= out.back().tick)) return false;
        out.push_back(a);
    }
    return true;
}

CDemo BuildPlanDemo(uint32_t seed, const std::vector<SPlanAction>& clicks, uint32_t length, int glide, int rest) {
    CDemo demo(seed);
    // Pixels: the pointer starts mid-screen, and after each click it rests at the clicked
    // position.
    double px = 320, py = 240;  // where the pointer rests
    size_t next = 0;
    int lastClick = 0;
    for (uint32_t t = 1; t <= length; ++t) {
        const int now = static_cast<int>(t);
        while (next < clicks.size() && clicks[next].tick < now) ++next;
        // The next click that needs the pointer somewhere (a switch does not).
        double x = px, y = py;
        size_t target = next;
        while (target < clicks.size() && clicks[target].action == SDemoRecord::kSwitch) ++target;
        if (target < clicks.size()) {
            const SPlanAction& c = clicks[target];
            // Cells are 20 pixels, aimed at their centre: column 5 becomes x 110.
            const double tx = c.x * 20 + 10, ty = c.y * 20 + 10;
            const int arrive = c.tick - rest;
            // The glide never starts before the tick after the last click, so a close follow-up
            // click gets a shorter glide.
            const int start = std::max(lastClick + 1, arrive - glide);
            if (now >= arrive) {
                x = tx;
                y = ty;
            } else if (now > start) {
                // With glide 50 and rest 12, a click at tick 120 arrives at 108 and starts at 58.
                // At tick 83, f is 0.5, and eased it stays 0.5: halfway.
                double f = static_cast<double>(now - start) / (arrive - start);
                f = f * f * (3 - 2 * f);  // eased in and out
                x = px + (tx - px) * f;
                y = py + (ty - py) * f;
            }
        }
        SDemoRecord r;
        // The position is rounded to the nearest pixel and kept on screen.
        r.x = static_cast<uint16_t>(std::clamp(static_cast<int>(x + 0.5), 0, CDemo::kScreenWidth - 1));
        r.y = static_cast<uint16_t>(std::clamp(static_cast<int>(y + 0.5), 0, CDemo::kScreenHeight - 1));
        // On a click's tick, the action is recorded and the pointer's resting point moves to this
        // position for the next glide.
        if (next < clicks.size() && clicks[next].tick == now) {
            r.action = static_cast<uint8_t>(clicks[next].action);
            lastClick = now;
            px = r.x;
            py = r.y;
        }
        demo.Add(r);
    }
    return demo;
}

}  // namespace Bounzel
