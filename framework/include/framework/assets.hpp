#pragma once
// Embedded files served by the app protocol. A build step turns a folder into a generated
// table of EmbeddedFile entries (brotli-compressed, or stored as is).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace framework {

struct EmbeddedFile {
  std::string_view path;  // relative, '/'-separated, no leading '/': "assets/index-1a2b.js"
  const unsigned char* data = nullptr;
  std::size_t size = 0;           // bytes stored
  std::size_t original_size = 0;  // bytes after decompression
  bool brotli = true;
};

class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::span<const EmbeddedFile> files);

  const EmbeddedFile* find(std::string_view path) const;
  std::size_t size() const { return files_.size(); }
  const std::vector<EmbeddedFile>& files() const { return files_; }

  struct Resolved {
    std::string path;  // the table entry that answers
    const EmbeddedFile* file = nullptr;
  };
  // Looks up a request path ("/" and "" mean the root page), trying in order: the path, the
  // path + ".html", the path + "/index.html", and finally "index.html"; each miss is logged at
  // debug level. None when not even "index.html" exists.
  std::optional<Resolved> resolve(std::string_view request_path) const;

 private:
  std::vector<EmbeddedFile> files_;
};

// The file's bytes, decompressed when stored compressed.
Result<std::string> read_file(const EmbeddedFile& file);

// The MIME type for a path, by its extension; "application/octet-stream" when unknown.
std::string_view mime_type_for(std::string_view path);

}  // namespace framework
