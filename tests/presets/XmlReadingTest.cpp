// The expat-based reader gives the same tree as JUCE's parser for every
// document JUCE reads safely, and refuses what JUCE cannot read safely.

#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "presets/XmlReading.h"
#include "resources/BinaryResources.h"

#include <gtest/gtest.h>

#include <limits>

using zelv::presets::parseXml;

namespace
{
// Hands parseXml the string's UTF-8 bytes and their count, so the reader sees the same bytes a
// preset file would hold; a null result means the document was refused.
std::unique_ptr<juce::XmlElement> viaExpat (const juce::String& text)
{
    return parseXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Reference tree from JUCE's own parser. The tests compare against it with isEquivalentTo and
// false, so attribute order must match as well as names and values.
std::unique_ptr<juce::XmlElement> viaJuce (const juce::String& text)
{
    return juce::XmlDocument (text).getDocumentElement();
}

// Opening tags followed by the same number of closing tags, so depth 2 gives "<a><a></a></a>":
// well-formed with exactly depth nested elements, leaving the depth limit as the only reason to
// refuse it.
juce::String deeplyNested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}
} // namespace

TEST (XmlReading, SameTreeAsJuceForOrdinaryDocuments)
{
    // The cases cover escaped attribute values, mixed quotes, whitespace-only text, comments,
    // CDATA (including an empty one), decimal and hex character references, namespaced names, and
    // text after the root element, which both readers ignore rather than refuse.
    const char* const documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<R a=\"1\" b='2' c=\"x &amp; &lt;y&gt; &quot;&apos;\">\r\n"
        "  <Parameters>\r\n    <PARAM id=\"a\" value=\"0.5\"/>\r\n  </Parameters>\r\n</R>\r\n",
        "<r>  text with  spaces\r\n and lines  <c/> tail </r>",
        "<r>a<!-- comment -->b<c/>   <!-- only space -->   </r>",
        "<r><![CDATA[<not> &markup;]]><![CDATA[]]>x</r>",
        "<r>&#65;&#x42;&#x10437;&amp;</r>",
        "<r z=\"&#10;&#13;&#9;\" y=\"\xc3\xa9\xe2\x82\xac\"/>",
        "<?xml version=\"1.0\"?><!-- before --><r/><!-- after -->",
        "<r/>\n<trailing>junk that is ignored",
        "<ns:r xmlns:ns=\"u\" ns:a=\"1\" x.y-z_1=\"2\"/>",
    };

    for (const char* document : documents)
    {
        SCOPED_TRACE (document);
        // fromUTF8 turns multi-byte sequences into characters once; viaExpat encodes them back to
        // UTF-8 and viaJuce reads the String itself.
        const auto text = juce::String::fromUTF8 (document);
        const auto expected = viaJuce (text);
        const auto actual = viaExpat (text);
        // Both readers must accept every document here; a null from either stops the test at that
        // document, and SCOPED_TRACE names which one.
        ASSERT_NE (expected, nullptr);
        ASSERT_NE (actual, nullptr);
        EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false)) << actual->toString().toStdString() << "\nversus\n"
                                                                     << expected->toString().toStdString();
    }
}

TEST (XmlReading, SameTreeAsJuceForEveryFactoryPreset)
{
    const auto blob = zelv::resources::factoryPresetArchive();
    const auto bank = PresetManager::readFactoryArchive (blob.data, blob.size);
    // Pinning the count at 107 means an archive that lost presets fails here instead of passing
    // with fewer comparisons.
    ASSERT_EQ (bank.size(), 107);
    for (const auto& preset : bank)
    {
        SCOPED_TRACE (preset.name);
        const auto expected = viaJuce (preset.xmlText);
        const auto actual = viaExpat (preset.xmlText);
        ASSERT_NE (actual, nullptr);
        EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false));
    }
}

TEST (XmlReading, RefusesWhatCannotBeReadSafely)
{
    // Each case must be refused: no root, an unclosed root, an entity declaration, any DOCTYPE at
    // all, a duplicate attribute, an undeclared entity, a raw '<' in a value, and nesting one
    // level past the limit.
    const juce::String cases[] = {
        "",
        "<r>",
        "<r>&#x", // ends inside a character reference
        "<a b\"c>" + deeplyNested (40000), // quote tricks hide nothing from a real parser
        deeplyNested (zelv::presets::maxElementDepth + 1),
        "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r>&a;</r>",
        "<!DOCTYPE r><r/>",
        "<r a=\"1\" a=\"2\"/>",
        "<r>&unknown;</r>",
        "<r a=\"<\"/>",
    };

    for (const auto& text : cases)
        EXPECT_EQ (viaExpat (text), nullptr) << text.substring (0, 80);

    // Called on raw bytes with length 8, the whole literal, so the bad byte reaches the reader
    // directly rather than through a juce::String.
    EXPECT_EQ (parseXml ("<r>\xff</r>", 8), nullptr); // not UTF-8
    // Exactly maxElementDepth levels still reads, so the limit is inclusive: depth n is accepted
    // and n + 1, in the cases above, is refused.
    EXPECT_NE (viaExpat (deeplyNested (zelv::presets::maxElementDepth)), nullptr);
}

