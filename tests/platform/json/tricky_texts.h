#pragma once

#include <string>
#include <vector>

namespace plv::test {

// Texts whose escaping is easy to get wrong: every control character, quotes and backslashes
// (alone, doubled, and as what looks like an escape already), U+007F, '/', and non-ASCII text of
// two, three and four bytes, the line and paragraph separators among them. All valid UTF-8.
inline std::vector<std::string> tricky_texts() {
  std::string controls;
  for (char c = 0; c < 0x20; ++c) controls += c;
  controls += '\x7f';
  return {
      "",
      "plain text",
      controls,
      std::string(1, '\0') + "after NUL",
      "\"quoted\" and 'single'",
      "back\\slash, \\\\ double, \\\" escaped quote",
      "\\u0041 and \\n written out",
      "tab\there, lines\nend\r\nhere",
      "/ and </script>",
      "\xc3\xa9t\xc3\xa9 \xd0\xb4\xd0\xb0 \xe6\x97\xa5\xe6\x9c\xac",  // été да 日本
      "line\xe2\x80\xa8separator\xe2\x80\xa9paragraph",               // U+2028, U+2029
      "\xf0\x9f\x98\x80 emoji",                                       // U+1F600
      "\x1b[31mred\x1b[0m\b\f",
  };
}

}  // namespace plv::test
