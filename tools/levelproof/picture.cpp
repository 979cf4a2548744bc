/*
 * Turns a drawn level picture into the text of a level file. ConvertPicture splits the lines at
 * the first "----" and reads header keys and "ball:" lines above it. It maps each board character
 * to a cell token through TokenOf and requires every "o" to be claimed by exactly one ball line.
 * It then writes a properties block and one quoted row per board row that is not all blank. Quote
 * and the '^' escape inside rows keep values readable by the level reader. On any error it returns
 * false with a message and leaves `level` as it was.
 */
#include "picture.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "puzzle/coord.h"

namespace Bounzel {

namespace {

// Maps one picture character to the token the level file uses for its cell. 'o' gives a blank like
// '.', because the ball token is put there later. nullptr marks a character with no cell, which
// ConvertPicture reports with its column and row.
const char* TokenOf(char c) {
    switch (c) {
    case '.': case 'o': return "_";
    case '#': case '1': return "block1";
    case '2': return "block2";
    case '3': return "block3";
    case '4': return "block4";
    case '5': return "block5";
    case '6': return "block6";
    case 'p': return "pill";
    case 'P': return "pill50";
    case 'a': return "mirror a";
    case 'b': return "mirror b";
    case '\\': return "fixed mirror a";
    case '/': return "fixed mirror b";
    case '>': return "right";
    case '<': return "left";
    case '^': return "up";
    case 'v': return "down";
    case 'C': return "clockwise";
    case 'K': return "anticlockwise";
    case 'R': return "random";
    case 'X': return "ballkiller";
    case 'T': return "transporter";
    case 'E': return "explosive";
    case 'S': return "shield";
    case 'W': return "weakshield";
    case 'M': return "slime";
    case 'I': return "ice";
    case 'F': return "fire";
    case 'L': return "extralife";
    case 'G': return "glass";
    case '+': return "speedup";
    case '-': return "slowdown";
    default: return nullptr;
    }
}

// Strips whitespace at both ends; a line of only spaces becomes empty, which the header loop
// treats as a blank line.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A value of the level file, in quotes; the reader takes '"', '\' and '|' after a '\'.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // For example a|b is written as "a\|b".
        if (c == '"' || c == '\\' || c == '|') out += '\\';
        out += c;
    }
    return out + '"';
}

// One parsed "ball:" header line: x and y are the picture column and row; speed is held as the
// decimal text of the number read, ready to paste into the cell token.
struct SBall {
    int x, y;
    std::string direction, speed;
    bool suspended;
};

}  // namespace

