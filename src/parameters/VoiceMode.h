#pragma once

/** The "voice_mode" choices, by index. */
namespace voicemode
{
enum Index
{
    poly = 0,
    mono,
    legato,
    unisonMono,
    stack,
    count
};

/** One voice follows a stack of held notes in these modes. */
constexpr bool isMono (int mode) noexcept { return mode == mono || mode == legato || mode == unisonMono; }

/** Every note may take several layer voices in these modes. */
constexpr bool isLayered (int mode) noexcept { return mode == poly || mode == stack; }
} // namespace voicemode
