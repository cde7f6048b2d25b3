#include "processor/SettingsFileCheck.h"

#include "presets/PresetDocument.h"

#include <expat.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <type_traits>

namespace zelv::standalone
{
namespace
{
namespace fs = std::filesystem;
using Fault = std::optional<juce::String>;

// JUCE's PropertiesFile format: the XML tags and the binary forms' first four bytes.
const char* const propertiesTag = "PROPERTIES";
const char* const valueTag = "VALUE";
constexpr int binaryMagic = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

juce::String sizeLimit() { return juce::String (presets::maxDocumentBytes / (1024 * 1024)) + " MB"; }

// Where JUCE's parser stops when it skips white space, comments and processing instructions.
juce::CharPointer_UTF8 skipLikeJuce (juce::CharPointer_UTF8 p)
{
    for (;;)
    {
        p.incrementToEndOfWhitespace();
        const bool comment = *p == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-';
        const bool instruction = *p == '<' && p[1] == '?';
        if (! comment && ! instruction)
            return p;

        p += comment ? 4 : 2;
        const auto close = p.indexOf (juce::CharPointer_ASCII (comment ? "-->" : "?>"));
        if (close < 0)
            return p.findTerminatingNull();
        p += close + (comment ? 3 : 2);
    }
}

// JUCE's parser, looking for the next tag inside an element, skips white space,
// comments and processing instructions; when text comes next, it steps back to
// read that text from where it began, stops at once at the instruction's '<'
// and starts over, for ever. Finds a processing instruction inside an element
// with text after it, in a document expat has already accepted.
class StallFinder
{
public:
    explicit StallFinder (const juce::String& document)
        : text (document.toRawUTF8()),
          length (document.getNumBytesAsUTF8())
    {
    }

    bool stalls()
    {
        std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> owner (
            XML_ParserCreate ("UTF-8"), &XML_ParserFree);
        if (owner == nullptr)
            return true; // unchecked is unsafe

        parser = owner.get();
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &onStart, &onEnd);
        XML_SetProcessingInstructionHandler (parser, &onInstruction);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_Parse (parser, text, (int) length, XML_TRUE);
        return found;
    }

private:
    static void XMLCALL onStart (void* user, const XML_Char*, const XML_Char**)
    {
        ++static_cast<StallFinder*> (user)->depth;
    }
    static void XMLCALL onEnd (void* user, const XML_Char*) { --static_cast<StallFinder*> (user)->depth; }
    static void XMLCALL onInstruction (void* user, const XML_Char*, const XML_Char*)
    {
        static_cast<StallFinder*> (user)->instruction();
    }

    void instruction()
    {
        // Instructions in a run already skipped end where that run ended.
        const auto start = (size_t) XML_GetCurrentByteIndex (parser);
        if (depth == 0 || start < skippedUpTo)
            return;

        const auto next = skipLikeJuce (juce::CharPointer_UTF8 (text + start));
        skippedUpTo = (size_t) (next.getAddress() - text);
        if (*next != '<' && *next != 0)
        {
            found = true;
            XML_StopParser (parser, XML_FALSE);
        }
    }

