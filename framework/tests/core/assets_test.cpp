/*
 * Checks how a request path finds an embedded file, how its bytes are read back, and which MIME
 * type a path gets. Most table tests build a Fixture, which compresses small texts in memory and
 * keeps the bytes alive, then take an AssetTable from it. The remaining tests pass hand-made input
 * straight to the functions.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <string>
#include <vector>

#include "framework/assets.hpp"
#include "framework/log.hpp"

namespace {

using framework::AssetTable;
using framework::EmbeddedFile;

// Owns the bytes of a small compressed table.
struct Fixture {
  // The entries in files point into these strings, so the fixture must outlive reads through its
  // table. Moving a fixture leaves the strings in place, but the entries of a copy would still
  // point into the original.
  std::vector<std::string> blobs;
  std::vector<std::string> names;
  std::vector<EmbeddedFile> files;

  // Passing false for compress stores the text as it is. The entry records the original length in
  // both cases.
  void add(std::string name, const std::string& text, bool compress = true) {
    std::string stored = text;
    if (compress) {
      // Room for the worst case. The size goes in as the capacity and comes back as the number of
      // bytes written, to which the buffer is then cut.
      stored.resize(BrotliEncoderMaxCompressedSize(text.size()) + 64);
      std::size_t size = stored.size();
      EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                        reinterpret_cast<std::uint8_t*>(stored.data())));
      stored.resize(size);
    }
    // Growing a vector moves its strings, and a short string keeps its characters inside itself,
    // so earlier pointers would dangle. The reserve prevents that for up to 16 files; a fixture
    // with more needs a larger number.
    blobs.reserve(16);
    names.reserve(16);
    blobs.push_back(stored);
    names.push_back(std::move(name));
    files.push_back({names.back(), reinterpret_cast<const unsigned char*>(blobs.back().data()), blobs.back().size(),
                     text.size(), compress});
  }
  AssetTable table() const { return AssetTable(files); }
};

// One file for each way of resolving: the root page, a page found by adding .html, a folder index
// and an exact path. robots.txt is the one stored without compression.
Fixture site() {
  Fixture f;
  f.add("index.html", "<!doctype html><title>root</title>");
  f.add("about.html", "<p>about</p>");
  f.add("docs/index.html", "<p>docs</p>");
  f.add("assets/app-1a2b.js", "console.log('app')");
  f.add("robots.txt", "User-agent: *", false);
  return f;
}

TEST(AssetTable, ResolvesInFallbackOrder) {
  Fixture f = site();
  AssetTable table = f.table();
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"index.html", "index.html"},
      {"/index.html", "index.html"},
      {"", "index.html"},
      {"/", "index.html"},
      {"assets/app-1a2b.js", "assets/app-1a2b.js"},
      {"about", "about.html"},      // path + ".html"
      {"docs", "docs/index.html"},  // path + "/index.html"
      {"docs/", "docs/index.html"},
      {"quick-add", "index.html"},  // names no file: the root page
      {"settings/account", "index.html"},
      {"assets/missing.js", "index.html"},
  };
  // For "docs", the exact name and docs.html are both missing, so docs/index.html is served.
  // "settings/account" misses all three forms and gets the root page.
  for (const auto& c : cases) {
    auto resolved = table.resolve(c.request);
    // Stops the test here on an empty result, which the next lines would dereference.
    ASSERT_TRUE(resolved.has_value()) << c.request;
    EXPECT_EQ(resolved->path, c.served) << c.request;
    EXPECT_EQ(resolved->file, table.find(c.served)) << c.request;
  }
}

TEST(AssetTable, NothingWithoutRootPage) {
  Fixture f;
  f.add("app.js", "1");
  AssetTable table = f.table();
  // The last fallback is index.html, which this table lacks, so the request gets nothing. An exact
  // name still resolves without it.
  EXPECT_FALSE(table.resolve("quick-add").has_value());
  EXPECT_TRUE(table.resolve("app.js").has_value());
}

TEST(AssetTable, LogsEachMissAtDebugLevel) {
  Fixture f = site();
  AssetTable table = f.table();
  auto log = framework::framework_logger();
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  // Only the message is kept, with no time, level or line ending, so the texts can be compared
  // exactly.
  sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, ""));
  log->sinks().push_back(sink);
  auto level = log->level();
  log->set_level(spdlog::level::debug);
  (void)table.resolve("quick-add");
  // The logger is shared, so its level and sinks are put back before the comparison, and a failure
  // leaves nothing behind for other tests. The added sink is the last one, which makes pop_back
  // remove the right one.
  log->set_level(level);
  log->sinks().pop_back();
  EXPECT_EQ(sink->last_formatted(), (std::vector<std::string>{
                                        "Asset `quick-add` not found; fallback to quick-add.html",
                                        "Asset `quick-add.html` not found; fallback to quick-add/index.html",
                                        "Asset `quick-add/index.html` not found; fallback to index.html",
                                    }));
}

// about.html goes through decompression, while robots.txt is returned from its stored bytes.
TEST(AssetTable, ReadsCompressedAndStoredFiles) {
  Fixture f = site();
  AssetTable table = f.table();
  auto html = framework::read_file(*table.find("about.html"));
  ASSERT_TRUE(html);
  EXPECT_EQ(*html, "<p>about</p>");
  auto text = framework::read_file(*table.find("robots.txt"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "User-agent: *");
}

TEST(AssetTable, CorruptDataIsAnError) {
  const unsigned char junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Marked as compressed with a claimed original length of 100, though the eight bytes are no
  // valid stream. The read must report corrupt instead of returning partial data.
  EmbeddedFile file{"broken.js", junk, sizeof junk, 100, true};
  auto read = framework::read_file(file);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, framework::ErrorKind::corrupt);
}

TEST(MimeTypes, ByExtension) {
  struct Case {
    const char* path;
    const char* mime;
  } cases[] = {
      {"index.html", "text/html"},
      {"assets/index-BFKiAg94.js", "text/javascript"},
      {"worker.mjs", "text/javascript"},
      {"assets/index.css", "text/css"},
      {"manifest.webmanifest", "application/manifest+json"},
      {"data.json", "application/json"},
      {"logo.svg", "image/svg+xml"},
      {"icon.PNG", "image/png"},
      {"photo.jpeg", "image/jpeg"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"fonts/inter.woff2", "font/woff2"},
      {"module.wasm", "application/wasm"},
      {"notes.txt", "text/plain"},
      {"README", "application/octet-stream"},
      {"archive.xyz", "application/octet-stream"},
      {"dir.d/file", "application/octet-stream"},
      {"trailing.", "application/octet-stream"},
  };
  // The upper-case PNG row shows that letter case is ignored. A dot in a folder name, as in
  // "dir.d/file", does not count as an extension, and a missing, empty or unknown extension gives
  // application/octet-stream.
  for (const auto& c : cases) EXPECT_EQ(framework::mime_type_for(c.path), c.mime) << c.path;
}

}  // namespace
