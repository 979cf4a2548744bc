/*
 * Reads and writes CConfig documents and serves keyed access to them. Read drives a byte-level
 * tokenizer (ReadName, ReadValue over CReader) and keeps a stack of open blocks, each with its
 * frame's name table. Values are stored as dotted paths through GetAbsolute, which also enters
 * their path segments in m_frames. Write rebuilds a tree from the flat keys, can sort it, and
 * prints it depth first, quoting only where the reader would otherwise misread the text. Relative
 * keys resolve against m_prefix, which PushFrame and PopFrame save and restore on m_stack; Read
 * clears both before it starts.
 */
#include "foundation/config.h"

#include <algorithm>
#include <vector>

#include "foundation/output_stream.h"
#include "platform/host_file.h"
#include "platform/host_folders.h"

namespace Norv {

namespace {

// One more than the number of dots, so "a.b.c" counts 3 and an empty path counts 1.
int CountSegments(std::string_view path) {
    int n = 1;
    for (char c : path)
        if (c == '.') ++n;
    return n;
}

// An empty frame yields the bare name, so top-level paths never start with a dot: ("sound",
// "volume") gives "sound.volume".
CString JoinPath(const CString& frame, const CString& name) {
    if (frame.IsEmpty()) return name;
    CString out = frame;
    out += '.';
    out += name;
    return out;
}

// The token reader over a buffered file. Next() gives -1 at the end of the input.
class CReader {
public:
    explicit CReader(CFile& file) : m_in(file) {}
    int Next() { return m_in.GetByte(); }
    // Steps back one byte; every caller does this only after Next returned a real character, never
    // after -1.
    void Back() { m_in.Skip(-1); }
    // The first byte that is not a space or tab is put back, so the next Next sees it.
    void SkipBlanks() {
        int c;
        while ((c = Next()) == ' ' || c == '\t') {
        }
        if (c >= 0) Back();
    }
    // Skips characters below 33 and "|"; returns the next character without taking it.
    int SkipControls() {
        int c;
        // Newlines, tabs and other controls are consumed here together with "|", which this format
        // treats like a line break.
        while ((c = Next()) >= 0 && (c < 33 || c == '|')) {
        }
        if (c >= 0) Back();
        return c;
    }
    void SkipLine() {
        int c;
        while ((c = Next()) >= 0 && c != '\n' && c != '\r') {
        }
        if (c >= 0) Back();
    }
    // After an opening double quote: up to the next unescaped quote. False when the input
    // ends first.
    bool Quoted(std::string& out) {
        for (;;) {
            int c = Next();
            if (c < 0) return false;
            if (c == '"') return true;
            if (c == '\\') {
                c = Next();
                if (c < 0) return false;
            }
            out.push_back(static_cast<char>(c));
        }
    }
    // After an opening "<": up to the matching ">", inner brackets kept.
    bool Bracketed(std::string& out) {
        // Depth counts nesting: after the opening "<", the input a<b>c> gives "a<b>c" and stops at
        // the final ">".
        int depth = 1;
        for (;;) {
            int c = Next();
            if (c < 0) return false;
            if (c == '<') {
                ++depth;
            } else if (c == '>' && --depth == 0) {
                return true;
            }
            out.push_back(static_cast<char>(c));
        }
    }

private:
    CBufferFile m_in;
};

// Nothing means only control bytes were skipped; Open is a "{" with no name, which Read treats as
// an anonymous frame.
enum class EName { End, Nothing, Comment, Open, Close, Name };
enum class EValue { End, Open, Text };

EName ReadName(CReader& in, std::string& name) {
    name.clear();
    in.SkipBlanks();
    int c = in.Next();
    if (c < 0) return EName::End;
    // A control byte here is a line break; a "{" on the following line opens a frame, anything
    // else is left for the next call.
    if (c < 33 || c == '|') {
        int next = in.SkipControls();
        if (next == '{') {
            in.Next();
            return EName::Open;
        }
        return EName::Nothing;
    }
    if (c == '{') return EName::Open;
    if (c == '}') return EName::Close;
    if (c == ';') return EName::Comment;
    // A quoted name may contain "=" or spaces; one "=" after it is taken, anything else is put
    // back for ReadValue.
    if (c == '"') {
        if (!in.Quoted(name)) return EName::End;
        in.SkipBlanks();
        int eq = in.Next();
        if (eq >= 0 && eq != '=') in.Back();
        return EName::Name;
    }
    // An empty name, which Read numbers as the frame's next "#n" entry.
    if (c == '=') return EName::Name;  // anonymous entry
    // Every byte up to the first "=" belongs to the name, so the name ends only at "=" or the end
    // of the input.
    for (;;) {
        if (c < 0) return EName::End;  // a name cut off by the end of the input
        if (c == '=') break;
        name.push_back(static_cast<char>(c));
        c = in.Next();
    }
    // Spaces around the name are trimmed, so "volume  = 3" gives "volume".
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) {
        name.clear();
    } else {
        name.erase(0, first);
        name.erase(name.find_last_not_of(' ') + 1);
    }
    return EName::Name;
}

EValue ReadValue(CReader& in, std::string& value) {
    value.clear();
    in.SkipBlanks();
    int c = in.Next();
    if (c < 0) return EValue::End;
    // A line break after "=": if the next real byte is "{", the entry is a frame; otherwise the
    // value is empty and the following text starts a new entry.
    if (c < 32 || c == '|') {
        if (in.SkipControls() == '{') {
            in.Next();
            return EValue::Open;
        }
        return EValue::Text;
    }
    if (c == '{') return EValue::Open;
    // A lone "}" or ";" is kept as a one-character value rather than closing a frame or starting a
    // comment.
    if (c == '}' || c == ';') {
        value.push_back(static_cast<char>(c));
        return EValue::Text;
    }
    // The delimiters are dropped; an unterminated quote or bracket ends reading.
    if (c == '"') return in.Quoted(value) ? EValue::Text : EValue::End;
    if (c == '<') return in.Bracketed(value) ? EValue::Text : EValue::End;

    // A plain value: the first word, then (unless it ended the entry) the rest of the line.
    bool restOfLine = true;
    // The first word stops at a space or control byte (put back), at "|", at "}" (put back, ends
    // the entry) or just after "=".
    for (;;) {
        if (c < 0) {
            restOfLine = false;
            break;
        }
        if (c == '\\') {
            c = in.Next();
            if (c < 0) return EValue::End;
            value.push_back(static_cast<char>(c));
        } else if (c < 33) {
            // A space only ends the first word; the rest of the line is still appended below, so
            // inner spaces survive.
            in.Back();
            break;
        } else if (c == '|') {
            restOfLine = false;
            break;
        } else if (c == '}') {
            in.Back();
            restOfLine = false;
            break;
        } else if (c == '=') {
            value.push_back('=');
            break;
        } else {
            value.push_back(static_cast<char>(c));
        }
        c = in.Next();
    }
    // "title = Big Game" gives the word "Big" and then " Game" here; the line breaks after it are
    // swallowed.
    if (restOfLine) {
        for (;;) {
            c = in.Next();
            if (c < 0 || c == '|') break;
            if (c == '}' || c == '\r' || c == '\n') {
                in.Back();
                break;
            }
            if (c == '\\') {
                c = in.Next();
                if (c < 0) return EValue::End;
            }
            value.push_back(static_cast<char>(c));
        }
        while ((c = in.Next()) == '\r' || c == '\n') {
        }
        if (c >= 0) in.Back();
    }
    // Only trailing spaces are trimmed: "Big Game  " becomes "Big Game".
    value.erase(value.find_last_not_of(' ') + 1);
    return EValue::Text;
}

// Each case mirrors the reader. An empty text is written as a quoted empty string. A leading space
// would be skipped by SkipBlanks, and a leading "<" would start a bracketed value.
bool NeedsQuotes(std::string_view text, bool isName) {
    if (text.empty()) return true;
    unsigned char first = static_cast<unsigned char>(text.front());
    // A leading ";" would read back as a comment or as the value ";" alone.
    if (first == ' ' || first == '<' || first == ';') return true;
    // A trailing control byte or space would be trimmed or would end the word when read back.
    if (static_cast<unsigned char>(text.back()) < 33) return true;
    for (unsigned char c : text) {
        // These bytes end words, escape or open and close frames in the reader.
        if (c < 32 || c == '|' || c == '"' || c == '\\' || c == '{' || c == '}') return true;
        // In a name an "=" would end the name early.
        if (isName && c == '=') return true;
    }
    return false;
}

void AppendQuoted(std::string& out, std::string_view text, bool isName) {
    if (!NeedsQuotes(text, isName)) {
        out.append(text);
        return;
    }
    out.push_back('"');
    for (char c : text) {
        // Only these three are escaped; Quoted reads any escaped byte literally, so a|b becomes
        // "a\|b".
        if (c == '"' || c == '\\' || c == '|') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Tree node built by Write; nodes refer to each other by index into a growing vector, so pointers
// to nodes are never held across growth.
struct SNode {
    CString name;
    // Points into m_keys; null for a frame that only holds children.
    const CString* value = nullptr;
    std::vector<size_t> children;
    // Segment name to child index, case-insensitive like m_keys.
    CAssocArray<size_t, true> index;
};

}  // namespace

// ---------------------------------------------------------------------------- reading

bool CConfig::ReadFile(const CString& path) {
    CDiskFile file(path, kModeRead);
    return Read(file);
}

bool CConfig::Read(CFile& file) {
    // Refuses a closed or unreadable file without touching any state.
    if (!file.IsOpen() || !(file.GetState() & CFile::kStateReadable)) return false;
    m_prefix.Empty();
    m_stack.Clear();
    // Each open block keeps its frame's name table at hand: looking it up by its path for
    // every key would hash that whole path again each time.
    struct SOpen {
        CString path;
        CNameTable* names = nullptr;
        int anonymous = 0;
    };
    std::vector<SOpen> open;
    // The root block: empty path, the top-level name table, no anonymous entries yet.
    open.push_back({CString(), &Frame(CString()), 0});

    CReader in(file);
    std::string token, value;
    // Logs and returns false; keys stored before the error stay in the document.
    auto fail = [&](const char* why) {
        LogLine(CString::Formatted("Config: %s in \"%s\" (reading stopped)", why, file.GetPath().GetText()));
        m_prefix.Empty();
        return false;
    };
    for (;;) {
        EName kind = ReadName(in, token);
        if (kind == EName::End) break;
        if (kind == EName::Nothing) continue;
        if (kind == EName::Comment) {
            in.SkipLine();
            continue;
        }
        if (kind == EName::Close) {
            if (open.size() == 1) return fail("\"}\" without an open frame");
            open.pop_back();
            continue;
        }
        CString name(token);
        // The first nameless entry in frame "a" becomes "a.#0", the next "a.#1"; the counter is
        // per open block.
        if (kind == EName::Open || name.IsEmpty()) {
            if (open.size() == 1) return fail("anonymous entry at the top level");
            name = IndexName(open.back().anonymous++);
        }
        EValue got = EValue::Open;
        if (kind != EName::Open) {
            got = ReadValue(in, value);
            // The partial entry is dropped and Read still returns true.
            if (got == EValue::End) break;  // an entry cut off by the end of the input
        }
        const CString& frame = open.back().path;
        CString path = JoinPath(frame, name);
        // With kMaxDepth 64, a path of 65 segments or a 65th open block stops reading.
        if (CountSegments(path) > kMaxDepth || open.size() > static_cast<size_t>(kMaxDepth))
            return fail("nesting too deep");
        if (got == EValue::Open) {
            (*open.back().names)[name];  // enters the name with count 0 when new
            // The pointer stays valid because CHash keeps its entries on a list, which does not
            // move them when other frames are added.
            CNameTable* names = &Frame(path);
            open.push_back({path, names, 0});
        } else {
            // Every enclosing frame was entered when its block opened, so only dots in
            // the name itself still need frames. Walking the whole path again for each
            // key made a file of long names nested deep cost seconds to read.
            GetAbsolute(path, frame.GetLength()) = std::string_view(value);
            (*open.back().names)[name] += 1;
        }
    }
    m_prefix.Empty();
    return true;
}

// ---------------------------------------------------------------------------- writing

bool CConfig::Write(CFile& file, bool header, bool sorted) const {
    if (!file.IsOpen() || !(file.GetState() & CFile::kStateWritable)) return false;

    // Node 0 is the root; it has no name or value.
    std::vector<SNode> nodes(1);
    // Each key is split at its dots and its segments are reused or created: "a.b" and "a.c" give
    // root, then a, then b and c.
    for (const auto& [key, value] : m_keys) {
        size_t at = 0;
        std::string_view path = key;
        size_t start = 0;
        for (;;) {
            size_t dot = path.find('.', start);
            CString segment(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
            size_t* child = nodes[at].index.Find(segment);
            size_t next;
            if (child) {
                next = *child;
            } else {
                next = nodes.size();
                nodes[at].index.Set(segment, next);
                nodes[at].children.push_back(next);
                nodes.emplace_back();
                nodes.back().name = segment;
            }
            at = next;
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        // A node can have both a value and children when keys "a" and "a.b" both exist; both are
        // then written.
        nodes[at].value = &value;
    }
    // Stable, so names that compare equal keep their first-seen order.
    if (sorted) {
        for (auto& n : nodes) {
            std::stable_sort(n.children.begin(), n.children.end(), [&nodes](size_t a, size_t b) {
                return CompareNatural(nodes[a].name, nodes[b].name) < 0;
            });
        }
    }

    std::string text;
    // Indents by tab per depth; a line-break style outside 0..2 falls back to "\r\n".
    auto line = [&](int depth, std::string_view body) {
        text.append(static_cast<size_t>(depth), '\t');
        text.append(body);
        static const char* const kBreaks[] = {"\r\n", "\n", "\r"};
        int style = file.GetLineBreak();
        text.append(kBreaks[(style >= 0 && style <= 2) ? style : 0]);
    };
    if (header) {
        line(0, "; auto-generated");
        line(0, CString::Formatted("; %zu keys", m_keys.GetSize()));
    }
    // Depth first without recursion, so a document of any depth writes safely.
    struct SStep {
        size_t node;
        size_t next = 0;
        int anonymous = 0;
    };
    // Starts at the root; an entry's depth is the stack size minus one.
    std::vector<SStep> stack{{0}};
    std::string body;
    // Children "#0" and "#2" in one frame are written as "= v" and "#2 = v".
    auto nameOf = [](const SNode& n, int& anonymous, bool topLevel, std::string& out) {
        // Anonymous entries are written as nothing only inside a frame and only while they
        // come in the order the reader numbers them; any other "#" name keeps its spelling.
        if (!topLevel && n.name == IndexName(anonymous)) {
            ++anonymous;
            return;
        }
        AppendQuoted(out, n.name, true);
    };
    while (!stack.empty()) {
        SStep& step = stack.back();
        const SNode& parent = nodes[step.node];
        // All children written: the frame's "}" goes at the parent's depth; popping the root
        // writes nothing.
        if (step.next == parent.children.size()) {
            stack.pop_back();
            if (!stack.empty()) line(static_cast<int>(stack.size()) - 1, "}");
            continue;
        }
        // step is advanced here, before any push_back below can reallocate the stack and
        // invalidate the reference.
        const SNode& child = nodes[parent.children[step.next++]];
        int depth = static_cast<int>(stack.size()) - 1;
        // Written as "name= value", for example "volume= 3".
        if (child.value) {
            body.clear();
            nameOf(child, step.anonymous, depth == 0, body);
            body += "= ";
            AppendQuoted(body, *child.value, false);
            line(depth, body);
        }
        // "name=" followed by "{" on its own line, which ReadValue reads back as an open frame.
        if (!child.children.empty()) {
            body.clear();
            nameOf(child, step.anonymous, depth == 0, body);
            body += "=";
            line(depth, body);
            line(depth, "{");
            // The child's index is recovered from its address inside nodes.
            stack.push_back({static_cast<size_t>(&child - nodes.data())});
        }
    }
    // An empty document counts as success; otherwise the whole text goes out in one write that
    // must be complete.
    return text.empty() || (file.Write(text.data(), static_cast<uint32_t>(text.size())) &&
                            file.GetLastWritten() == text.size());
}

// Header on and children in first-seen order.
bool CConfig::WriteFile(const CString& path) const {
    CDiskFile file(path, kModeWriteNew);
    return Write(file, true, false);
}

// The text is laid out in memory first, so a failing Write leaves the disk untouched.
bool CConfig::WriteFileSafely(const CString& path) const {
    CMemFile text(path, kModeReadWriteNew);
    std::string error;
    if (!Write(text, true, false)) {
        error = "the document could not be laid out";
    } else if (Bounzel::HostReplaceFile(path.ToStdString(), text.GetData().data(), text.GetData().size(), &error)) {
        // Success with a message is logged as a warning and still returns true.
        if (!error.empty())
            LogLine(CString::Formatted("Saved \"%s\", but %s", path.GetText(), error.c_str()));
        return true;
    }
    LogLine(CString::Formatted("Could not save \"%s\" (%s); the old file is kept", path.GetText(), error.c_str()));
    return false;
}

// ---------------------------------------------------------------------------- access

CString CConfig::ResolveKey(const CString& key) const {
    // Leading dots mark an absolute key: "..a.b" gives "a.b"; otherwise the key joins the frame,
    // so "volume" in "sound" gives "sound.volume".
    if (key.StartsWith(".")) {
        size_t n = 0;
        while (n < key.GetLength() && key[n] == '.') ++n;
        return key.Mid(n);
    }
    return JoinPath(m_prefix, key);
}

CString& CConfig::GetAbsolute(const CString& path, size_t knownFrames) {
    // An existing key is returned without touching the frame index.
    if (CString* v = m_keys.Find(path)) return *v;
    std::string_view p = path;
    // For "a.b.c" with knownFrames 0: Frame("a") gets "b" and Frame("a.b") gets "c", both with
    // count 0; the root table is not touched.
    size_t dot = p.find('.', knownFrames);
    while (dot != std::string_view::npos) {
        size_t next = p.find('.', dot + 1);
        CString frame(p.substr(0, dot));
        CString name(p.substr(dot + 1, next == std::string_view::npos ? std::string_view::npos : next - dot - 1));
        Frame(frame)[name];
        dot = next;
    }
    return m_keys[path];
}

bool CConfig::Has(const CString& key) const { return m_keys.Has(ResolveKey(key)); }
bool CConfig::HasFrame(const CString& name) const { return m_frames.Has(ResolveKey(name)); }
CString& CConfig::Get(const CString& key) { return GetAbsolute(ResolveKey(key)); }

// Unlike Get, a missing key is not created.
CString CConfig::GetString(const CString& key, const CString& def) const {
    const CString* v = m_keys.Find(ResolveKey(key));
    return v ? *v : def;
}
CString CConfig::GetString(const CString& key, int def) const {
    const CString* v = m_keys.Find(ResolveKey(key));
    return v ? *v : CString::FromInt(def);
}
CString CConfig::GetString(const CString& key, double def) const {
    const CString* v = m_keys.Find(ResolveKey(key));
    return v ? *v : CString::FromDouble(def);
}
CString CConfig::GetString(const CString& key, bool def) const {
    const CString* v = m_keys.Find(ResolveKey(key));
    return v ? *v : CString::FromBool(def);
}

// Only a missing key is set; an existing empty value stays.
void CConfig::SetDefault(const CString& key, int value) {
    if (!Has(key)) Get(key) = CString::FromInt(value);
}
void CConfig::SetDefault(const CString& key, bool value) {
    if (!Has(key)) Get(key) = CString::FromBool(value);
}
void CConfig::SetDefault(const CString& key, const CString& value) {
    if (!Has(key)) Get(key) = value;
}

// The name resolves against the current frame, so pushing "a" and then "b" gives "a.b"; ".x" goes
// to top-level "x".
void CConfig::PushFrame(const CString& name) {
    m_stack.AddTail(m_prefix);
    m_prefix = ResolveKey(name);
}

void CConfig::PopFrame() {
    // Unbalanced pops are a programming error; staying at the top level is the safe answer.
    if (m_stack.IsEmpty()) {
        m_prefix.Empty();
        return;
    }
    m_prefix = m_stack.GetTail();
    m_stack.RemoveTail();
}

int CConfig::GetNames(CArray<CString>& names, CArray<int>* counts) const {
    names.Clear();
    if (counts) counts->Clear();
    // A frame without a name table yields no names and a count of 0.
    if (const CNameTable* frame = m_frames.Find(m_prefix)) {
        for (const auto& [name, count] : *frame) {
            names.Add(name);
            if (counts) counts->Add(count);
        }
    }
    return names.GetCount();
}

// Only keys below other's current frame are taken; with other in "ui", "UI.font" becomes "font"
// and is joined to this frame.
void CConfig::Merge(const CConfig& other) {
    if (&other == this) return;  // every key is already where it would go
    const CString& prefix = other.m_prefix;
    for (const auto& [key, value] : other.m_keys) {
        CString rest;
        // An empty prefix takes every key as it is.
        if (prefix.IsEmpty()) {
            rest = key;
        } else if (key.GetLength() > prefix.GetLength() && key[prefix.GetLength()] == '.' &&
                   CString(key.Left(prefix.GetLength())).CompareNoCase(prefix) == 0) {
            // The prefix match ignores case and needs a dot right after it, so the key "ui" itself
            // is skipped.
            rest = key.Mid(prefix.GetLength() + 1);
        } else {
            continue;
        }
        // Existing keys are overwritten; new ones get their segments entered in the frame index.
        GetAbsolute(JoinPath(m_prefix, rest)) = value;
    }
}

// Also drops the current frame and the saved frames.
void CConfig::Clear() {
    m_keys.Clear();
    m_frames.Clear();
    m_prefix.Empty();
    m_stack.Clear();
}

}  // namespace Norv
