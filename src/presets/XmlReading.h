#pragma once

// XML from outside (preset files, plugin state) is parsed by expat, which is
// not recursive and is fuzzed upstream, into the juce::XmlElement tree the rest
// of the code uses. JUCE's own parser, which recurses per level, reads past the
// end of truncated character references and loops on some processing
// instructions, never sees these bytes.

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace zelv::presets
{
// Presets nest three deep. The tree is freed recursively, so depth stays bounded.
inline constexpr int maxElementDepth = 256;
// Elements carry a handful of attributes; JUCE's attribute setter is linear per call.
inline constexpr int maxAttributesPerElement = 256;

// The root element of a UTF-8 document, or nothing when the text is not
// well-formed XML up to the end of its root element, declares a DTD, nests
// deeper than maxElementDepth or uses names JUCE cannot hold. Text and
// whitespace come out as JUCE's parser gives them: text runs that hold more than
// white space become text elements, comments and processing instructions are
// skipped, CDATA sections are text elements of their own. Whatever follows the
// root element is ignored, as JUCE does.
std::unique_ptr<juce::XmlElement> parseXml (const char* utf8, size_t numBytes);

// The root element's start tag alone (its tag and attributes, no children)
// from bytes read piece by piece, and no further than that tag. The bytes are
// UTF-8, or UTF-16 after its byte-order mark (expat follows the mark). Nothing
// when what comes before its end is not well-formed, declares a DTD or uses
// names JUCE cannot hold, or when it ends past maxBytes. For a document
// parseXml reads, this is its root element without the children; what
// follows the start tag is not looked at.
std::unique_ptr<juce::XmlElement> readRootStartTag (juce::InputStream& in, size_t maxBytes);

// Text made from outside bytes: UTF-16 with a byte-order mark, or UTF-8 (an
// optional byte-order mark skipped) that must be valid; nothing otherwise. The
// text ends at the first zero character, as JUCE's strings do.
std::optional<juce::String> textFromBytes (const void* data, size_t numBytes);

// JUCE's lenient number reading (leading white space, sign, digits, point,
// exponent, anything after ignored; 0 when there is no number) without its
// integer overflows on long digit runs. Never returns NaN or infinity: those
// come back as nothing, and so do numbers too large for a double.
std::optional<double> readNumber (const juce::String& text);
// The same for whole numbers as JUCE's getIntValue reads them, saturated to int.
int readInt (const juce::String& text);
} // namespace zelv::presets
