/*
 * Runs one routine per requested cell: GetSheet downloads the text unless its address is the
 * cached one, then cached_cell cuts the cell out and the callback gets it. cachedURL, cachedSheet
 * and line_starts_ describe one download and must change together. ERROR_BOOL belongs to the
 * component, not to a request, so one failure silences the others too.
 */
#include "promotion/GoSheets.h"

#include "platform/core/settings.h"
#include "platform/net/http.h"

namespace flick {

namespace {

// The cell `column` (from 1) of one line.
bool cell_of_line(std::string_view line, int column, std::string& out) {
  if (column < 1) return false;
  std::size_t start = 0;
  for (int c = 1; c < column; ++c) {
    std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return false;
    start = tab + 1;
  }
  std::size_t end = line.find('\t', start);
  // In "a<tab>b<tab>c", column 2 starts at 2 and ends at the tab at 3, giving "b". An empty cell
  // is still found; only a missing one returns false.
  out.assign(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  return true;
}

std::vector<std::size_t> line_starts_of(std::string_view text) {
  // Offsets, not views: "a", line feed, "bc" gives 0 and 2. A final line feed adds an empty last
  // line.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1))
    starts.push_back(i + 1);
  return starts;
}

}  // namespace

std::string GoSheets::sheet_address(const Settings& settings, std::string_view sheet_id) {
  // The id is pasted in twice as it stands, so callers check it first, as GDriver::start does.
  std::string id(sheet_id);
  return settings.get("sheets_base") + "/spreadsheets/u/0/d/" + id + "/export?format=tsv&id=" + id + "&gid=0";
}

bool GoSheets::cached_cell(int column, int row, std::string& out) const {
  // The same answer as splitting the whole sheet at every line feed, without doing it per request.
  if (row < 1 || static_cast<std::size_t>(row) > line_starts_.size()) return false;
  std::string_view sheet = cachedSheet;
  std::size_t begin = line_starts_[static_cast<std::size_t>(row) - 1];
  std::size_t end = static_cast<std::size_t>(row) < line_starts_.size()
                        ? line_starts_[static_cast<std::size_t>(row)] - 1
                        : sheet.size();
  return cell_of_line(sheet.substr(begin, end - begin), column, out);
}

void GoSheets::GetCell(std::string url, int column, int row, CellCallback method) {
  start_routine(GetSheet(std::move(url), column, row, std::move(method)));
}

Routine GoSheets::GetSheet(std::string url, int column, int row, CellCallback method) {
  if (cachedURL != url) {
    debug_log("Downloading Sheet with URL: " + url);
    Http* http = engine().service<Http>();
    std::string body;
    if (http) {
      HttpDownload download = http->get_text(url);
      co_await download;
      // A failed download counts as an empty body: an error page is not a sheet.
      if (download.result().ok) body = download.result().text();
    } else {
      report_error("no HTTP layer: the sheet is not downloaded");
      co_await next_frame();
    }
    if (body.empty()) {
      ERROR_BOOL = true;
    } else {
      ERROR_BOOL = false;
      // Set only after a good download, so a failed address is tried again at the next request and
      // the earlier sheet stays in memory.
      cachedURL = url;
      cachedSheet = std::move(body);
      line_starts_ = line_starts_of(cachedSheet);
    }
  } else {
    // The wait keeps the callback out of the caller's own call, so OnCheck can send its whole
    // batch before the first answer.
    co_await next_frame();
  }
  if (ERROR_BOOL) {
    debug_log("NO INTERNET");
    co_return;
  }
  std::string value;
  if (!cached_cell(column, row, value)) co_return;
  if (method) method(url, column, row, value);
}

// ERROR_BOOL stays as it was; a later good download resets it.
void GoSheets::ClearCache() {
  cachedURL.clear();
  cachedSheet.clear();
  line_starts_.clear();
}

void GoSheets::describe(Describe<GoSheets>& d) {
  d.internal("ERROR_BOOL", &GoSheets::ERROR_BOOL)
      .internal("cachedURL", &GoSheets::cachedURL)
      .message("ClearCache", &GoSheets::ClearCache);
}

FLICK_COMPONENT(GoSheets)

}  // namespace flick
