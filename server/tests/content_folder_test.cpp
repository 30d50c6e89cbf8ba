// Promotion content from a folder: the sheet export, feeds and pictures by identifier, and every
// request that would name something else refused.
#include "services/content_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace flick::services {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/flick-content-XXXXXX";
    // mkdtemp fills in the X's in place, so the template has to be a writable array and not a
    // literal.
    root = ::mkdtemp(tmpl);
    fs::create_directories(root / "promotion" / "sheets");
    fs::create_directories(root / "promotion" / "files");
    write("promotion/sheets/Sheet-1_a.tsv", "a\tb\n");
    write("promotion/files/feed_android.json", "{\"entities\": []}");
    write("promotion/files/pic-1.png", "\x89PNG...");
    write("promotion/files/pic-2.jpg", "\xff\xd8\xff...");
    write("secret.tsv", "outside\n");
    // Bait inside the served folder: a parser that took the "export" of /d/export for the sheet's
    // identifier would find this file and give the marker away.
    write("promotion/sheets/export.tsv", "outside\n");
    // The name "link" is a valid identifier, so only a check of where the file really lies can
    // refuse it.
    fs::create_symlink(root / "secret.tsv", root / "promotion" / "sheets" / "link.tsv");
  }
  ~Folder() { fs::remove_all(root); }
  // The stream is a temporary, so the file is closed when the statement ends and later steps see
  // all its bytes. The parent folder must exist already.
  void write(const std::string& relative, const std::string& body) {
    std::ofstream(root / relative, std::ios::binary) << body;
  }
  // Calls the handler directly, without a socket, on a new ContentFolder each time, so no state of
  // that object passes from one request to the next.
  Response get(const std::string& path, const std::string& method = "GET") const {
    return ContentFolder((root / "promotion").string()).handle(Request{method, path, {}, {}});
  }
  fs::path root;
};

// The picture requests name no extension: pic-1 is found as .png and pic-2 as .jpg, and the
// content type follows from the stored file.
TEST(ContentFolder, ServesTheSheetExportFeedsAndPicturesByIdentifier) {
  Folder f;
  struct Case {
    std::string path;
    int status;
    std::string body, type;
  } cases[] = {
      {"/spreadsheets/u/0/d/Sheet-1_a/export?format=tsv&id=Sheet-1_a&gid=0", 200, "a\tb\n",
       "text/tab-separated-values; charset=utf-8"},
      {"/files/feed_android.json", 200, "{\"entities\": []}", "application/json"},
      {"/files/pic-1/data", 200, "\x89PNG...", "image/png"},
      {"/files/pic-2/data", 200, "\xff\xd8\xff...", "image/jpeg"},
  };
  for (const Case& c : cases) {
    Response r = f.get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    EXPECT_EQ(r.content_type, c.type) << c.path;
  }
}

// A name that is not a plain identifier (dots, escapes, a slash, a space, empty, 200 characters)
// is a 400; a well-formed request that matches nothing to serve is a 404.
TEST(ContentFolder, RefusesAnythingButAnIdentifierAndNeverLeavesTheFolder) {
  Folder f;
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/spreadsheets/u/0/d/Sheet-1_a/export?format=csv&id=Sheet-1_a&gid=0", 404},
      {"/spreadsheets/u/0/d/Sheet-1_a/export?format=tsv&id=other&gid=0", 404},
      {"/spreadsheets/u/0/d/Sheet-1_a/export?format=tsv&id=Sheet-1_a&gid=7", 404},
      {"/spreadsheets/u/0/d/missing/export?format=tsv&id=missing&gid=0", 404},
      {"/spreadsheets/u/0/d/../../secret/export?format=tsv&id=../../secret&gid=0", 400},
      {"/spreadsheets/u/0/d/%2e%2e/export?format=tsv&id=%2e%2e&gid=0", 400},
      {"/spreadsheets/u/0/d//export?format=tsv&id=&gid=0", 400},
      {"/spreadsheets/u/0/d/link/export?format=tsv&id=link&gid=0", 404},  // a link out of the folder
      {"/files/../secret.tsv/data", 400},
      {"/files/a/b/data", 400},
      {"/files/pic-1.png", 404},
      {"/files/" + std::string(200, 'x') + "/data", 400},
      {"/files/missing/data", 404},
      {"/files/feed android.json", 400},
      {"/v1/boards", 404},
      {"/spreadsheets/u/0/d/export?format=tsv&id=export&gid=0", 404},
  };
  for (const Case& c : cases) {
    Response r = f.get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    // Checked apart from the status, so a leak shows even in a reply with the right code.
    EXPECT_EQ(r.body.find("outside"), std::string::npos) << c.path;
    EXPECT_EQ(r.content_type, "application/json") << c.path;
    // With exceptions off, a body that is not JSON parses to a discarded value, for which contains
    // is false: the case fails with its path instead of throwing.
    EXPECT_TRUE(nlohmann::json::parse(r.body, nullptr, false).contains("error")) << c.path << ": " << r.body;
  }
  // The same path answers 200 to GET, so the 405 can only come from the method.
  Response post = f.get("/files/feed_android.json", "POST");
  EXPECT_EQ(post.status, 405);
}

TEST(ContentFolder, AFileAboveTheCapIsNotServed) {
  Folder f;
  // Grows the picture to one byte past the cap without writing its content out. The file still
  // exists, hence a 500 and not the 404 of a missing one.
  fs::resize_file((f.root / "promotion/files/pic-1.png"), ContentFolder::kMaxFileBytes + 1);
  EXPECT_EQ(f.get("/files/pic-1/data").status, 500);
}

}  // namespace
}  // namespace flick::services
