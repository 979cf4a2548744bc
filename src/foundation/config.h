#pragma once
// CConfig: the game's one text format for settings and data (start-up and user settings,
// brand files, high scores, sprite descriptions, packs, levels). A document is a tree of
// frames holding keys with string values; in memory it is a flat, insertion-ordered,
// case-insensitive table from dotted paths ("sound.music.volume") to values, plus an
// index of the names inside each frame, and a current frame that relative keys resolve
// against.

#include <cstdint>

#include "foundation/containers.h"
#include "foundation/file.h"
#include "foundation/string.h"

namespace Norv {

class CConfig {
public:
    // Deeper nesting than this (frames, or segments of one key path) in a document read
    // from a file is refused: real documents stay within a handful of levels.
    static constexpr int kMaxDepth = 64;

    CConfig() = default;
    explicit CConfig(const CString& path) { ReadFile(path); }

    // Parses text from the file's current position, adding to or replacing keys. False
    // when the file is not open, on a stray "}", on an anonymous entry at the top level,
    // or on nesting deeper than kMaxDepth; keys read before the error stay.
    bool Read(CFile& file);
    bool ReadFile(const CString& path);
    // Writes the whole document; false (writing nothing) when the file is not writable.
    bool Write(CFile& file, bool header = true, bool sorted = false) const;
    // Writes a disk file, always creating it.
    bool WriteFile(const CString& path) const;
    // Writes to a temporary file beside path, pushes it to the disk and renames it over
    // path (HostReplaceFile), so a crash never leaves a half-written document behind. On
    // failure the old file stays and the log says which step failed and why.
    bool WriteFileSafely(const CString& path) const;

    bool Has(const CString& key) const;
    bool HasFrame(const CString& name) const;
    bool HasFrame(int index) const { return HasFrame(IndexName(index)); }

    // The value; a missing key is created with the empty value.
    CString& Get(const CString& key);
    CString& Get(int index) { return Get(IndexName(index)); }
    void Set(const CString& key, const CString& value) { Get(key) = value; }
    void Set(const CString& key, int value) { Get(key) = CString::FromInt(value); }
    void Set(const CString& key, double value) { Get(key) = CString::FromDouble(value); }
    void Set(const CString& key, bool value) { Get(key) = CString::FromBool(value); }
    void Set(const CString& key, const char* value) { Get(key) = value; }

    // The value when the key exists, else the default as text; never creates the key.
    CString GetString(const CString& key, const CString& def = CString()) const;
    CString GetString(const CString& key, const char* def) const { return GetString(key, CString(def)); }
    CString GetString(const CString& key, int def) const;
    CString GetString(const CString& key, double def) const;
    CString GetString(const CString& key, bool def) const;
    int GetInt(const CString& key, int def = 0) const { return GetString(key, def).ToInt(); }
    double GetDouble(const CString& key, double def = 0.0) const { return GetString(key, def).ToDouble(); }
    float GetFloat(const CString& key, float def = 0.0f) const {
        return static_cast<float>(GetString(key, static_cast<double>(def)).ToDouble());
    }
    bool GetBool(const CString& key, bool def = false) const { return GetString(key, def).ToBool(); }

    void SetDefault(const CString& key, int value);
    void SetDefault(const CString& key, bool value);
    void SetDefault(const CString& key, const CString& value);

    void PushFrame(const CString& name);
    void PushFrame(int index) { PushFrame(IndexName(index)); }
    void PopFrame();
    const CString& GetCurrentFrame() const { return m_prefix; }

    // Names directly inside the current frame, first-seen order; returns the count. With
    // counts, also how many times the reader stored a value under each (0 for frames).
    int GetNames(CArray<CString>& names, CArray<int>* counts = nullptr) const;

    // Copies every key of other inside other's current frame into this document,
    // relative to this document's current frame.
    void Merge(const CConfig& other);

    void Clear();
    size_t GetKeyCount() const { return m_keys.GetSize(); }
    // Every key (full path) and value in insertion order.
    const CAssocArray<CString, true>& GetKeys() const { return m_keys; }

    // The full path a key resolves to against the current frame.
    CString ResolveKey(const CString& key) const;

private:
    using CNameTable = CAssocArray<int, true>;  // name -> times stored by the reader

    static CString IndexName(int index) { return CString::Formatted("#%d", index); }
    // Creates a missing key, entering its segments after the first in the frame index.
    // Frames named by the first knownFrames bytes of the path are taken as entered.
    CString& GetAbsolute(const CString& path, size_t knownFrames = 0);
    CNameTable& Frame(const CString& path) { return m_frames[path]; }

    CAssocArray<CString, true> m_keys;
    CAssocArray<CNameTable, true> m_frames;
    CString m_prefix;
    CList<CString> m_stack;
};

}  // namespace Norv
