#pragma once

#include <cstddef>

namespace zelv
{
// True when the bytes look like a complete TrueType or OpenType font that the
// platform's font engine can open and map Unicode text with: a sane table
// directory, every table inside the data, the tables a scalable font needs and
// a usable Unicode character map; then FreeType opens it, selects its Unicode
// map and loads the outline of every glyph that map reaches (each printable
// ASCII character's must load). JUCE on Linux crashes on fonts FreeType cannot
// open and on some it can, so fonts are checked before they are handed over.
bool looksLikeUsableFont (const void* data, size_t size) noexcept;
} // namespace zelv
