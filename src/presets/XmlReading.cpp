/*
 * Turns bytes into JUCE XML trees, text and numbers, with expat doing the parsing. parseXml feeds
 * a whole buffer to expat in one call and lets TreeBuilder assemble a juce::XmlElement tree from
 * its callbacks, halting once the root closes. readRootStartTag streams pieces through
 * StartTagCatcher and keeps only the root's start tag with its attributes. Both refuse a document
 * type declaration and any name JUCE cannot store, within the limits maxAttributesPerElement and
 * maxElementDepth. textFromBytes decodes a file's bytes, and readNumber and readInt read attribute
 * values with defined results on overflow.
 */
#include "presets/XmlReading.h"

#include <expat.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <vector>

namespace zelv::presets
{
namespace
{
// A name is usable only if JUCE's own name check passes on its UTF-8 conversion.
bool isJuceName (const XML_Char* name) { return juce::XmlElement::isValidXmlName (juce::String::fromUTF8 (name)); }

// An element with its attributes as expat reports them, or nothing when JUCE
// cannot hold a name or there are too many attributes.
std::unique_ptr<juce::XmlElement> makeElement (const XML_Char* name, const XML_Char** attributes)
{
    if (! isJuceName (name))
        return {};

    auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
    int count = 0;
    // expat's attribute array is null-terminated and holds name and value in turn, so each step
    // moves two slots; an early return frees the half-built element through its unique_ptr.
    for (auto** a = attributes; *a != nullptr; a += 2)
    {
        // The count is checked before the name, so one attribute beyond maxAttributesPerElement
        // refuses the element even when every name is good.
        if (++count > maxAttributesPerElement || ! isJuceName (a[0]))
            return {};
        element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
    }
    return element;
}

using ParserPtr = std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)>;

// The bytes are UTF-8 whatever the declaration says; a DTD is refused.
ParserPtr makeParser()
{
    // The encoding given here overrides the XML declaration, and parameter entities are never
    // expanded; a null parser makes each caller return nothing.
    ParserPtr parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);
    if (parser != nullptr)
        XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    return parser;
}

// Catches the root element's start tag and stops expat right there.
class StartTagCatcher
{
public:
    explicit StartTagCatcher (XML_Parser p) : parser (p) {}

    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }

    // The element, or null when makeElement refuses it, is kept, and the non-resumable stop makes
    // XML_Parse return an error status, which readRootStartTag takes as its signal to return.
    static void XMLCALL onStart (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<StartTagCatcher*> (user);
        self.root = makeElement (name, attributes);
        XML_StopParser (self.parser, XML_FALSE);
    }

    // A doctype before the root stops parsing with no root kept, so the result is empty.
    static void XMLCALL onDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        XML_StopParser (static_cast<StartTagCatcher*> (user)->parser, XML_FALSE);
    }

private:
    XML_Parser parser;
    std::unique_ptr<juce::XmlElement> root;
};

// Builds the tree while expat reads. Children are collected per open element
// and linked once the element closes (prepending in reverse keeps each link
// constant-time: JUCE's own append walks the whole child list).
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p) {}

    // A failure from fail() discards whatever root was built.
    std::unique_ptr<juce::XmlElement> takeRoot() { return failed ? nullptr : std::move (root); }
    // True only after the root's end tag, since end() sets root just when the open stack empties.
    bool rootClosed() const noexcept { return root != nullptr && open.empty(); }
    bool hasFailed() const noexcept { return failed; }

    static void XMLCALL onStart (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (user)->start (name, attributes);
    }

    static void XMLCALL onEnd (void* user, const XML_Char*) { static_cast<TreeBuilder*> (user)->end(); }

    // expat may split one run of text over several calls, so the raw bytes are gathered here and
    // judged only when flushText runs at the next tag or CDATA boundary.
    static void XMLCALL onText (void* user, const XML_Char* text, int length)
    {
        static_cast<TreeBuilder*> (user)->pendingText.append (text, (size_t) length);
    }

    // Text before the section is flushed first, so the section becomes a text child of its own.
    static void XMLCALL onCdataStart (void* user)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        self.flushText();
        self.inCdata = true;
    }

    static void XMLCALL onCdataEnd (void* user)
    {
        auto& self = *static_cast<TreeBuilder*> (user);
        self.addText (self.pendingText); // a CDATA section is kept even when empty
        self.pendingText.clear();
        self.inCdata = false;
    }

    static void XMLCALL onDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        // No preset needs a DTD, and entity declarations are not something to expand for strangers.
        static_cast<TreeBuilder*> (user)->fail();
    }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    // The stop makes XML_Parse report an abort, which parseXml tells apart from the normal stop
    // after the root through hasFailed.
    void fail()
    {
        failed = true;
        XML_StopParser (parser, XML_FALSE);
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        // Flushing before opening keeps preceding text ahead of this element among its parent's
        // children.
        flushText();
        // Nesting deeper than maxElementDepth is refused like a bad name or too many attributes,
        // and fails the whole parse.
        auto element = (int) open.size() < maxElementDepth ? makeElement (name, attributes) : nullptr;
        if (element == nullptr)
            return fail();
        open.push_back ({ std::move (element), {} });
    }

    void end()
    {
        // expat may still deliver callbacks after a stop, so nothing is done once failed.
        if (failed || open.empty())
            return;
        flushText();
        OpenElement closing = std::move (open.back());
        open.pop_back();

        // Children were collected in document order; prepending from the last one back restores
        // it, e.g. a, b, c are prepended as c, then b, then a.
        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());

        if (open.empty())
        {
            root = std::move (closing.element);
            // Everything after the root element is ignored, as JUCE's parser does.
            XML_StopParser (parser, XML_FALSE);
        }
        else
        {
            open.back().children.push_back (std::move (closing.element));
        }
    }

    // A run of text (comments inside it do not break it) that holds more than white space.
    void flushText()
    {
        // A run inside a CDATA section waits for onCdataEnd. Otherwise a run with visible
        // characters is added whole, leading and trailing white space included, and a run of only
        // white space is dropped.
        if (! inCdata && ! pendingText.empty())
        {
            const auto text = juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size());
            if (text.containsNonWhitespaceChars())
                addText (pendingText);
        }
        if (! inCdata)
            pendingText.clear();
    }

    void addText (const std::string& text)
    {
        // Text with no open element has nowhere to go and is dropped.
        if (! open.empty())
            open.back().children.push_back (std::unique_ptr<juce::XmlElement> (
                juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size()))));
    }

    XML_Parser parser;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<OpenElement> open;
    std::string pendingText;
    bool inCdata = false, failed = false;
};

