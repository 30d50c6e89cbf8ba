// References in downloaded content resolved against the document's address.
#include "platform/core/url_reference.h"

#include <gtest/gtest.h>

namespace flick::testing {
namespace {

TEST(ResolveReference, AbsoluteOriginRelativeAndFolderRelativeReferences) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  };
  const Case cases[] = {
      // A whole address, of any scheme, is kept.
      {"http://h:8/sheets/x?id=1", "https://a.example/p.png", "https://a.example/p.png"},
      {"http://h:8/sheets/x", "market://details?id=a.b", "market://details?id=a.b"},
      // From the origin: the base's path, query and fragment go.
      {"http://h:8/spreadsheets/u/0/d/ID/export?format=tsv&id=ID", "/files/p/data", "http://h:8/files/p/data"},
      {"http://services.embedded.invalid/a/b", "/files/x/data", "http://services.embedded.invalid/files/x/data"},
      {"http://h:8?q=/a/b", "/p", "http://h:8/p"},
      {"http://h:8", "/p", "http://h:8/p"},
      // The base's scheme only.
      {"https://h/sheets/x", "//cdn.example/p", "https://cdn.example/p"},
      // From the base's folder; a "/" in the query is not part of the path.
      {"http://h:8/sheets/x?id=a/b", "p/data", "http://h:8/sheets/p/data"},
      {"http://h:8", "p", "http://h:8/p"},
      // Nothing to resolve against, or nothing to resolve.
      {"not an address", "/files/p", "/files/p"},
      {"mailto:a@b", "/files/p", "/files/p"},
      {"http://h/x", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_reference(c.base, c.reference), c.expected) << c.base << " + " << c.reference;
}

}  // namespace
}  // namespace flick::testing