TEST (XmlReading, TheStartTagAloneAgreesWithTheWholeDocument)
{
    using namespace zelv::presets;
    // The root's tag and attributes as the whole document gives them; nothing when it does not read.
    const auto wholeRoot = [] (const juce::MemoryBlock& bytes) -> std::unique_ptr<juce::XmlElement>
    {
        juce::MemoryInputStream in (bytes, false);
        // readText and parseDocument are the whole-document path; a document they reject, or whose
        // root fails hasPresetRoot, yields null and is left out of the comparison.
        const auto text = readText (in);
        auto root = text ? parseDocument (*text) : nullptr;
        if (root == nullptr || ! hasPresetRoot (*root))
            return {};
        // Children are dropped because readPresetHead gives the start tag only, so the comparison
        // covers the tag name and attributes.
        root->deleteAllChildElements();
        return root;
    };
    const auto head = [] (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        return readPresetHead (in);
    };
    const auto bytesOf = [] (const juce::String& text)
    { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    // Every preset the fuzzers kept, every finding, and documents whose start tag
    // lies past the first piece read or comes with a byte-order mark.
    std::vector<juce::MemoryBlock> documents;
    const juce::File fuzz (ZELVARON_FUZZ_DIR);
    for (const auto& folder : { fuzz.getChildFile ("corpus/preset"), fuzz.getChildFile ("findings") })
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            file.loadFileAsData (documents.emplace_back());
    // A 10000-character value, in a comment or an attribute, pushes the end of the start tag far
    // into the document. The empty string gives no root and is skipped by the loop below.
    const auto longValue = juce::String::repeatedString ("x", 10000);
    for (const auto& text :
         { "<!--" + longValue + "--><ZelvaronPreset name=\"After\"/>",
           "<ZelvaronPreset name=\"" + longValue + "\" category=\"Pad\"><Parameters/></ZelvaronPreset>",
           juce::String() })
        documents.push_back (bytesOf (text));
    const char marked[] = "\xef\xbb\xbf<ZelvaronPreset name=\"Marked\"/>";
    // sizeof minus one drops the literal's terminating null, so the block holds only the document
    // bytes.
    documents.emplace_back (marked, sizeof (marked) - 1);
    juce::MemoryOutputStream utf16;
    // Written as UTF-16 with a byte-order mark; the loop below swaps every byte pair, mark
    // included, to give the other byte order.
    utf16.writeText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ZelvaronPreset name=\"Wide\"/>", true, true, nullptr);
    documents.push_back (utf16.getMemoryBlock());
    auto bigEndian = utf16.getMemoryBlock();
    for (size_t i = 0; i + 1 < bigEndian.getSize(); i += 2)
        std::swap (bigEndian[i], bigEndian[i + 1]);
    documents.push_back (bigEndian);

    // Counts the documents the whole reader accepts as presets; only those are compared with the
    // head.
    int whole = 0;
    for (const auto& bytes : documents)
    {
        if (const auto expected = wholeRoot (bytes))
        {
            ++whole;
            const auto actual = head (bytes);
            ASSERT_NE (actual, nullptr) << expected->toString().substring (0, 200);
            EXPECT_TRUE (actual->isEquivalentTo (expected.get(), false)) << expected->toString().substring (0, 200);
        }
    }
    // More than 100 compared documents guards against the fuzz folders being missing or empty,
    // which would otherwise let the loop pass without checking anything.
    EXPECT_GT (whole, 100);
}