// Space and the ASCII controls tab through carriage return (9 to 13).
bool isJuceWhitespace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// word must be lowercase, since only the text side is lowered; running out of text first is a
// mismatch.
bool startsWithIgnoringCase (const char* s, const char* end, const char* word)
{
    for (; *word != 0; ++s, ++word)
        if (s == end || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) *s) != (juce::juce_wchar) *word)
            return false;
    return true;
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Leading white space and one sign, as JUCE's number readers take them.
const char* skipSpaceAndSign (const char* s, const char* end, bool& negative)
{
    while (s != end && isJuceWhitespace (*s))
        ++s;
    negative = false;
    // Only one sign is taken: "+-5" leaves s on the '-', so readNumber finds no digits and returns
    // 0.
    if (s != end && (*s == '-' || *s == '+'))
        negative = *s++ == '-';
    return s;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const char* utf8, size_t numBytes)
{
    // XML_Parse takes an int length, so buffers above INT_MAX are refused like null or empty ones.
    if (utf8 == nullptr || numBytes == 0 || numBytes > (size_t) INT_MAX)
        return {};

    const auto parser = makeParser(); // the bytes came through a juce::String
    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), &TreeBuilder::onStart, &TreeBuilder::onEnd);
    XML_SetCharacterDataHandler (parser.get(), &TreeBuilder::onText);
    XML_SetCdataSectionHandler (parser.get(), &TreeBuilder::onCdataStart, &TreeBuilder::onCdataEnd);
    XML_SetStartDoctypeDeclHandler (parser.get(), &TreeBuilder::onDoctype);

    try
    {
        const auto status = XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE);
        // Success is a normal end of input or the abort end() causes once the root closes; an
        // abort from fail() or a doctype, or a syntax error before the root closes, yields
        // nothing. Content after the root is never examined.
        const bool stoppedAfterRoot = status == XML_STATUS_ERROR && XML_GetErrorCode (parser.get()) == XML_ERROR_ABORTED
                                      && builder.rootClosed() && ! builder.hasFailed();
        if (status == XML_STATUS_OK || stoppedAfterRoot)
            return builder.takeRoot();
    }
    catch (const std::bad_alloc&)
    {
    }
    // Also reached when memory runs out while parsing.
    return {};
}

std::unique_ptr<juce::XmlElement> readRootStartTag (juce::InputStream& in, size_t maxBytes)
{
    const auto parser = makeParser();
    if (parser == nullptr)
        return {};

    StartTagCatcher catcher (parser.get());
    XML_SetUserData (parser.get(), &catcher);
    XML_SetStartElementHandler (parser.get(), &StartTagCatcher::onStart);
    XML_SetStartDoctypeDeclHandler (parser.get(), &StartTagCatcher::onDoctype);

    try
    {
        // The start tag of an ordinary document lies in its first piece.
        char piece[4096];
        // With no start tag within maxBytes the loop ends without a result, so a zero maxBytes
        // always yields nothing.
        for (size_t total = 0; total < maxBytes;)
        {
            const int n = in.read (piece, (int) std::min (sizeof (piece), maxBytes - total));
            if (n < 0)
                return {};
            total += (size_t) n;
            // The read returning 0 is passed as the final piece so expat can report a document
            // that ended early; the caught root, or null, is returned then.
            if (XML_Parse (parser.get(), piece, n, n == 0) != XML_STATUS_OK || n == 0)
                return catcher.takeRoot(); // stopped at the start tag, or not well-formed, or ended before it
        }
    }
    catch (const std::bad_alloc&)
    {
    }
    return {};
}

