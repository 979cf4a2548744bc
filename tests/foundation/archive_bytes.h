#pragma once
// Writes archives byte by byte for the tests, independently of the builder, so the tests
// prove the reader against the layout itself and the builder against these bytes.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ArchiveBytes {

using Bytes = std::vector<uint8_t>;

inline void U32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void U16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Text(Bytes& out, std::string_view text, bool zero = true) {
    out.insert(out.end(), text.begin(), text.end());
    if (zero) out.push_back(0);
}
inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// One zlib stream as compress2 writes it at the default level.
inline Bytes Deflate(const Bytes& data) {
    uLongf length = compressBound(data.size());
    Bytes out(length);
    compress2(out.data(), &length, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
    out.resize(length);
    return out;
}

// Chunks of a compressed member: [u32 length][stream] per piece of chunkSize bytes.
// Returns the member data and fills the chunk offsets.
inline Bytes Chunks(const Bytes& data, uint32_t chunkSize, std::vector<uint32_t>& offsets) {
    Bytes out;
    offsets.clear();
    for (size_t at = 0; at < data.size(); at += chunkSize) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        Bytes piece(data.begin() + at, data.begin() + std::min<size_t>(data.size(), at + chunkSize));
        Bytes packed = Deflate(piece);
        U32(out, static_cast<uint32_t>(packed.size()));
        Append(out, packed);
    }
    return out;
}

// Directory record pieces.
inline void Folder(Bytes& records, std::string_view name) {
    U32(records, 0);
    Text(records, name);
}
inline void StoredMember(Bytes& records, std::string_view name, uint32_t size, uint32_t offset) {
    U32(records, 1);
    Text(records, name);
    U32(records, size);
    U32(records, offset);
}
inline void CompressedMember(Bytes& records, std::string_view name, uint32_t size, uint32_t offset,
                             const std::vector<uint32_t>& chunks) {
    U32(records, 1 | 4);
    Text(records, name);
    U32(records, size);
    U32(records, offset);
    U32(records, static_cast<uint32_t>(chunks.size()));
    for (uint32_t c : chunks) U32(records, c);
}

struct SHeader {
    uint32_t recordSize = 8;
    uint16_t version = 1;
    uint32_t chunkSize = 8192;
};

// Appends a whole archive to out: type name, member data, directory block, header,
// header length and trailer. data is everything between the type name and the
// directory; records are the uncompressed directory records.
inline void Archive(Bytes& out, std::string_view type, const Bytes& data, const Bytes& records,
                    SHeader header = {}) {
    const size_t start = out.size();
    Text(out, type);
    Append(out, data);
    Bytes packed = Deflate(records);
    U32(out, static_cast<uint32_t>(4 + packed.size()));  // L
    U32(out, static_cast<uint32_t>(records.size()));     // U
    Append(out, packed);
    const uint32_t archiveLength = static_cast<uint32_t>(out.size() - start);
    U32(out, header.recordSize);
    U16(out, header.version);
    U16(out, 0);
    U32(out, header.chunkSize);
    U32(out, archiveLength);
    U32(out, static_cast<uint32_t>(8 + packed.size()));  // 4 + L
    U32(out, 20);
    const uint8_t trailer[8] = {0x00, 'N', 'R', 'V', 'A', 'R', 'C', 'H'};
    out.insert(out.end(), trailer, trailer + 8);
}

inline uint32_t ReadU32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void WriteU32At(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The inflated directory records of the last archive in a file.
inline Bytes DirectoryOf(const Bytes& file) {
    size_t end = file.size();
    uint32_t headerLength = ReadU32(file, end - 12);
    size_t headerStart = end - 12 - headerLength;
    uint32_t blockLength = ReadU32(file, headerStart + 16);
    size_t block = headerStart - blockLength;
    uint32_t length = ReadU32(file, block), inflated = ReadU32(file, block + 4);
    Bytes out(inflated);
    uLongf outLength = inflated;
    uncompress(out.data(), &outLength, file.data() + block + 8, length - 4);
    out.resize(outLength);
    return out;
}

}  // namespace ArchiveBytes

namespace ArchiveFixture {
using namespace ArchiveBytes;

// The hand-made archive most tests use, behind three junk bytes so that offsets have to
// be taken from the archive start, with a chunk size of 4 so small members span chunks:
//   /hello.txt   stored     "Hello, world"
//   /numbers     compressed "0123456789" (3 chunks)
//   /sub/        folder
//   /sub/c.txt   stored     "xyz"
//   /sub/empty   compressed, 0 bytes
struct SFixture {
    Bytes bytes;
    Bytes numbers = Of("0123456789");
};

inline SFixture HandBuilt() {
    SFixture f;
    Text(f.bytes, "XYZ", false);
    const uint32_t typeBytes = 7;  // "levels" and its zero
    Bytes data;
    const uint32_t helloAt = typeBytes + static_cast<uint32_t>(data.size());
    Append(data, Of("Hello, world"));
    std::vector<uint32_t> chunks;
    const uint32_t numbersAt = typeBytes + static_cast<uint32_t>(data.size());
    Append(data, Chunks(f.numbers, 4, chunks));
    const uint32_t cAt = typeBytes + static_cast<uint32_t>(data.size());
    Append(data, Of("xyz"));
    const uint32_t emptyAt = typeBytes + static_cast<uint32_t>(data.size());

    Bytes records;
    U32(records, 3);
    StoredMember(records, "hello.txt", 12, helloAt);
    CompressedMember(records, "numbers", 10, numbersAt, chunks);
    Folder(records, "sub");
    U32(records, 2);
    StoredMember(records, "c.txt", 3, cAt);
    CompressedMember(records, "empty", 0, emptyAt, {});
    SHeader header;
    header.chunkSize = 4;
    Archive(f.bytes, "levels", data, records, header);
    return f;
}

}  // namespace ArchiveFixture
