#pragma once

// JUCE's standalone wrapper reads its settings file (device set-up, window,
// last plugin state) with JUCE's own XML parser before any window opens, hands
// the audio set-up to that parser again while it starts, and every value again
// whenever it saves. That parser loops on some processing instructions and
// recurses per level, so the app checks the file first and moves aside one
// that cannot be read safely: a bad file costs the settings, not the start.
//
// A settings file fails the check when it
// - is not a regular file (a pipe blocks JUCE's reader, a device never ends;
//   a folder is left alone: JUCE reads nothing from it),
// - holds more than presets::maxDocumentBytes (4 MB), or its compressed form
//   expands to more,
// - is not in one of JUCE's binary forms ("PROP", or "CPRP" and zlib data) and
//   is not valid text, not XML the safe reader accepts (well-formed, no DTD, at
//   most 256 levels deep), or has a processing instruction inside an element
//   with text after it (JUCE's parser loops there),
// - has more than maxSettingsEntries entries, or an entry whose value JUCE
//   would parse as XML (a '<' first after white space) and that fails the XML
//   rules above.
// An empty file holds nothing to keep and is left alone, as is a missing one.
// JUCE overwrites a file it cannot load at its next save, so moving aside one
// that JUCE would merely ignore loses nothing either.

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace zelv::standalone
{
// JUCE loads entries with a linear look-up each: 10,000 take about 0.15 s,
// 30,000 about 1.5 s, 60,000 about 9 s. The app writes six.
inline constexpr int maxSettingsEntries = 10000;

// The options JUCE's own standalone application gives its settings file.
juce::PropertiesFile::Options settingsOptions (const juce::String& applicationName);

// Every file ApplicationProperties reads with these options: the user's and the
// all-users one (on Linux both are ~/.config/<name>.settings), each once.
juce::Array<juce::File> settingsFiles (const juce::PropertiesFile::Options& options);

// Why JUCE's reader must not see this file; nothing when it may.
std::optional<juce::String> settingsFault (const juce::File& file);

// Moves a file that fails the check to "<file>.bad" (".bad-2", "-3"... when that
// is taken), never over another file, and returns the line to show; nothing
// when the file stays.
std::optional<juce::String> setAsideUnsafeSettings (const juce::File& file);
} // namespace zelv::standalone
