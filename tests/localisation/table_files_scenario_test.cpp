// The shipped tables under the real game binary, saved the way text files usually are (with a
// final line feed), with carriage returns only, empty and as folders; and a scene file that is a
// folder under --validate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"

namespace flick::testing {
namespace {

namespace fs = std::filesystem;

// A copy of the shipped assets whose tables `change` rewrites.
struct AssetsCopy {
  // Must stay declared before root, whose initialiser calls dir.file(); members are initialised in
  // declaration order.
  TempDir dir;
  std::string root = dir.file("assets");
  AssetsCopy() { fs::copy(FLICK_ASSETS_DIR, root, fs::copy_options::recursive); }
  std::string table(const char* name) const { return root + "/tables/" + name; }
  void rewrite(const char* name, std::string text) const {
    // remove_all takes away a file or a whole folder, so the new file can be written whatever
    // stood at that path.
    fs::remove_all(table(name));
    std::ofstream(table(name), std::ios::binary) << text;
  }
  ProcessResult run_match() const {
    return run_process(std::string(FLICKGAME_BINARY) + " --headless --assets " + root +
                       " --scene Match --prefs :memory: --frames 2");
  }
};

// Gathers the text from each "error: " to the end of its line, dropping what precedes it: "x
// error: a\ny" gives "error: a\n". If the last line has no line feed, end is npos; substr then
// takes the rest, and the next find from npos ends the loop.
std::string errors_of(const std::string& output) {
  std::string out;
  std::size_t at = 0;
  while ((at = output.find("error: ", at)) != std::string::npos) {
    std::size_t end = output.find('\n', at);
    out += output.substr(at, end - at) + "\n";
    at = end;
  }
  return out;
}

TEST(TableFilesScenario, AFinalLineFeedEndsTheFileAndOtherLineEndsAreRefused) {
  // A fault in the language table also keeps the character table from loading, so both table
  // faults below end in this same text.
  const std::string kRest = "; the rest of the language table and the whole character table are not loaded";
  AssetsCopy assets;
  const std::string language = read_text_file(assets.table("language.csv"));
  const std::string character = read_text_file(assets.table("character.csv"));
  // The next step appends one line feed, which must be the only final one; a second would count as
  // an empty data line.
  ASSERT_NE(language.back(), '\n');
  const ProcessResult shipped = assets.run_match();
  // The untouched copy sets the baseline. Its output may hold other errors, so the later run is
  // compared with this text and not with an empty string.
  const std::string shipped_errors = errors_of(shipped.output);
  EXPECT_EQ(shipped_errors.find("language.csv"), std::string::npos) << shipped_errors;

  assets.rewrite("language.csv", language + "\n");
  assets.rewrite("character.csv", character + "\n");
  ProcessResult ended = assets.run_match();
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(errors_of(ended.output), shipped_errors) << "both tables load whole";

  std::string returns = language;
  for (char& c : returns)
    if (c == '\n') c = '\r';
  assets.rewrite("language.csv", returns);
  ProcessResult cr = assets.run_match();
  EXPECT_NE(errors_of(cr.output).find("error: \"Localisation\" (DataTableManager): tables/language.csv line 1: the "
                                      "lines end in carriage returns only (a table's lines end in line feeds)" +
                                      kRest),
            std::string::npos)
      << errors_of(cr.output);

  assets.rewrite("language.csv", "");
  EXPECT_NE(errors_of(assets.run_match().output)
                .find("tables/language.csv line 1: the file is empty (a table begins with its header line)" + kRest),
            std::string::npos);

  // A folder where the table should be: the scene that names it does not load.
  fs::remove(assets.table("language.csv"));
  // The folder takes the name of the file just removed, so the path exists but cannot be read as
  // text. The run must end with exit code 2, and the message gives the field, the asset path and
  // the full path.
  fs::create_directory(assets.table("language.csv"));
  ProcessResult folder = assets.run_match();
  EXPECT_EQ(folder.exit_code, 2);
  EXPECT_NE(folder.output.find("csv_Language: no text asset \"tables/language.csv\" (" + assets.table("language.csv") +
                               " is not a readable file)"),
            std::string::npos)
      << folder.output;
}

TEST(TableFilesScenario, ASceneFileThatIsAFolderFailsValidation) {
  AssetsCopy assets;
  // The folder carries the .scene ending and sits among the scenes, so validation meets it as it
  // would a scene file.
  fs::create_directory(assets.root + "/scenes/Folder.scene");
  ProcessResult r = run_process(std::string(FLICKGAME_BINARY) + " --validate --assets " + assets.root);
  EXPECT_EQ(r.exit_code, 2) << r.output;
  EXPECT_NE(r.output.find("error: " + assets.root + "/scenes/Folder.scene: cannot read the file"), std::string::npos)
      << r.output;
}

}  // namespace
}  // namespace flick::testing