    const char* const text;
    const size_t length;
    XML_Parser parser = nullptr;
    int depth = 0;
    size_t skippedUpTo = 0;
    bool found = false;
};

// The root element of a document JUCE's parser reads safely; nothing for any other text.
std::unique_ptr<juce::XmlElement> safeRoot (const juce::String& text)
{
    auto root = presets::parseDocument (text);
    if (root == nullptr || StallFinder (text).stalls())
        return {};
    return root;
}

// JUCE hands a value to its XML parser whenever it saves, and the audio set-up
// while it starts; its parser goes past leading white space, then reads nothing
// unless a '<' comes first.
bool readAsXml (const juce::String& value)
{
    auto p = value.getCharPointer();
    p.incrementToEndOfWhitespace();
    return *p == '<';
}

Fault entriesFault (const juce::StringArray& values)
{
    if (values.size() > maxSettingsEntries)
        return "more than " + juce::String (maxSettingsEntries) + " entries";

    for (const auto& value : values)
        if (readAsXml (value) && safeRoot (value) == nullptr)
            return juce::String ("an entry holds malformed, too deep or looping XML");
    return {};
}

// The values, as PropertiesFile::loadAsXml keeps them (one past the limit at most).
juce::StringArray xmlValues (const juce::XmlElement& root)
{
    juce::StringArray values;
    if (! root.hasTagName (propertiesTag))
        return values;

    for (auto* entry : root.getChildWithTagNameIterator (valueTag))
    {
        if (values.size() > maxSettingsEntries)
            break;
        if (entry->getStringAttribute ("name").isEmpty())
            continue;

        const auto* child = entry->getFirstChildElement();
        values.add (child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                     : entry->getStringAttribute ("val"));
    }
    return values;
}

// The values, as PropertiesFile::loadAsBinary reads them (one past the limit at most).
juce::StringArray binaryValues (juce::InputStream& in)
{
    juce::StringArray values;
    for (auto count = in.readInt(); --count >= 0 && ! in.isExhausted() && values.size() <= maxSettingsEntries;)
    {
        const auto key = in.readString();
        const auto value = in.readString();
        if (key.isNotEmpty())
            values.add (value);
    }
    return values;
}

Fault contentFault (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    const auto magic = in.readInt();

    if (magic == compressedMagic)
    {
        juce::MemoryInputStream packed (bytes.begin() + 4, bytes.getSize() - 4, false);
        juce::GZIPDecompressorInputStream unpacked (packed);
        juce::MemoryBlock expanded;
        if ((size_t) unpacked.readIntoMemoryBlock (expanded, (ssize_t) presets::maxDocumentBytes + 1)
            > presets::maxDocumentBytes)
            return "expands to more than " + sizeLimit();

        juce::MemoryInputStream expandedIn (expanded, false);
        return entriesFault (binaryValues (expandedIn));
    }

    if (magic == binaryMagic)
        return entriesFault (binaryValues (in));

    const auto text = presets::textFromBytes (bytes.getData(), bytes.getSize());
    if (! text)
        return juce::String ("not valid text");

    const auto root = safeRoot (*text);
    if (root == nullptr)
        return juce::String ("malformed, too deep or looping XML");
    return entriesFault (xmlValues (*root));
}

fs::path pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

// The first of "<file>.bad", "<file>.bad-2", ... that names nothing, not even a broken link.
juce::File asideFileFor (const juce::File& file)
{
    for (int n = 1; n <= 1000; ++n)
    {
        const juce::File candidate (file.getFullPathName() + ".bad"
                                    + (n > 1 ? "-" + juce::String (n) : juce::String()));
        std::error_code error;
        if (fs::symlink_status (pathOf (candidate), error).type() == fs::file_type::not_found)
            return candidate;
    }
    return {};
}
} // namespace

juce::PropertiesFile::Options settingsOptions (const juce::String& applicationName)
{
    // As juce::StandaloneFilterApp sets them.
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#else
    options.folderName = "";
#endif
    return options;
}

juce::Array<juce::File> settingsFiles (const juce::PropertiesFile::Options& options)
{
    juce::Array<juce::File> files;
    for (const bool allUsers : { false, true })
    {
        auto opened = options;
        opened.commonToAllUsers = allUsers;
        if (const auto file = opened.getDefaultFile(); file != juce::File())
            files.addIfNotAlreadyThere (file);
    }
    return files;
}

std::optional<juce::String> settingsFault (const juce::File& file)
{
    // Missing, or not even to be looked at: JUCE reads nothing from it either.
    std::error_code error;
    const auto status = fs::status (pathOf (file), error);
    if (error || fs::is_directory (status))
        return {};
    if (! fs::is_regular_file (status))
        return juce::String ("not a regular file");

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock bytes;
    if ((size_t) in.readIntoMemoryBlock (bytes, (ssize_t) presets::maxDocumentBytes + 1) > presets::maxDocumentBytes)
        return "larger than " + sizeLimit();
    if (bytes.isEmpty())
        return {};
    return contentFault (bytes);
}

std::optional<juce::String> setAsideUnsafeSettings (const juce::File& file)
{
    const auto fault = settingsFault (file);
    if (! fault)
        return {};

    const auto what = "Settings file " + file.getFullPathName() + " cannot be read safely (" + *fault + ")";
    const auto aside = asideFileFor (file);
    std::error_code error;
    if (aside != juce::File())
        fs::rename (pathOf (file), pathOf (aside), error);
    if (aside == juce::File() || error)
        return what + "; could not move it to " + (aside != juce::File() ? aside.getFullPathName() : "a free name")
               + (error ? ": " + juce::String (error.message()) : juce::String());
    return what + ": moved to " + aside.getFullPathName() + ", starting with default settings";
}
} // namespace zelv::standalone
