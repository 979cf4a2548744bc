#pragma once
// Helpers for puzzle tests: level text from small pictures, and running a simulation
// until something happens. The log capture is the shared one (support/log_capture.h).

#include <map>
#include <string>
#include <vector>

#include "puzzle/simulation.h"
#include "support/log_capture.h"

namespace BounzelTest {

// Quotes a configuration value so any bytes (line breaks included) read back as they are.
inline std::string Quote(const std::string& v) {
    std::string out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\' || c == '|') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A level document from rows of raw token text (row number -> text) and properties.
inline std::string LevelText(const std::map<int, std::string>& rows,
                             const std::map<std::string, std::string>& properties = {}) {
    std::string t = "properties=\n{\n";
    for (const auto& [k, v] : properties) t += "\t" + Quote(k) + "= " + Quote(v) + "\n";
    t += "}\nmap=\n{\n\trows=\n\t{\n";
    for (const auto& [y, row] : rows) t += "\t\t#" + std::to_string(y) + "= " + Quote(row) + "\n";
    t += "\t}\n}\n";
    return t;
}

// A level from a picture: one character per cell, translated through the legend (the
// defaults below, then the extra entries). Rows not drawn are blank.
//   . blank   # block   P pill   A/B mirror a/b   a/b fixed mirrors   > < ^ v balls at speed 2
//   T transporter   X explosive   S shield   W weak shield   M slime   I ice   F fire
//   G glass   K ball killer   + speed up   - slow down   R random   L extra life
inline std::string LevelPicture(const std::vector<std::string>& rows,
                                const std::map<char, std::string>& extra = {}) {
    std::map<char, std::string> legend = {
        {'.', "_"},          {'#', "block"},        {'P', "pill"},        {'A', "mirror a"},
        {'B', "mirror b"},   {'a', "fixedmirrora"}, {'b', "fixedmirrorb"}, {'>', "ball:direction right"},
        {'<', "ball:direction left"}, {'^', "ball:direction up"}, {'v', "ball:direction down"},
        {'T', "transporter"}, {'X', "explosive"},  {'S', "shield"},      {'W', "weakshield"},
        {'M', "slime"},      {'I', "ice"},          {'F', "fire"},        {'G', "glass"},
        {'K', "ballkiller"}, {'+', "speedup"},      {'-', "slowdown"},    {'R', "random"},
        {'L', "extralife"},  {'C', "clockwise"},    {'c', "anticlockwise"}};
    for (const auto& [k, v] : extra) legend[k] = v;
    std::map<int, std::string> out;
    for (size_t y = 0; y < rows.size(); ++y) {
        std::string row;
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (x) row += ',';
            std::string tok = legend.count(rows[y][x]) ? legend[rows[y][x]] : "_";
            for (char c : tok) {
                if (c == ',' || c == '^') row += '^';
                row += c;
            }
        }
        out[static_cast<int>(y)] = row;
    }
    return LevelText(out);
}

// Ticks until the condition holds; returns the tick, or 0 when it never did or the run ended.
template <class F>
uint32_t RunUntil(Bounzel::CSimulation& sim, uint32_t limit, F cond) {
    for (uint32_t i = 0; i < limit; ++i) {
        if (!sim.Tick()) return 0;
        if (cond()) return sim.GetTick();
    }
    return 0;
}

}  // namespace BounzelTest
