/*
 * Looks up files embedded in the program, resolves request paths to them through fallbacks,
 * unpacks their contents and picks a MIME type by extension. The table is sorted once at
 * construction, and the binary search in find depends on that order. resolve yields only the
 * entry; its bytes come from read_file, which decodes compressed files anew on each call.
 */
#include "framework/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "framework/log.hpp"

namespace framework {

AssetTable::AssetTable(std::span<const EmbeddedFile> files) : files_(files.begin(), files.end()) {
  std::sort(files_.begin(), files_.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
}

const EmbeddedFile* AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(files_.begin(), files_.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  // lower_bound gives the first path not less than the one sought, so equality must still be
  // tested. The pointer refers into files_ and is good only as long as the table's contents.
  return it != files_.end() && it->path == path ? &*it : nullptr;
}

std::optional<AssetTable::Resolved> AssetTable::resolve(std::string_view request_path) const {
  while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  std::string path(request_path);
  if (path.empty()) path = "index.html";

  std::string trimmed = path;
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
  // For "/docs/" the tries are "docs/", "docs.html", "docs/index.html" and "index.html". The last
  // one gives an unknown path the start page, so the result is empty only when the table has no
  // index.html.
  const std::array<std::string, 4> candidates = {path, trimmed + ".html", trimmed + "/index.html", "index.html"};
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (const EmbeddedFile* file = find(candidates[i])) return Resolved{candidates[i], file};
    if (i + 1 < candidates.size())
      framework_logger()->debug("Asset `{}` not found; fallback to {}", candidates[i], candidates[i + 1]);
  }
  return std::nullopt;
}

Result<std::string> read_file(const EmbeddedFile& file) {
  if (!file.brotli) return std::string(reinterpret_cast<const char*>(file.data), file.size);
  std::string out(file.original_size, '\0');
  // On input this is the room in the buffer, on return the bytes written. A stream longer than
  // original_size fails to decode; a shorter one fails the comparison below.
  std::size_t decoded = out.size();
  auto status = BrotliDecoderDecompress(file.size, file.data, &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.original_size)
    return make_error(ErrorKind::corrupt, "embedded file `" + std::string(file.path) + "` does not decompress");
  return out;
}

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"cjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"webmanifest", "application/manifest+json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"avif", "image/avif"},
      {"ico", "image/vnd.microsoft.icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"txt", "text/plain"},
      {"xml", "application/xml"},
      {"wasm", "application/wasm"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
      {"mp4", "video/mp4"},
      {"webm", "video/webm"},
      {"pdf", "application/pdf"},
      {"csv", "text/csv"},
  };
  // Cutting to the last segment first keeps a dot in a folder name from counting: "v1.2/readme"
  // has no extension, while "a.min.JS" gives "js".
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [e, mime] : table)
    if (e == ext) return mime;
  return "application/octet-stream";
}

}  // namespace framework
