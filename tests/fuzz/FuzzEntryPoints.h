#pragma once

// One entry point per reader of outside data, shared by the libFuzzer targets
// (tests/fuzz/targets) and the replay test that runs every known finding and
// every corpus file through them in the normal build. Each takes raw bytes,
// runs the reader the way the app does, exercises what it returns, and says
// whether the reader accepted the input.

#include <cstddef>
#include <cstdint>

namespace zelv::fuzz
{
// A user preset file: its start tag read as a listing reads it, then read as
// text, parsed and loaded into the parameters.
bool presetDocument (const uint8_t* data, size_t size);
// A plugin state block handed to the processor's setStateInformation.
bool pluginState (const uint8_t* data, size_t size);
// A resource archive: read as the sprite archive and as the factory preset archive.
bool archive (const uint8_t* data, size_t size);
// The sprite layout file.
bool layout (const uint8_t* data, size_t size);
// One picture member.
bool picture (const uint8_t* data, size_t size);
// The panel font: checked, made into a typeface and used to lay out and outline text.
bool font (const uint8_t* data, size_t size);

// The processor the preset and state readers use lives while one of these does;
// without one (a fuzzing run) it is made on first use and kept.
struct ScopedRig
{
    ScopedRig();
    ~ScopedRig();
};

using EntryPoint = bool (*) (const uint8_t*, size_t);

struct Reader
{
    const char* name; // also the corpus folder's name
    EntryPoint read;
};

inline constexpr Reader readers[] = {
    { "preset", presetDocument }, { "state", pluginState }, { "archive", archive },
    { "layout", layout },         { "picture", picture },   { "font", font },
};
} // namespace zelv::fuzz