TEST (XmlReading, TheStartTagAloneIsReadNoFurtherThanItsEnd)
{
    using namespace zelv::presets;
    // maxBytes caps how far readRootStartTag may read; by default it is the limit for a whole
    // document.
    const auto head = [] (const std::string& bytes, size_t maxBytes = maxDocumentBytes)
    {
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        return readRootStartTag (in, maxBytes);
    };

    // What follows the start tag is never looked at.
    for (const char* text :
         { "<r a=\"1\"><unclosed>", "<r a=\"1\">&unknown;", "<r a=\"1\"/><second/>", "<r a=\"1\">\xff" })
    {
        // Each text has a valid start tag followed by something the whole reader refuses: an
        // unclosed child, an unknown entity, a second root, or a non-UTF-8 byte.
        const auto root = head (text);
        ASSERT_NE (root, nullptr) << text;
        EXPECT_EQ (root->getStringAttribute ("a"), "1");
        EXPECT_EQ (root->getNumChildElements(), 0);
    }

    // What comes before its end is checked as the whole reader checks it.
    std::string manyAttributes = "<r";
    // The loop runs from 0 through maxAttributesPerElement, so it writes one attribute more than
    // the limit allows; with a limit of 3 it writes a0 to a3.
    for (int i = 0; i <= maxAttributesPerElement; ++i)
        manyAttributes += " a" + std::to_string (i) + "=\"\"";
    // Refused before the tag ends: no tag, text before the root, a tag missing its '>', a
    // duplicate attribute, a DOCTYPE, a raw '<', a NUL inside the tag (the explicit length 5 keeps
    // it), a bad byte in the name, and too many attributes.
    const std::string refused[] = {
        "",
        "  ",
        "text<r/>",
        "<r a=\"1\"",
        "<r a=\"1\" a=\"2\"/>",
        "<!DOCTYPE r><r/>",
        "<r a=\"<\"/>",
        std::string ("<r\0/>", 5),
        "<\xff/>",
        manyAttributes + "/>",
    };
    for (const auto& bytes : refused)
        EXPECT_EQ (head (bytes), nullptr) << bytes.substr (0, 80);
    // The comment takes 19 bytes, and with the padding the tag lies past the 20-byte cap, so it is
    // refused. In the next line the document is exactly 23 bytes, so a tag ending on the cap's
    // last byte is still read.
    EXPECT_EQ (head ("<!-- a long way -->        <r/>", 20), nullptr);
    EXPECT_NE (head ("<!-- a long way --><r/>", 23), nullptr);
}

TEST (XmlReading, NonAsciiNamesAreRead)
{
    // JUCE's parser refused these; they are well-formed and JUCE's tree holds them.
    const auto root = viaExpat (juce::String::fromUTF8 ("<\xc3\xa9t\xc3\xa9 n\xc3\xa5me=\"1\"/>"));
    ASSERT_NE (root, nullptr);
    // The tag name comes back as the same bytes decoded as UTF-8.
    EXPECT_EQ (root->getTagName(), juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9"));
}

TEST (XmlReading, ProcessingInstructionsAreSkipped)
{
    const auto root = viaExpat ("<r><?x?>y</r>");
    ASSERT_NE (root, nullptr);
    // The processing instruction is dropped entirely, so only "y" remains as the element's text.
    EXPECT_EQ (root->getAllSubText(), "y");
}

TEST (XmlReading, TextFromBytesRefusesBrokenUtf8)
{
    using zelv::presets::textFromBytes;
    // A leading byte-order mark is stripped; the next line shows that the text stops at the first
    // NUL byte.
    EXPECT_EQ (textFromBytes ("\xef\xbb\xbf<r/>", 7), juce::String ("<r/>"));
    EXPECT_EQ (textFromBytes ("ab\0cd", 5), juce::String ("ab"));
    EXPECT_EQ (textFromBytes ("\xc3\xa9", 2), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    // A truncated multi-byte sequence or an invalid byte gives no text at all rather than a
    // partial string.
    EXPECT_FALSE (textFromBytes ("\xf0", 1));
    EXPECT_FALSE (textFromBytes ("{\"a\":\"\xff", 7));
    EXPECT_FALSE (textFromBytes ("ab\xc3", 3));
    // A little-endian UTF-16 mark switches decoding to UTF-16, and 10 bytes give the four
    // characters "<r/>".
    EXPECT_EQ (textFromBytes ("\xff\xfe<\0r\0/\0>\0", 10), juce::String ("<r/>"));
}

TEST (XmlReading, NumbersReadLikeJuceWithoutOverflow)
{
    using zelv::presets::readNumber;
    // Where JUCE's reader is safe, the values agree.
    for (const char* text : { "0.0", "0.5", "-2.235174179077148e-8", "2695.928466796875", "  42abc", "+3", ".5", "5.",
                              "1e", "1e+2", "-0", "abc", "", "- 1", "1.5.5", "12345678901234567890123" })
    {
        const auto value = readNumber (text);
        ASSERT_TRUE (value.has_value()) << text;
        EXPECT_EQ (*value, juce::String (text).getDoubleValue()) << text;
    }

    // Results that would be NaN or infinite, including overflow such as 1e400, give no value.
    for (const char* text : { "nan", "-inf", "Infinity", "1e400", "1e99999999999" })
        EXPECT_FALSE (readNumber (text).has_value()) << text;

    // Underflow gives zero, keeping the sign, instead of failing.
    EXPECT_EQ (readNumber ("1e-99999999999"), 0.0);
    EXPECT_EQ (readNumber ("-1e-400"), -0.0);

    using zelv::presets::readInt;
    EXPECT_EQ (readInt ("1200"), 1200);
    EXPECT_EQ (readInt (" -7px"), -7);
    // Out-of-range integers clamp to the int limits instead of wrapping; leading space is skipped,
    // trailing text is ignored, and text with no digits gives 0.
    EXPECT_EQ (readInt ("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (readInt ("-99999999999999999999"), std::numeric_limits<int>::min());
    EXPECT_EQ (readInt ("x"), 0);
}