bool ConvertPicture(const std::string& picture, std::string& level, std::string& error) {
    std::vector<std::string> lines;
    {
        std::istringstream in(picture);
        for (std::string line; std::getline(in, line);) {
            // Dropping a trailing CR keeps CRLF text working: otherwise "----" would not match and
            // every row would be one character too long.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    // Only the first "----" splits; any later one is taken as a board row and fails the size
    // check.
    size_t split = 0;
    while (split < lines.size() && lines[split] != "----") ++split;
    if (split == lines.size()) {
        error = "no \"----\" line between the header and the board";
        return false;
    }
    std::map<std::string, std::string> props;
    std::vector<SBall> balls;
    for (size_t i = 0; i < split; ++i) {
        const std::string& line = lines[i];
        // A note needs ';' as the very first character; an indented ';' line is read as "key:
        // value".
        if (Trim(line).empty() || line[0] == ';') continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = "header line " + std::to_string(i + 1) + " is not \"key: value\"";
            return false;
        }
        // The key ends at the first colon, so a value may itself contain colons.
        const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
        if (key != "ball") {
            // A repeated key keeps its last value.
            props[key] = value;
            continue;
        }
        std::istringstream words(value);
        SBall b{};
        long x = -1, y = -1, speed = 0;
        std::string rest;
        // For example "ball: 4 9 right 3 suspended" gives x 4, y 9, direction "right" and speed
        // "3". After the speed, any word "suspended" sets the flag and other words are ignored.
        if (!(words >> x >> y >> b.direction >> speed)) {
            error = "\"ball: " + value + "\" is not \"X Y DIRECTION SPEED [suspended]\"";
            return false;
        }
        b.x = static_cast<int>(x);
        b.y = static_cast<int>(y);
        b.speed = std::to_string(speed);
        b.suspended = false;
        while (words >> rest) b.suspended = b.suspended || rest == "suspended";
        balls.push_back(b);
    }
    std::vector<std::string> rows;
    // Empty lines in the board part are skipped, but a line of spaces still counts as a row and
    // fails the width check.
    for (size_t i = split + 1; i < lines.size(); ++i)
        if (!lines[i].empty()) rows.push_back(lines[i]);
    bool sized = rows.size() == static_cast<size_t>(kGridHeight);
    for (const std::string& r : rows) sized = sized && r.size() == static_cast<size_t>(kGridWidth);
    if (!sized) {
        error = "a picture is 24 rows of 32 cells";
        return false;
    }
    std::vector<std::vector<std::string>> tokens(kGridHeight);
    std::set<std::pair<int, int>> starts;
    for (int y = 0; y < kGridHeight; ++y)
        for (int x = 0; x < kGridWidth; ++x) {
            const char c = rows[y][x];
            const char* token = TokenOf(c);
            if (!token) {
                error = std::string("unknown cell \"") + c + "\" at column " + std::to_string(x) + ", row " +
                        std::to_string(y);
                return false;
            }
            tokens[y].push_back(token);
            // Start cells are collected so each ball line can claim one and leftovers can be
            // reported.
            if (c == 'o') starts.insert({x, y});
        }
    // starts only holds on-board cells, so a ball off the board fails here too. A second ball on
    // the same "o" also fails, because the first one erased it.
    for (const SBall& b : balls) {
        if (!starts.count({b.x, b.y})) {
            error = "ball at (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") is not on an \"o\" of the picture";
            return false;
        }
        // The ball's settings follow "ball:" in the token, one per newline-separated line.
        tokens[b.y][b.x] = "ball:direction " + b.direction + "\nspeed " + b.speed + (b.suspended ? "\nsuspended yes" : "");
        starts.erase({b.x, b.y});
    }
    // The set orders by column then row, so the leftover reported is the one with the lowest
    // column.
    if (!starts.empty()) {
        error = "\"o\" without a ball line at column " + std::to_string(starts.begin()->first) + ", row " +
                std::to_string(starts.begin()->second);
        return false;
    }
    std::string out = "properties=\n{\n";
    // Only title, author and scroll are written, with scroll under the name "scroll text"; any
    // other header key is read but dropped.
    for (const auto& [key, name] : {std::pair<std::string, std::string>{"title", "title"}, {"author", "author"},
                                    {"scroll", "scroll text"}})
        if (props.count(key)) out += "\t" + Quote(name) + "= " + Quote(props[key]) + "\n";
    out += "}\nmap=\n{\n\trows=\n\t{\n";
    for (int y = 0; y < kGridHeight; ++y) {
        std::vector<std::string>& row = tokens[y];
        // Trailing blanks need no token: a row ends where its last cell of substance is.
        while (!row.empty() && row.back() == "_") row.pop_back();
        // A row that is all blank is left out of the file entirely.
        if (row.empty()) continue;
        std::string joined;
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) joined += ',';
            for (char c : row[i]) {
                // ',' separates tokens, so a ',' or '^' inside a token gets a '^' in front: "a,b"
                // becomes "a^,b".
                if (c == '^' || c == ',') joined += '^';
                joined += c;
            }
        }
        // Rows are keyed by their number, as "#3", so skipped blank rows leave no gap problem.
        out += "\t\t#" + std::to_string(y) + "= " + Quote(joined) + "\n";
    }
    out += "\t}\n}\n";
    level = out;
    return true;
}

}  // namespace Bounzel
