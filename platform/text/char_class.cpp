/*
 * Classifies a code point as unprintable by ICU's Grapheme_Extend property, then by its general
 * category, after letting the plain space through first.
 */
#include "platform/text/char_class.h"

#include <unicode/uchar.h>

namespace plv::text {

bool is_unprintable(char32_t c) {
  if (c == U' ') return false;
  const auto code_point = static_cast<UChar32>(c);
  // Tested before the category, since Mn and Me fall to the default case of the switch.
  if (u_hasBinaryProperty(code_point, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(code_point)) {
    case U_CONTROL_CHAR:         // Cc
    case U_FORMAT_CHAR:          // Cf
    case U_PRIVATE_USE_CHAR:     // Co
    case U_UNASSIGNED:           // Cn
    case U_LINE_SEPARATOR:       // Zl
    case U_PARAGRAPH_SEPARATOR:  // Zp
    case U_SPACE_SEPARATOR:      // Zs
      return true;
    default: return false;
  }
}

}  // namespace plv::text
