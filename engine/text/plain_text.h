#pragma once
// Text from outside the program (a server's answer, a text catalogue) made fit to show.

#include <string>
#include <string_view>

namespace engine {

/// The text as it is shown: valid UTF-8 (each invalid byte becomes U+FFFD), line breaks as
/// "\n", tabs as spaces, every other control character and every format character (the
/// bidirectional overrides and isolates, which could reorder what is shown; the zero-width
/// joiner that emoji sequences need is kept) dropped. Nothing else is changed: rich-text
/// tags stay as they are, for a label that reads them.
std::string plainText(std::string_view text);

} // namespace engine