std::optional<juce::String> textFromBytes (const void* data, size_t numBytes)
{
    // Nothing to decode is an empty string, not a failure; only an oversize input or invalid UTF-8
    // gives nullopt.
    if (data == nullptr || numBytes == 0)
        return juce::String();
    if (numBytes > (size_t) INT_MAX)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    // A UTF-16 byte order mark of either endianness hands the decoding to JUCE, skipping the UTF-8
    // checks below.
    if (numBytes >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return juce::String::createStringFromData (data, (int) numBytes);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    // The text ends at the first zero byte, so "ab", zero, "cd" reads as "ab" and only that prefix
    // is checked as UTF-8.
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, numBytes));
    const auto length = (int) (zero != nullptr ? (size_t) (zero - bytes) : numBytes);
    if (! juce::CharPointer_UTF8::isValidString (bytes, length))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, length);
}

std::optional<double> readNumber (const juce::String& text)
{
    const char* s = text.toRawUTF8();
    const char* const end = s + text.getNumBytesAsUTF8();

    bool negative = false;
    s = skipSpaceAndSign (s, end, negative);

    // "nan" or "inf" in any case after the sign, e.g. "-Infinity", is refused rather than read.
    if (startsWithIgnoringCase (s, end, "nan") || startsWithIgnoringCase (s, end, "inf"))
        return std::nullopt;

    // The number's extent, and its decimal magnitude should it be out of range.
    const char* const numberStart = s;
    // magnitude approximates the decimal exponent of the first significant digit: integer digits
    // from the first non-zero one count up, zeros after the point before any non-zero digit count
    // down, each capped at 100000. "120" gives 3, "0.05" gives -1.
    long magnitude = 0;
    bool nonZeroSeen = false, anyDigit = false;
    for (; s != end && isDigit (*s); ++s)
    {
        anyDigit = true;
        nonZeroSeen = nonZeroSeen || *s != '0';
        if (nonZeroSeen && magnitude < 100000)
            ++magnitude;
    }
    if (s != end && *s == '.')
    {
        for (++s; s != end && isDigit (*s); ++s)
        {
            anyDigit = true;
            if (! nonZeroSeen && *s == '0' && magnitude > -100000)
                --magnitude;
            nonZeroSeen = nonZeroSeen || *s != '0';
        }
    }
    // No digit at all, as in "." or "abc", reads as 0.
    if (! anyDigit)
        return 0.0;

    // An exponent counts only with a digit, so "5e" and "5e+" read as 5; it is capped at 1000000
    // so the sum cannot overflow.
    if (s != end && (*s == 'e' || *s == 'E'))
    {
        const char* e = s + 1;
        const bool negativeExponent = e != end && *e == '-';
        if (e != end && (*e == '-' || *e == '+'))
            ++e;
        if (e != end && isDigit (*e))
        {
            long exponent = 0;
            for (; e != end && isDigit (*e); ++e)
                exponent = std::min (exponent * 10 + (*e - '0'), 1000000L);
            magnitude += negativeExponent ? -exponent : exponent;
            s = e;
        }
    }

    double value = 0.0;
    // from_chars sees only the unsigned extent, so the sign is applied at the end and anything
    // after the extent is ignored.
    const auto result = std::from_chars (numberStart, s, value);
    // Out of range with a positive magnitude is overflow: "12e400" gives 2 + 400 and nullopt.
    // Otherwise it is underflow: "0.0001e-400" gives -3 - 400 and reads as zero, negative zero
    // after a minus sign.
    if (result.ec == std::errc::result_out_of_range)
    {
        if (magnitude > 0)
            return std::nullopt;
        value = 0.0;
    }
    else if (result.ec != std::errc())
    {
        // Any other from_chars error reads as 0.
        return 0.0;
    }
    return negative ? -value : value;
}

int readInt (const juce::String& text)
{
    const char* s = text.toRawUTF8();
    const char* const end = s + text.getNumBytesAsUTF8();

    bool negative = false;
    s = skipSpaceAndSign (s, end, negative);

    // Only digits up to the first other character count, so "12.7" reads 12 and "x" reads 0.
    long long value = 0;
    // Clamping at INT_MAX + 1 stops the long long overflowing on any length and leaves room for
    // the negative limit: "-99999999999" gives INT_MIN, "3000000000" gives INT_MAX.
    for (; s != end && isDigit (*s); ++s)
        value = std::min (value * 10 + (*s - '0'), (long long) INT_MAX + 1);

    if (negative)
        return (int) -value;
    return (int) std::min (value, (long long) INT_MAX);
}
} // namespace zelv::presets
