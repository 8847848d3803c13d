/*
 * Unpacks a ZIP archive from memory into a map of names and contents. ReadZip searches backward
 * for the end record, follows its offset to the central directory and from each entry there to the
 * local header and the data, which Inflate unpacks when deflated.
 */
#pragma once
// Reads the entries of a ZIP archive held in memory (stored or deflated), enough to look inside
// the XLSX files the exports write. nullopt when the archive is malformed.
#include <zlib.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace test_support {

namespace zip_detail {

// Reads width bytes with the lowest first: 50 4b 05 06 becomes 0x06054b50. There is no range
// check, so the caller must make sure that at + width lies within bytes.
inline std::uint32_t Le(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

inline std::optional<std::string> Inflate(std::string_view packed, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits select raw deflate data, since ZIP entries carry no zlib header or
  // checksum.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  if (rc != Z_STREAM_END || z.total_out != size) return std::nullopt;
  return out;
}

}  // namespace zip_detail

// Entry name -> contents, read through the central directory.
inline std::optional<std::map<std::string, std::string>> ReadZip(std::string_view zip) {
  using zip_detail::Le;
  constexpr std::size_t kEndSize = 22;
  if (zip.size() < kEndSize) return std::nullopt;
  std::size_t end = zip.size() - kEndSize;
  // An archive comment may follow the 22-byte record, so the search moves back from the last
  // possible position.
  while (Le(zip, end, 4) != 0x06054b50) {
    if (end == 0) return std::nullopt;
    --end;
  }
  const std::uint32_t entries = Le(zip, end + 10, 2);
  std::size_t at = Le(zip, end + 16, 4);
  std::map<std::string, std::string> out;
  for (std::uint32_t i = 0; i < entries; ++i) {
    if (at + 46 > zip.size() || Le(zip, at, 4) != 0x02014b50) return std::nullopt;
    const std::uint32_t method = Le(zip, at + 10, 2);
    const std::uint32_t packedSize = Le(zip, at + 20, 4);
    const std::uint32_t size = Le(zip, at + 24, 4);
    const std::uint32_t nameLen = Le(zip, at + 28, 2);
    const std::size_t next = at + 46 + nameLen + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);
    const std::string name(zip.substr(at + 46, nameLen));
    const std::size_t local = Le(zip, at + 42, 4);
    if (local + 30 > zip.size() || Le(zip, local, 4) != 0x04034b50) return std::nullopt;
    // The local header has its own name and extra lengths, and its extra field may differ from the
    // central one.
    const std::size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
    if (data + packedSize > zip.size()) return std::nullopt;
    const std::string_view packed = zip.substr(data, packedSize);
    if (method == 0) {
      // A repeated name keeps the later entry.
      out[name] = std::string(packed);
    } else if (method == 8) {
      auto inflated = zip_detail::Inflate(packed, size);
      if (!inflated) return std::nullopt;
      out[name] = std::move(*inflated);
    } else {
      return std::nullopt;
    }
    at = next;
  }
  return out;
}

}  // namespace test_support
